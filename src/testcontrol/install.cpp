#include "testcontrol/install.h"

#include "realtime/realtime.h"
#include "realtime/panes.h"
#include "records/record_session.h"
#include "shell/frm_main.h"
#include "waveform/entry.h"
#include "platform/app_state.h"
#include "testcontrol/test_control.h"

#include <QHBoxLayout>
#include <QLayout>
#include <QPushButton>

namespace testcontrol {

TestControl* install(frm_main& w, realtime::Realtime* rt)
{
    auto* tc = new TestControl(w, rt->endpoint(), &w);

    QWidget* column = w.frame4(0);
    auto* row = new QWidget(column);
    row->setObjectName(QStringLiteral("SuddenLoadButtons"));
    auto* lay = new QHBoxLayout(row);
    lay->setContentsMargins(0, 0, 0, 0);
    for (int i = 0; i < 2; ++i) {
        auto* b = new QPushButton(i == 0 ? QStringLiteral("突加") : QStringLiteral("突卸"), row);
        b->setObjectName(QStringLiteral("Btntjtx_%1").arg(i));
        b->setCheckable(true);  // the lit state
        QObject::connect(b, &QPushButton::clicked, tc, [tc, i] { tc->Btntjtx_Click(i); });
        lay->addWidget(b);
        tc->Btntjtx[i] = b;
    }
    if (QLayout* l = column->layout()) l->addWidget(row);

    if (auto* panel = w.findChild<realtime::TestControlPanel*>())
        QObject::connect(panel->xpcmdbutton1_6, &QPushButton::clicked, tc, [tc] { tc->xpcmdbutton1_Click(6); });

    frm_main::Hooks& hk = w.hooks();
    hk.chart_init = [tc] { tc->chart_init(); };
    hk.records_attached = [&w, tc, prev = hk.records_attached] {
        if (prev) prev();
        auto& lh = w.records()->lifecycle.hooks;
        lh.chart_fmt = [tc](int first, int last) { tc->chart_fmt(first, last); };
    };
    hk.return_to_static = [tc] { tc->xpcmdbutton1_Click(8); };
    hk.test_control = [tc](int index) { tc->xpcmdbutton1_Click(index); };  // Btnqx: 6
    hk.en_btn_extra = [tc, prev = hk.en_btn_extra] {
        if (prev) prev();
        tc->restore_sudden_buttons();
    };
    tc->countdown_restore[QStringLiteral("chart1")] = [&w] { waveform::countdown_end(&w, QStringLiteral("chart1")); };
    app().press_countdown_end = [tc](const QString& tag) { tc->countdown_end(tag); };
    QObject::connect(tc, &QObject::destroyed, [] { app().press_countdown_end = nullptr; });
    return tc;
}

}  // namespace testcontrol
