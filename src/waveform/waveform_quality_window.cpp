#include "waveform/waveform_quality_window.h"

#include "platform/app_state.h"
#include "platform/dialogs.h"
#include "workbook/sheet_paint.h"
#include "workbook/sheet_print.h"
#include "workbook/sheet_view.h"
#include "waveform/curve_chart.h"
#include "waveform/harmonics_window.h"
#include "waveform/phasor_polar.h"

#include <QCloseEvent>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QPrinter>
#include <QPushButton>
#include <QVBoxLayout>

namespace waveform {

namespace {

// The page of the sheet. The print block's second and third labels stand in
// columns the screen keeps narrow (G a gap between its groups, I a value
// column), where their values would cut them: on the page every label column
// of the block is as wide as its first (E) and every value column as its
// first (F), and the empty column K gives back what they took, so that the
// pictures over A to K keep their size.
Workbook page_of(const Workbook& report)
{
    Workbook page = report;
    const int first = kBxPrintCols[0];
    const int last = kBxPrintCols.back() + 1;  // K
    int room = 0;
    for (int c = first - 1; c <= last; ++c) room += report.col_width(1, c);
    for (int c : kBxPrintCols) {
        page.set_col_width(1, c - 1, report.col_width(1, first - 1));
        page.set_col_width(1, c, report.col_width(1, first));
    }
    int used = 0;
    for (int c = first - 1; c < last; ++c) used += page.col_width(1, c);
    page.set_col_width(1, last, std::max(0, room - used));
    return page;
}

}  // namespace

WaveformQualityWindow::WaveformQualityWindow(WaveHost host, QWidget* parent)
    : QWidget(parent, Qt::Window), bx_report(make_bx_report()), host_(std::move(host)),
      link_(std::make_unique<WaveLink>(QStringLiteral("frm_chartbx"), host_))
{
    setObjectName(QStringLiteral("frm_chartbx"));
    auto* lay = new QVBoxLayout(this);
    auto* strip = new QWidget(this);
    strip->setObjectName(QStringLiteral("Picture2"));
    strip->setStyleSheet(QStringLiteral("#Picture2 { background: rgb(0,0,64); } QCheckBox { color: white; }"));
    strip->setAttribute(Qt::WA_StyledBackground);
    auto* top = new QHBoxLayout(strip);
    const char* names[] = {"Ua", "Ub", "Uc", "Ia", "Ib", "Ic"};
    for (int k = 0; k < 6; ++k) {
        Check1[k] = new QCheckBox(QString::fromUtf8(names[k]), strip);
        Check1[k]->setObjectName(QStringLiteral("Check1_%1").arg(k));
        Check1[k]->setChecked(k < 3);
        top->addWidget(Check1[k]);
        connect(Check1[k], &QCheckBox::clicked, this, [this, k] { check_click(k); });
    }
    const char* caps[] = {"召测数据", "打印", "谐波数据"};
    for (int k = 0; k < 3; ++k) {
        Command1[k] = new QPushButton(QString::fromUtf8(caps[k]), strip);
        Command1[k]->setObjectName(QStringLiteral("Command1_%1").arg(k));
        top->addWidget(Command1[k]);
    }
    Command1[2]->setStyleSheet(QStringLiteral("background: rgb(255,224,192);"));
    Command2 = new QPushButton(QStringLiteral("恢复100%"), strip);
    Command2->setObjectName(QStringLiteral("Command2"));
    top->addWidget(Command2);
    lay->addWidget(strip);
    auto* mid = new QHBoxLayout();
    Pego1 = new CurveChart(this);
    Pego1->setObjectName(QStringLiteral("Pego1"));
    Pepso1 = new PhasorPolar(this);
    Pepso1->setObjectName(QStringLiteral("Pepso1"));
    mid->addWidget(Pego1, 3);
    mid->addWidget(Pepso1, 2);
    lay->addLayout(mid, 3);
    F1Book1 = new SheetView(this);
    F1Book1->setObjectName(QStringLiteral("F1Book1"));
    F1Book1->set_workbook(&bx_report);
    lay->addWidget(F1Book1, 2);
    connect(Command1[0], &QPushButton::clicked, this, [this] { chart_call(); });
    connect(Command1[1], &QPushButton::clicked, this, [this] {
        cr_chart();
        prnx();
    });
    connect(Command1[2], &QPushButton::clicked, this, [this] {
        if (open_harmonics) {
            open_harmonics();
            return;
        }
        HarmonicsWindow xb(host_, this);
        xb.exec();
    });
    connect(Command2, &QPushButton::clicked, this, [this] { Pego1->undo_zoom(); });
    resize(1000, 700);  // with its frame, within a 1366 x 768 screen's free area

    // Form_Load: the last stored fetch.
    CreateSimpleGraph();
    bx_restore(host_.data(), bx_report, data);
    show_waves();
    creat_pepso(0, data.angle_b, data.angle_c);
    cr_chart();
}

WaveformQualityWindow::~WaveformQualityWindow() = default;

void WaveformQualityWindow::CreateSimpleGraph()
{
    Pego1->set_title(QStringLiteral("波形曲线"));
    Pego1->set_subsets({"A相电压", "B相电压", "C相电压", "A相电流", "B相电流", "C相电流"},
                       {QColor(255, 0, 0), QColor(0, 255, 0), QColor(255, 255, 0), QColor(198, 0, 0),
                        QColor(0, 198, 0), QColor(198, 198, 0)},
                       kBxPoints);
    for (int k = 3; k < 6; ++k) Pego1->set_pen_style(k, Qt::DashLine);
}

void WaveformQualityWindow::show_waves()
{
    double top = 1;
    for (int k = 0; k < 6; ++k) {
        Pego1->set_points(k, data.waves[static_cast<std::size_t>(k)]);
        for (float v : data.waves[static_cast<std::size_t>(k)]) top = std::max(top, std::abs(static_cast<double>(v)));
    }
    Pego1->set_y_max(top);
    Pego1->reset();
    Pego1->undo_zoom();
}

void WaveformQualityWindow::creat_pepso(double a, double b, double c) { Pepso1->creat_pepso(a, b, c); }

void WaveformQualityWindow::check_click(int index)
{
    std::vector<int> shown;
    for (int k = 0; k < 6; ++k)
        if (Check1[k]->isChecked()) shown.push_back(k);
    if (shown.empty()) {
        shown.push_back(index);
        Check1[index]->setChecked(true);
        dialogs().message(QStringLiteral("至少应选择一条曲线！"));
    }
    Pego1->set_shown(shown);
}

void WaveformQualityWindow::cr_chart()
{
    std::vector<int> shown;
    for (int k = 0; k < 6; ++k)
        if (Check1[k]->isChecked()) shown.push_back(k);
    if (shown.empty()) shown.push_back(0);
    Pego1->set_shown(shown);
    // The previous two pictures go, so prints do not pile them up.
    for (int k = 0; k < 2; ++k)
        if (const int id = bx_report.first_object(1)) bx_report.delete_object(1, id);
    // Drawn at the size the sheet prints them.
    const wb::Anchor wave{0, 30, 11, 50}, phasor{0, 50, 4, 67};
    bx_report.add_picture(1, Pego1->picture(wb::anchor_size_px(bx_report, 1, wave), 3.0), wave);
    bx_report.add_picture(1, Pepso1->picture(wb::anchor_size_px(bx_report, 1, phasor), 3.0), phasor);
    bx_report.clear_selection();
}

void WaveformQualityWindow::prnx()
{
    wb::PageSetup ps = bx_report.page_setup(1);
    const QString title = host_.report_title ? host_.report_title() : app().report_title;
    ps.header = QStringLiteral("&20") + wb::header_literal(title) + QStringLiteral("-波形曲线");
    ps.footer.clear();
    ps.fit_to_width = true;
    bx_report.set_page_setup(1, ps);
    bx_report.set_print_area(1, QStringLiteral("$a$31:$k$67"));
    auto printer = wb::make_printer(app().print_pdf_dir);
    QString error;
    // Straight to the printer; without one the print dialog offers a PDF
    // file instead.
    if (wb::print_sheets_direct(dialogs(), page_of(bx_report), *printer, wb::PrintWhich::Active, &error) < 0)
        dialogs().message(error);
}

QString WaveformQualityWindow::chart_call()
{
    // A second fetch (or another window's job) is refused: no interleaving.
    if (!job_.take(QStringLiteral("召测波形数据:")))
        return {};
    WaveformHooks hooks;
    hooks.creat_pepso = [this](double b, double c) { creat_pepso(0, b, c); };
    hooks.waves_read = [this] { show_waves(); };
    hooks.cr_chart = [this] { cr_chart(); };
    const QString r = waveform::chart_call(*link_, bx_report, data, hooks);
    job_.end();
    return r;
}

void WaveformQualityWindow::closeEvent(QCloseEvent* e)
{
    if (job_.refuse_close(e))
        return;
    QWidget::closeEvent(e);
}

}  // namespace waveform
