/*
 * Builds the parallel-run window and takes it through opening, station choice, printing and
 * closing. Construction runs build and then Form_Load; activation runs form_init, which loads the
 * template and names sheet 1. The flags in station_on decide which print boxes are enabled, and so
 * which sheet a box stands for. Closing goes back to Form_Load. The running flag, Timer2 and job_
 * are shared with the poll cycles, so closing and rebuilding the sheets depend on their state.
 */
#include "reports/parallel_run_window.h"

#include "platform/app_state.h"
#include "platform/dialogs.h"
#include "platform/format.h"
#include "workbook/sheet_print.h"
#include "reports/period_box.h"
#include "reports/report_kinds.h"
#include "reports/report_window.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPrinter>
#include <QPushButton>
#include <QVBoxLayout>

namespace reports {
namespace {

QString station_name(int n) { return QStringLiteral("台位%1").arg(n); }

template <class W>
W* named(W* w, const QString& name)
{
    w->setObjectName(name);
    return w;
}

}  // namespace

ParallelRunWindow::ParallelRunWindow(ReportHost host, QWidget* parent)
    : QWidget(parent, Qt::Window), host_(std::move(host)),
      ep_(meter::LinkEndpoint::for_window(QStringLiteral("frm_bgbl")))
{
    setObjectName(QStringLiteral("frm_bgbl"));
    setWindowModality(Qt::ApplicationModal);
    saver_.set_notice([](const QString& t) { meter::JobHandle::status(t); });
    // The widgets must exist before Form_Load, which hides two of them.
    build();
    Form_Load();
}

ParallelRunWindow::~ParallelRunWindow() = default;  // a running collection's job ends with job_

void ParallelRunWindow::build()
{
    auto* top = new QVBoxLayout(this);
    Frame1_0 = named(new QFrame(this), QStringLiteral("Frame1_0"));
    auto* bar = new QHBoxLayout(Frame1_0);
    auto button = [&](QWidget* parent, const QString& name, const QString& caption) {
        return named(new QPushButton(caption, parent), name);
    };
    xpcmdbutton5 = button(Frame1_0, "xpcmdbutton5", QStringLiteral("循环检测"));
    Combo2 = named(new QComboBox(Frame1_0), QStringLiteral("Combo2"));
    Combo2->setEditable(true);
    Combo2->addItems({"1", "5", "10", "15", "30", "45", "60", "600", "1800"});
    period_ = new PeriodBox(Combo2, [this] { return running; });
    Check1 = named(new QCheckBox(QStringLiteral("连续衔接"), Frame1_0), QStringLiteral("Check1"));
    xpcmdbutton12[0] = button(Frame1_0, "xpcmdbutton12_0", QStringLiteral("多台位选择"));
    xpcmdbutton12[1] = button(Frame1_0, "xpcmdbutton12_1", QStringLiteral("多台位打印"));
    xpcmdbutton14 = button(Frame1_0, "xpcmdbutton14", QStringLiteral("手动召测"));
    xpcmdbutton3 = button(Frame1_0, "xpcmdbutton3", QStringLiteral("另存为EXCEL"));
    xpcmdbutton6 = button(Frame1_0, "xpcmdbutton6", QStringLiteral("退出"));
    bar->addWidget(xpcmdbutton5);
    bar->addWidget(Combo2);
    bar->addWidget(new QLabel(QStringLiteral("秒"), Frame1_0));
    for (QWidget* w : std::initializer_list<QWidget*>{Check1, xpcmdbutton12[0], xpcmdbutton12[1],
                                                      xpcmdbutton14, xpcmdbutton3, xpcmdbutton6})
        bar->addWidget(w);
    bar->addStretch();
    top->addWidget(Frame1_0);

    auto* panels = new QHBoxLayout;
    for (int p = 0; p < 2; ++p) {
        QFrame*& f = p == 0 ? Frame3_0 : Frame3_1;
        f = named(new QFrame(this), QStringLiteral("Frame3_%1").arg(p));
        auto* g = new QHBoxLayout(f);
        g->addWidget(new QLabel(p == 0 ? QStringLiteral("设置") : QStringLiteral("多台位打印"), f));
        for (int i = 0; i < 6; ++i) {
            // Both panels share Check4: the station panel holds 0 to 5, the print panel 6 to 11
            // for the same stations, and 12 is the all-stations sheet.
            const int k = p * 6 + i;
            Check4[k] = named(new QCheckBox(station_name(i + 1), f), QStringLiteral("Check4_%1").arg(k));
            g->addWidget(Check4[k]);
        }
        if (p == 1) {
            Check4[12] = named(new QCheckBox(QStringLiteral("综合"), f), QStringLiteral("Check4_12"));
            g->addWidget(Check4[12]);
        }
        // Command1_Click switches on these indices: 0 confirms and 1 cancels the station panel, 3
        // prints and 2 cancels the print panel.
        const int ok = p == 0 ? 0 : 3, cancel = p == 0 ? 1 : 2;
        Command1[ok] = button(f, QStringLiteral("Command1_%1").arg(ok),
                              p == 0 ? QStringLiteral("确定") : QStringLiteral("打印"));
        Command1[cancel] = button(f, QStringLiteral("Command1_%1").arg(cancel), QStringLiteral("取消"));
        g->addWidget(Command1[ok]);
        g->addWidget(Command1[cancel]);
        panels->addWidget(f);
        f->hide();
    }
    top->addLayout(panels);
    F1Book1 = named(new SheetView(this), QStringLiteral("F1Book1"));
    F1Book1->set_workbook(&book_);
    top->addWidget(F1Book1, 1);

    connect(xpcmdbutton5, &QPushButton::clicked, this, &ParallelRunWindow::xpcmdbutton5_Click);
    connect(xpcmdbutton14, &QPushButton::clicked, this, &ParallelRunWindow::xpcmdbutton14_Click);
    connect(xpcmdbutton3, &QPushButton::clicked, this, &ParallelRunWindow::xpcmdbutton3_Click);
    connect(xpcmdbutton6, &QPushButton::clicked, this, &ParallelRunWindow::xpcmdbutton6_Click);
    for (int i = 0; i < 2; ++i)
        connect(xpcmdbutton12[i], &QPushButton::clicked, this, [this, i] { xpcmdbutton12_Click(i); });
    for (int i = 0; i < 4; ++i)
        connect(Command1[i], &QPushButton::clicked, this, [this, i] { Command1_Click(i); });
    connect(&Timer2, &QTimer::timeout, this, &ParallelRunWindow::Timer2_Timer);
    resize(1000, 700);
}

void ParallelRunWindow::Form_Load()
{
    book_.clear();
    page_setup_ = book_.page_setup();
    page_setup_.paper = wb::PaperA4;
    page_setup_.landscape = true;
    book_.set_page_setup(page_setup_);
    setWindowTitle(QStringLiteral("并联试验[%1]").arg(app().report_title));
    row_no = 12;
    tick_count = 0;
    // With the last kind at -1, form_init takes the next activation as new, as long as the report
    // kind is another number, and loads the template again. Without this a reopened window would
    // show the cleared book.
    last_kind = -1;
    last_phase = false;
    Timer2.setInterval(60000);
    xpcmdbutton14->hide();
    Frame1_0->hide();
}

bool ParallelRunWindow::event(QEvent* e)
{
    // Activation also comes when the window regains focus, for instance after a message box, so
    // form_init has to return early when nothing changed or it would wipe the rows collected.
    if (e->type() == QEvent::WindowActivate)
        form_init();
    return QWidget::event(e);
}

bool ParallelRunWindow::read_template()
{
    QString error;
    if (book_.load(QDir(app().home).filePath(QString::fromUtf8(parallel_template)), &error))
        return true;
    dialogs().message(error);  // names the file and says why
    return false;
}

void ParallelRunWindow::write_header(int s)
{
    for (const HeaderCell& c : inspection_header(host_.gen_param, app().report_title,
                                                 QDate::currentDate()))
        book_.set_text(s, c.row, c.col, c.text);
}

void ParallelRunWindow::form_init()
{
    AppState& st = app();
    if (st.report_kind == last_kind && st.three_phase == last_phase)
        return;
    // Set before last_phase is taken from it below. Storing a false found on entry instead would
    // make the next activation differ and load the template again.
    st.three_phase = true;
    xpcmdbutton14->show();
    read_template();
    Frame1_0->show();
    // A station is one byte on the wire; a typed number past it names no station.
    const int s = fmt::stored_count(fmt::leading_number(host_.station_text()), 255);
    book_.set_sheet_name(1, station_name(s));
    // A number outside 1 to 6 still names the sheet but ticks no station: 9 gives 台位9 and leaves
    // both flag arrays alone.
    if (s >= 1 && s <= 6)
        station_on[std::size_t(s - 1)] = print_on[std::size_t(s - 1)] = true;
    sheet_pos = sheet_count = print_pos = 1;
    book_.set_active_sheet(1);
    write_header(1);
    Combo2->setCurrentIndex(0);
    last_kind = st.report_kind;
    last_phase = st.three_phase;
}

void ParallelRunWindow::xpcmdbutton12_Click(int index)
{
    if (index == 0) {
        Frame3_0->show();
        Frame3_1->hide();
        // The boxes are set from station_on again, so ticks left behind by a cancelled panel do
        // not come back.
        for (int i = 0; i < 6; ++i)
            Check4[i]->setChecked(station_on[std::size_t(i)]);
        return;
    }
    Frame3_1->show();
    Frame3_0->hide();
    for (int i = 0; i < 6; ++i) {
        // Command1_Click counts the enabled boxes to find the sheets, so a box enabled for a
        // station without a sheet would shift all those after it.
        Check4[6 + i]->setEnabled(station_on[std::size_t(i)]);
        Check4[6 + i]->setChecked(print_on[std::size_t(i)]);
    }
    Check4[12]->setEnabled(sheet_count > 1);
}

void ParallelRunWindow::Command1_Click(int index)
{
    switch (index) {
    case 0:
        // The method is public and can be called without the button, so the disabled state set by
        // sync_station_ok is checked here too.
        if (Command1[0]->isEnabled())
            build_sheets();
        break;
    case 1:
        Frame3_0->hide();
        break;
    case 2:
        Frame3_1->hide();
        break;
    case 3: {
        // Every sheet is prepared, the ticked ones printed.
        print_pos = 1;
        // Sheets follow the enabled boxes in order, because build_sheets adds stations in rising
        // order and 全部 last. With stations 2 and 5, boxes 7, 10 and 12 are sheets 1, 2 and 3. prn
        // works on the active sheet, so that is set first.
        for (int j = 6; j <= 12; ++j) {
            if (!Check4[j]->isEnabled())
                continue;
            book_.set_active_sheet(print_pos);
            prn();
            ++print_pos;
        }
        print_pos = 1;
        for (int j = 6; j <= 12; ++j) {
            if (!Check4[j]->isEnabled())
                continue;
            // Unticked sheets get their flag written as well, so a tick from an earlier print does
            // not linger.
            book_.set_print_flag(print_pos, Check4[j]->isChecked());
            ++print_pos;
        }
        print_pos = 1;
        auto printer = wb::make_printer(app().print_pdf_dir);
        wb::print_sheets_with_dialog(dialogs(), book_, *printer, wb::PrintWhich::Flagged);
        Frame3_1->hide();
        break;
    }
    default:
        break;
    }
}

void ParallelRunWindow::xpcmdbutton3_Click()
{
    export_book(book_, QString::fromUtf8(parallel_export_stem), host_.gen_param(1));
}

void ParallelRunWindow::xpcmdbutton6_Click()
{
    // close runs closeEvent before it returns, so the flags are cleared after the reset. Closing
    // from the title bar does not come through here and keeps the station choice.
    if (!close())
        return;  // refused while a poll runs: the stations stay as they are
    station_on.fill(false);
    print_on.fill(false);
}

void ParallelRunWindow::closeEvent(QCloseEvent* e)
{
    // Refused while the collection runs: it is stopped with its button.
    if (job_.refuse_close(e))
        return;
    if (Timer2.isActive()) {
        // A stop the next tick would finish.
        Timer2.stop();
        // The view was disabled when the collection started and would stay so at the next opening.
        // sync_station_ok reads whether Timer2 is active, so it has to follow the timer's stop.
        F1Book1->setEnabled(true);
        sync_station_ok();
    }
    QWidget::closeEvent(e);
    Form_Load();  // the workbook goes with the display; the flags stay
}

}  // namespace reports
