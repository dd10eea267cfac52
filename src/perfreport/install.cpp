#include "perfreport/install.h"

#include "perfreport/curve_print.h"
#include "perfreport/frm_bgxn.h"
#include "records/record_session.h"
#include "shell/frm_main.h"

#include <QAction>
#include <QPointer>

namespace perfreport {

namespace {

BgxnHost host_of(frm_main& w)
{
    BgxnHost h;
    h.steady = [&w]() -> const Workbook* { return w.records() ? &w.records()->books.steady_book : nullptr; };
    h.tran = [&w]() -> const Workbook* { return w.records() ? &w.records()->books.tran_book : nullptr; };
    h.gen_param = [&w](int k) { return w.records() ? w.records()->params.text(k) : QString(); };
    return h;
}

void show_filled(frm_main& w)
{
    frm_bgxn* r = report_window(w);
    r->show();
    r->raise();
    if (!r->bg_refresh(0)) {
        // The load already told the user when the template is missing.
    }
}

}  // namespace

frm_bgxn* report_window(frm_main& w)
{
    auto* r = w.findChild<frm_bgxn*>(QStringLiteral("frm_bgxn"), Qt::FindDirectChildrenOnly);
    if (r) return r;
    r = new frm_bgxn(host_of(w), &w);
    r->setWindowFlag(Qt::Window);
    r->setAttribute(Qt::WA_DeleteOnClose);  // closing unloads it
    r->resize(1100, 700);
    r->Form_Load();
    return r;
}

void install(frm_main& w)
{
    w.set_item_action(30, [&w] { show_filled(w); });
    auto& hk = w.hooks();
    hk.records_attached = [&w, prev = hk.records_attached] {
        if (prev) prev();
        w.records()->lifecycle.hooks.refresh_report = [&w]() -> const Workbook* {
            frm_bgxn* r = report_window(w);
            if (!r->bg_refresh(0)) return nullptr;
            return &r->book();
        };
    };
    if (QAction* a = w.action(QStringLiteral("ixn")))
        QObject::connect(a, &QAction::triggered, &w, [&w] {
            frm_bgxn* r = report_window(w);
            r->show();
            r->raise();
        });
    install_curve_printing(w);
}

}  // namespace perfreport
