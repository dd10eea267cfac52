/*
 * Shows the harmonics book as a waveform chart, a bar chart and a sheet view, and lets the user
 * fetch, export and close. The constructor restores the book from the log, and closing writes it
 * back, so the log carries the data from one opening to the next. The charts hold no source data
 * of their own: re_chart parses the cell texts of the active sheet again after a restore, a fetch
 * or a sheet change. A held job handle blocks both a second fetch and closing, because the fetch
 * handles window events while it fills the book.
 */
#include "waveform/harmonics_window.h"

#include "platform/app_state.h"
#include "platform/dialogs.h"
#include "platform/format.h"
#include "workbook/sheet_view.h"
#include "workbook/export_file.h"
#include "waveform/curve_chart.h"

#include <QCheckBox>
#include <QDateTime>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>

namespace waveform {

namespace {
// Index 0-2 is the phase, in the same order as the labels below, the check boxes and the book's
// columns 2-4.
const std::vector<QColor> phase_colors{QColor(255, 255, 0), QColor(0, 255, 0), QColor(255, 0, 0)};
const QStringList phase_labels{QStringLiteral("A相"), QStringLiteral("B相"), QStringLiteral("C相")};
}  // namespace

// The link is built from the member host_, since the parameter has been moved from by then.
// Members are initialised in declaration order, so host_ must stay declared before link_.
HarmonicsWindow::HarmonicsWindow(WaveHost host, QWidget* parent)
    : QDialog(parent), xb_book(make_xb_book()), host_(std::move(host)),
      link_(std::make_unique<WaveLink>(QStringLiteral("frm_xb"), host_))
{
    setObjectName(QStringLiteral("frm_xb"));
    setWindowTitle(QStringLiteral("谐波数据"));
    setModal(true);
    auto* g = new QGridLayout(this);
    auto* l0 = new QLabel(QStringLiteral("谐波图形："), this);
    auto* l1 = new QLabel(QStringLiteral("棒形图："), this);
    for (int k = 0; k < 2; ++k) {
        VtChart1[k] = new CurveChart(this);
        VtChart1[k]->setObjectName(QStringLiteral("VtChart1_%1").arg(k));
        VtChart1[k]->setMinimumSize(360, 220);
    }
    VtChart1[1]->set_bars(true);  // "棒形图": the orders' percentages as bars
    // Each chart's caption, then " 128次谐波数据  " beside it.
    for (int k = 0; k < 2; ++k) {
        Label2[k] = new QLabel(QStringLiteral(" 128次谐波数据  "), this);
        Label2[k]->setObjectName(QStringLiteral("Label2_%1").arg(k));
        auto* caption = new QHBoxLayout();
        caption->addWidget(k == 0 ? l0 : l1);
        caption->addWidget(Label2[k]);
        caption->addStretch(1);
        g->addLayout(caption, 0, k);
        g->addWidget(VtChart1[k], 1, k);
    }
    auto* bar = new QHBoxLayout();
    const char* boxes[] = {"A", "B", "C"};
    for (int p = 0; p < 3; ++p) {
        Check2[p] = new QCheckBox(QString::fromUtf8(boxes[p]), this);
        Check2[p]->setObjectName(QStringLiteral("Check2_%1").arg(p));
        Check2[p]->setChecked(true);
        bar->addWidget(Check2[p]);
        // clicked is emitted by user action and not by setChecked, so check_click can tick a box
        // again without calling itself.
        connect(Check2[p], &QCheckBox::clicked, this, [this, p] { check_click(p); });
    }
    for (int k = 0; k < 2; ++k) {
        Option1[k] = new QRadioButton(k == 0 ? QStringLiteral("方式一") : QStringLiteral("方式二"), this);
        Option1[k]->setObjectName(QStringLiteral("Option1_%1").arg(k));
        bar->addWidget(Option1[k]);
        connect(Option1[k], &QRadioButton::clicked, this, &HarmonicsWindow::option_click);
    }
    // Selecting the button in code does not run option_click, so the charts open with their own
    // default pen.
    Option1[0]->setChecked(true);
    auto mk = [&](const char* name, const char* text) {
        auto* b = new QPushButton(QString::fromUtf8(text), this);
        b->setObjectName(QString::fromUtf8(name));
        bar->addWidget(b);
        return b;
    };
    Command1 = mk("Command1", "召测谐波数据");
    Command3 = mk("Command3", "保存为Excel");
    Command4 = mk("Command4", "恢复100%");
    Command2 = mk("Command2", "退出");
    PBar1 = new QProgressBar(this);
    PBar1->setObjectName(QStringLiteral("PBar1"));
    PBar1->setRange(0, 100);
    // Its place in the row is kept while it is hidden: the buttons beside
    // it stay where they are whether a fetch runs or not, so a click meant
    // for 退出 never lands on 召测谐波数据.
    QSizePolicy keep = PBar1->sizePolicy();
    keep.setRetainSizeWhenHidden(true);
    PBar1->setSizePolicy(keep);
    PBar1->hide();
    bar->addWidget(PBar1);
    g->addLayout(bar, 2, 0, 1, 2);
    F1Book1 = new SheetView(this);
    F1Book1->setObjectName(QStringLiteral("F1Book1"));
    F1Book1->set_show_tabs(true);
    // The view gets the address of the member book. A fetch assigns new contents to that same
    // object, so the pointer stays valid throughout.
    F1Book1->set_workbook(&xb_book);
    g->addWidget(F1Book1, 3, 0, 1, 2);
    connect(Command1, &QPushButton::clicked, this, &HarmonicsWindow::Command1_Click);
    connect(Command3, &QPushButton::clicked, this, &HarmonicsWindow::Command3_Click);
    connect(Command4, &QPushButton::clicked, this, [this] {
        VtChart1[0]->undo_zoom();
        VtChart1[1]->undo_zoom();
    });
    // accept ends in done, as closing the dialog by other means does, so the check for a running
    // fetch and the save to the log apply here too.
    connect(Command2, &QPushButton::clicked, this, &QDialog::accept);
    connect(F1Book1, &SheetView::active_sheet_changed, this, &HarmonicsWindow::sheet_change);
    // Opened over the window that asks for it (Qt centres a dialog on its
    // owner, on the screen).
    resize(900, 700);
    // The order matters: the charts need their subsets before they take points, and the book needs
    // the stored rows before re_chart reads them.
    chart_init();
    xb_restore(host_.log(), xb_book);
    re_chart();
}

HarmonicsWindow::~HarmonicsWindow() = default;

void HarmonicsWindow::chart_init()
{
    // The lengths match what re_chart supplies: 512 waveform samples and 128 bars for each phase.
    VtChart1[0]->set_subsets(phase_labels, phase_colors, 512);
    VtChart1[1]->set_subsets(phase_labels, phase_colors, 128);
    // The chart's cosmetic look; the order labels of the display tables
    // come with make_xb_book().
    VtChart1[0]->set_y_max(0);
    VtChart1[1]->set_y_max(0);
}

// Converts cell text back to numbers, so a chart shows the values as rounded in the book. Both
// scales are shared by the three phases, which keeps their curves comparable.
void HarmonicsWindow::re_chart()
{
    const int s = xb_book.active_sheet();
    double top = 0, bar_top = 0;
    for (int p = 0; p < 3; ++p) {
        std::vector<float> w(512), b(128);
        for (int i = 0; i < 512; ++i) {
            w[static_cast<std::size_t>(i)] =
                static_cast<float>(fmt::leading_number(xb_book.text(s, kXbWaveRow + i, 2 + p)));
            // A waveform swings to both sides of zero, so the scale follows the largest magnitude:
            // samples of -310 and 300 give a top of 310.
            top = std::max(top, std::abs(static_cast<double>(w[static_cast<std::size_t>(i)])));
        }
        // Bar 0 is the total distortion from row 200. Bar 1 would be the reference entry, normally
        // 100 %, and is drawn as 0 so that it does not set the scale and flatten the small
        // harmonics.
        for (int i = 0; i < 128; ++i)
            b[static_cast<std::size_t>(i)] = i == 1 ? 0.0f
                : static_cast<float>(fmt::leading_number(xb_book.text(s, kXbThdRow + i, 2 + p)));
        for (float v : b) bar_top = std::max(bar_top, static_cast<double>(v));
        VtChart1[0]->set_points(p, w);
        VtChart1[1]->set_points(p, b);
    }
    // With no data, or all zeros, the axis still needs a height above zero, so 1 is used.
    VtChart1[0]->set_y_max(top > 0 ? top : 1);
    VtChart1[1]->set_y_max(bar_top > 0 ? bar_top : 1);
    for (CurveChart* c : VtChart1) {
        c->reset();
        c->undo_zoom();
    }
}

// The index is the box just clicked. If clearing it would leave no curve, it is ticked again
// before the message appears. The choice affects the waveform chart only; the bars keep all three
// phases.
void HarmonicsWindow::check_click(int index)
{
    std::vector<int> shown;
    for (int p = 0; p < 3; ++p)
        if (Check2[p]->isChecked()) shown.push_back(p);
    if (shown.empty()) {
        shown.push_back(index);
        Check2[index]->setChecked(true);
        dialogs().message(QStringLiteral("至少应选择一条曲线！"));
    }
    VtChart1[0]->set_shown(shown);
}

void HarmonicsWindow::option_click()
{
    // 方式一 draws every phase as a line; 方式二 marks phase A by dots.
    if (Option1[0]->isChecked()) {
        // Restores the solid line of phase A as well, which is the only pen the other mode
        // changes.
        for (int p = 0; p < 3; ++p) VtChart1[0]->set_pen_style(p, Qt::SolidLine);
    } else {
        VtChart1[0]->set_pen_style(0, Qt::DotLine);
    }
}

void HarmonicsWindow::sheet_change()
{
    // Sheet 3 holds no curves, so the charts keep the previous sheet's picture. Going from 2 to 3
    // and back to 2 therefore redraws nothing, while going on to 1 does. The remembered sheet
    // starts at 0, so the first change to sheet 1 or 2 always draws.
    const int s = xb_book.active_sheet();
    if (s != 3 && s != xb_sheet_seen) {
        xb_sheet_seen = s;
        re_chart();
    }
}

void HarmonicsWindow::Command1_Click()
{
    // One job at a time: a second press, or a press while another window's
    // job runs, is refused and changes nothing.
    if (!job_.take(QStringLiteral("召测谐波数据:")))
        return;
    PBar1->setValue(0);
    PBar1->show();
    // Returns only when the fetch has ended; both callbacks run inside this call, so capturing
    // this is valid.
    fetch_harmonics(*link_, xb_book, [this](int v) { PBar1->setValue(v); }, [this] { re_chart(); });
    PBar1->hide();
    // Comes last, after the bar is hidden, because boxes queued with tell_at_end are shown once
    // the job ends.
    job_.end();
}

void HarmonicsWindow::Command3_Click()
{
    const QString name = QStringLiteral("谐波数据(%1).xlsx").arg(fmt::stamp(QDateTime::currentDateTime()));
    const wb::Exported e = wb::export_book_dialog(
        xb_book, {QStringLiteral("保存为Excel"), export_proposal(name), QStringLiteral("Excel (*.xlsx)"),
                  QStringLiteral("xlsx"), QStringLiteral("导出谐波数据成功！")});
    // An empty path leaves the remembered export location as it was.
    if (!e.path.isEmpty()) app().export_path = e.path;
}

void HarmonicsWindow::done(int r)
{
    // Closing mid-fetch would drop the book the fetch fills.
    if (job_.held()) {
        dialogs().message(meter::JobHandle::refusal());
        return;
    }
    // Written on every permitted close, even without a fetch, in which case the restored rows
    // simply go back. It has to precede the base call, which ends the dialog.
    xb_store(xb_book, host_.log());
    QDialog::done(r);
}

}  // namespace waveform
