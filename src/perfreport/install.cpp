#include "perfreport/install.h"

#include "perfreport/curve_print.h"
#include "perfreport/frm_bgxn.h"
#include "perfreport/prm_prn.h"
#include "platform/dialogs.h"
#include "records/record_session.h"
#include "shell/frm_main.h"

#include <QAction>
#include <QCheckBox>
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
    QString error;
    if (!r->main_refresh(&error))
        dialogs().message(error);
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
        w.records()->lifecycle.hooks.refresh_report = [&w](QString* error) -> const Workbook* {
            frm_bgxn* r = report_window(w);
            return r->main_refresh(error) ? &r->book() : nullptr;
        };
    };
    if (QAction* a = w.action(QStringLiteral("ixn")))
        QObject::connect(a, &QAction::triggered, &w, [&w] {
            frm_bgxn* r = report_window(w);
            r->show();
            r->raise();
        });
    install_curve_printing(w);
    // The toolbar, its print menu and the transient pane's buttons.
    hk.show_performance_report = [&w](bool refresh) {
        if (refresh) {
            show_filled(w);  // the main window's fill: the language state follows
            return;
        }
        frm_bgxn* r = report_window(w);
        r->show();
        r->raise();
    };
    hk.print_performance_report = [&w] { report_window(w)->prnt(true); };
    hk.curve_picker = [&w](int s) -> std::uint8_t {
        prm_prn picker(w.records()->books.print_book, &w);
        if (s >= 1 && s <= 8) picker.Check1[s - 1]->setChecked(true);
        picker.exec();
        return static_cast<std::uint8_t>(picker.curve_print_mask());
    };
    hk.prnqx = [&w](bool active) {
        records::RecordBooks& b = w.records()->books;
        // true: the sheet in view only; false: the sheets the caller flagged.
        if (active)
            for (int i = 1; i <= 8; ++i) b.tran_book.set_print_flag(i, i == b.tran_book.active_sheet());
        prnqx(b.tran_book, b.print_book, curve_print_inputs(w));
        if (active)
            for (int i = 1; i <= 8; ++i) b.tran_book.set_print_flag(i, false);
    };
}

}  // namespace perfreport
