/*
 * Builds the modulation window and keeps its chart, figure sheet and pointer read-out in step with
 * one ModulationData. The constructor creates the widgets, and form_load then fills them from the
 * data book, so the last stored reading is on view before the meter is asked. A fetch goes through
 * the single WaveLink under job_, and only a finished one passes through show to replace what is
 * displayed. The phase boxes merely choose which loaded curves are visible, and printing combines
 * the chart's picture with the figures already in tz_report.
 */
#include "waveform/modulation_window.h"

#include "platform/app_state.h"
#include "platform/dialogs.h"
#include "platform/format.h"
#include "platform/settings_store.h"
#include "workbook/sheet_paint.h"
#include "workbook/sheet_print.h"
#include "workbook/sheet_view.h"
#include "jobs/busy_dialog.h"
#include "waveform/curve_chart.h"

#include <QCloseEvent>
#include <QChartView>
#include <QCheckBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QPrinter>
#include <QPushButton>
#include <QVBoxLayout>

namespace waveform {

// link_ is built from the member host_, not from the parameter, which has been moved from by then.
// This relies on host_ being declared before link_ in the class.
ModulationWindow::ModulationWindow(WaveHost host, QWidget* parent)
    : QWidget(parent, Qt::Window), tz_report(make_tz_report()), host_(std::move(host)),
      link_(std::make_unique<WaveLink>(QStringLiteral("frm_charttz"), host_))
{
    setObjectName(QStringLiteral("frm_charttz"));
    auto* lay = new QHBoxLayout(this);
    auto* left = new QVBoxLayout();
    Pego1 = new CurveChart(this);
    Pego1->setObjectName(QStringLiteral("Pego1"));
    left->addWidget(Pego1, 3);
    F1Book1 = new SheetView(this);
    F1Book1->setObjectName(QStringLiteral("F1Book1"));
    // The view is handed the member's address, so the book shown is the same one that show fills
    // and Command5_Click prints.
    F1Book1->set_workbook(&tz_report);
    left->addWidget(F1Book1, 1);
    lay->addLayout(left, 1);
    Frame1 = new QFrame(this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    auto* col = new QVBoxLayout(Frame1);
    const char* phases[] = {"A相", "B相", "C相"};
    for (int p = 0; p < 3; ++p) {
        Check1[p] = new QCheckBox(QString::fromUtf8(phases[p]), Frame1);
        Check1[p]->setObjectName(QStringLiteral("Check1_%1").arg(p));
        Check1[p]->setChecked(true);
        col->addWidget(Check1[p]);
        // The signal is clicked rather than toggled because check_click sets a box itself, and
        // setChecked does not emit clicked, so the handler is not entered again.
        connect(Check1[p], &QCheckBox::clicked, this, [this, p] { check_click(p); });
    }
    auto mk = [&](const char* name, const char* text) {
        auto* b = new QPushButton(QString::fromUtf8(text), Frame1);
        b->setObjectName(QString::fromUtf8(name));
        col->addWidget(b);
        return b;
    };
    Command4 = mk("Command4", "召测调制数据");
    Command2 = mk("Command2", "恢复100%");
    Command5 = mk("Command5", "打  印");
    Command3 = mk("Command3", "详细录波数据");
    col->addStretch();
    lay->addWidget(Frame1);
    connect(Command4, &QPushButton::clicked, this, &ModulationWindow::Command4_Click);
    connect(Command2, &QPushButton::clicked, this, [this] { Pego1->undo_zoom(); });
    connect(Command5, &QPushButton::clicked, this, &ModulationWindow::Command5_Click);
    connect(Command3, &QPushButton::clicked, this, [this] {
        // Tested at the press, not here, since the callback is set from outside after
        // construction; until then the button does nothing.
        if (open_recording) open_recording();
    });
    connect(Pego1, &CurveChart::pointer_moved, this, &ModulationWindow::pointer_moved);
    resize(1000, 640);
    // Comes last because it uses the chart, the sheet and the boxes created above.
    form_load();
}

ModulationWindow::~ModulationWindow() = default;

void ModulationWindow::form_load()
{
    Pego1->set_title(QStringLiteral("调制曲线"));
    Pego1->set_subsets({"A相", "B相", "C相"}, {QColor(198, 198, 0), QColor(0, 198, 0), QColor(198, 0, 0)},
                       0);
    show(tz_restore(host_.data()));
    Pego1->undo_zoom();  // the time axis over the restored points
    Pego1->set_readout({QStringLiteral("纵坐标："), QString(), QString()}, QColor(198, 0, 0));
    const SettingsStore* s = app().settings;
    // Without a settings store nobody counts as super-user, and the expert options stay off.
    expert_options = s && s->is_super_user_name_lower(app().user_name);
    Pego1->set_expert_options(expert_options);
    // All three boxes are ticked at this point, so this shows every curve and raises no message.
    check_click(0);
}

// Needs a count from 0 to kTzMaxPoints, as that many points are copied from each curve without a
// check. The name hides QWidget::show within this class, so opening the window through a
// ModulationWindow pointer needs the base call spelled out.
void ModulationWindow::show(const ModulationData& d)
{
    tz_count = d.count;
    Pego1->set_point_count(d.count);
    // Starting at 1 keeps the value axis from collapsing when there are no points or all are zero:
    // it then ends at 1.1. A peak of 230 gives 253.
    double top = 1;
    for (int p = 0; p < 3; ++p) {
        std::vector<float> v(d.curves[static_cast<std::size_t>(p)].begin(),
                             d.curves[static_cast<std::size_t>(p)].begin() + d.count);
        for (float x : v) top = std::max(top, static_cast<double>(x));
        Pego1->set_points(p, v);
    }
    for (int k = 0; k < 9; ++k)
        tz_report.set_text(1, tz_value_row(k), tz_value_col(k), d.values[static_cast<std::size_t>(k)]);
    Pego1->set_y_max(top * 1.1);
    Pego1->reset();
}

void ModulationWindow::check_click(int index)
{
    std::vector<int> shown;
    for (int p = 0; p < 3; ++p)
        if (Check1[p]->isChecked()) shown.push_back(p);
    // Unticking the last box lands here: the box just clicked is ticked again, so the chart is
    // never given an empty selection.
    if (shown.empty()) {
        shown.push_back(index);
        Check1[index]->setChecked(true);
        dialogs().message(QStringLiteral("至少应选择一条曲线！"));
    }
    Pego1->set_shown(shown);
}

void ModulationWindow::pointer_moved()
{
    const QPointF g = Pego1->graph_at(Pego1->last_pointer());
    // The value is the height under the pointer, not the nearest curve point. Outside 1..tz_count
    // the cell is blanked: with 24 points, x = 24.5 shows eight spaces, and with none every
    // position does.
    Pego1->set_readout_cell(2, g.x() >= 1 && g.x() <= tz_count
                                   ? fmt::number(static_cast<float>(g.y()), QStringLiteral("##0.0V"))
                                   : QString(8, QLatin1Char(' ')));
}

void ModulationWindow::Command4_Click()
{
    // One job at a time on the one link: a second press is refused.
    if (!job_.take(QStringLiteral("调制召测")))
        return;
    Command3->setEnabled(false);
    Command5->setEnabled(false);
    app().task_title = QStringLiteral("调制召测");
    try {
        Command3->setEnabled(true);
        Command5->setEnabled(true);
        ModulationData d;
        // With any other outcome the chart and sheet keep the reading they had.
        if (fetch_modulation(*link_, d) == ModulationOutcome::Done) show(d);
        // Sent after every outcome, so a cancelled or doubted fetch does not leave the meter's
        // page locked by this window.
        link_->release();
        Pego1->undo_zoom();
    } catch (const std::exception& e) {
        press().Timer1.start();
        // The link has just failed and may throw again here; that second error is dropped so the
        // first one is still reported and job_.end() is still reached.
        try {
            link_->release();
        } catch (const std::exception&) {
        }
        Command3->setEnabled(true);
        const QString what = QString::fromStdString(e.what());
        meter::JobHandle::tell_at_end(what.isEmpty() ? QStringLiteral("打开通讯端口错误！") : what);
    }
    // Both paths meet here. A job left held would refuse every later fetch and keep the window
    // from closing.
    job_.end();
}

void ModulationWindow::closeEvent(QCloseEvent* e)
{
    if (job_.refuse_close(e))
        return;
    QWidget::closeEvent(e);
}

void ModulationWindow::Command5_Click()
{
    const wb::Anchor at{0, 0, 15, 30};  // A1 to O30, at the size it prints
    tz_report.add_picture(1, Pego1->picture(wb::anchor_size_px(tz_report, 1, at), 3.0), at);
    // A copy is changed and handed back; the sheet keeps its old setup until set_page_setup.
    wb::PageSetup ps = tz_report.page_setup(1);
    ps.header.clear();
    ps.footer.clear();
    ps.fit_to_width = true;
    tz_report.set_page_setup(1, ps);
    // Row 33 takes in the three figure rows below the picture, which ends at row 30.
    tz_report.set_print_area(1, QStringLiteral("$a$1:$o$33"));
    auto printer = wb::make_printer(app().print_pdf_dir);
    // Failures are left.
    wb::print_sheets_with_dialog(dialogs(), tz_report, *printer, wb::PrintWhich::Active);
}

}  // namespace waveform
