#include "testcontrol/test_chart_window.h"

#include "platform/dialogs.h"
#include "platform/app_state.h"
#include "shell/icons.h"
#include "workbook/sheet_paint.h"
#include "workbook/sheet_print.h"
#include "workbook/sheet_view.h"
#include "testcontrol/test_curve_view.h"

#include <QCloseEvent>
#include <QCheckBox>
#include <QCursor>
#include <QFrame>
#include <QHBoxLayout>
#include <QMenu>
#include <QPrinter>
#include <QPushButton>
#include <QVBoxLayout>

namespace testcontrol {
namespace {
const std::array<const char*, 5> kNames{"A相", "B相", "C相", "平均相", "频率"};

void paint_background(QWidget* w, const QColor& c)
{
    QPalette pal = w->palette();
    pal.setColor(QPalette::Window, c);
    w->setPalette(pal);
    w->setAutoFillBackground(true);
}

// A button with a plain face of its own colour (the style's shaded face
// would wash a light colour out to white), its caption dark on it.
void face(QPushButton* b, const QColor& c)
{
    b->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: black; border: 1px solid #6e6e6e;"
                                    " border-radius: 2px; padding: 4px 10px; }"
                                    " QPushButton:pressed { background: %2; }"
                                    " QPushButton:disabled { color: #808080; }")
                         .arg(c.name(), c.darker(115).name()));
}
}  // namespace

TestChartWindow::TestChartWindow(TestWindow kind, Context ctx, QWidget* parent)
    : QWidget(parent), kind_(kind), ctx_(std::move(ctx))
{
    const bool zd = kind == TestWindow::Setting;
    setObjectName(zd ? QStringLiteral("frm_chartzd") : QStringLiteral("frm_chartbd"));
    setAttribute(Qt::WA_DeleteOnClose);
    paint_background(this, QColor(192, 192, 192));
    auto* lay = new QVBoxLayout(this);
    Frame2 = new QFrame(this);
    Frame2->setObjectName(QStringLiteral("Frame2"));
    // The chart panel's colour, with the curve boxes' text light on it.
    QPalette pal = Frame2->palette();
    pal.setColor(QPalette::Window, QColor(112, 22, 69));
    pal.setColor(QPalette::WindowText, pal.color(QPalette::HighlightedText));
    Frame2->setPalette(pal);
    Frame2->setAutoFillBackground(true);
    auto* f2 = new QVBoxLayout(Frame2);
    auto* boxes = new QHBoxLayout;
    Command2 = new QPushButton(QStringLiteral("恢复100%"), Frame2);
    Command2->setObjectName(QStringLiteral("Command2"));
    face(Command2, Qt::white);
    boxes->addWidget(Command2);
    for (int i = 0; i < 5; ++i) {
        Check1[i] = new QCheckBox(QString::fromUtf8(kNames[i]), Frame2);
        Check1[i]->setObjectName(QStringLiteral("Check1_%1").arg(i));
        Check1[i]->setChecked(true);
        connect(Check1[i], &QCheckBox::clicked, this, [this, i] { Check1_Click(i); });
        boxes->addWidget(Check1[i]);
    }
    Command1 = new QPushButton(QStringLiteral("查看表格"), Frame2);
    Command1->setObjectName(QStringLiteral("Command1"));
    face(Command1, QColor(255, 224, 192));
    boxes->addWidget(Command1);
    f2->addLayout(boxes);
    Pego1 = new TestCurveView(kind, Frame2);
    f2->addWidget(Pego1, 1);
    Frame2->hide();
    lay->addWidget(Frame2, 1);

    F1Book1 = new SheetView(this);
    F1Book1->setObjectName(QStringLiteral("F1Book1"));
    F1Book1->set_workbook(&own);
    lay->addWidget(F1Book1, 1);
    // "   查看曲线    " lies over the sheet, not in the layout: it follows the
    // sheet's scrolling and comes into view as the chart picture does.
    BtnqxM = new QPushButton(QStringLiteral("   查看曲线    "), this);
    BtnqxM->setObjectName(QStringLiteral("BtnqxM"));
    connect(F1Book1, &SheetView::scrolled, this, &TestChartWindow::F1Book1_Scroll);

    // The button panel, dark grey, on its band.
    Shape1 = new QFrame(this);
    Shape1->setObjectName(QStringLiteral("Shape1"));
    paint_background(Shape1, QColor(133, 57, 106));
    auto* band = new QVBoxLayout(Shape1);
    band->setContentsMargins(4, 4, 4, 4);
    Frame1 = new QFrame(Shape1);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    paint_background(Frame1, QColor(64, 64, 64));
    band->addWidget(Frame1);
    auto* frame1 = new QHBoxLayout(Frame1);
    const auto button = [&](const QString& text, const char* name) {
        auto* b = new QPushButton(text, Frame1);
        b->setObjectName(QLatin1String(name));
        frame1->addWidget(b);
        return b;
    };
    Command8 = button(zd ? QStringLiteral("电压整定") : QStringLiteral("波动试验"), "Command8");
    if (zd) Command9 = button(QStringLiteral("频率整定"), "Command9");
    Command7 = button(zd ? QStringLiteral("召测整定曲线") : QStringLiteral("召测波动曲线"), "Command7");
    face(Command7, zd ? QColor(255, 224, 192) : QColor(192, 192, 255));
    Command3 = button(QStringLiteral("打  印"), "Command3");
    face(Command3, Qt::white);
    Command3->setIcon(icons::toolbar_icon(12));
    lay->addWidget(Shape1);

    const QStringList steps = load_step_captions();
    const int menus = zd ? 2 : 1;
    const char* names[3] = {zd ? "mnuzdV" : "mnubd", "mnuzdF", nullptr};
    for (int m = 0; m < menus; ++m) {
        step_menu[m] = new QMenu(this);
        step_menu[m]->setObjectName(QLatin1String(names[m]));
        for (int s = 0; s < steps.size(); ++s)
            step_menu[m]->addAction(steps[s], this, [this, m, s, zd] {
                if (!zd) fluctuation_test(s);
                else if (m == 0) voltage_setting_test(s);
                else frequency_setting_test(s);
            });
    }
    const auto start_or_stop = [this, zd](WindowTest t, int m) {
        if (button_of(t)->text() == idle_caption(t)) step_menu[m]->popup(QCursor::pos());
        else run_->stop(t);
        (void)zd;
    };
    connect(Command8, &QPushButton::clicked, this, [=] {
        start_or_stop(zd ? WindowTest::Voltage : WindowTest::Fluctuation, 0);
    });
    if (Command9) connect(Command9, &QPushButton::clicked, this, [=] { start_or_stop(WindowTest::Frequency, 1); });
    connect(Command7, &QPushButton::clicked, this, &TestChartWindow::Command7_Click);
    connect(Command1, &QPushButton::clicked, this, [this] {
        F1Book1->show();
        BtnqxM->show();
        Frame2->hide();
    });
    connect(BtnqxM, &QPushButton::clicked, this, [this] {
        Frame2->show();
        F1Book1->hide();
        BtnqxM->hide();
    });
    connect(Command2, &QPushButton::clicked, Pego1, &TestCurveView::undo_zoom);
    connect(Command3, &QPushButton::clicked, this, &TestChartWindow::Command3_Click);

    WindowTestRun::Host h;
    h.station_text = ctx_.station_text;
    h.status = ctx_.status;
    h.set_running = [this](WindowTest t, bool on) { set_running(t, on); };
    h.caption = [this](WindowTest t) { return button_of(t)->text(); };
    h.own = &own;
    h.data = ctx_.data;
    h.steady = ctx_.steady;
    h.window = this;
    run_ = std::make_unique<WindowTestRun>(*ctx_.ep, h);
    Form_Load();
}

TestChartWindow::~TestChartWindow() = default;

QPushButton* TestChartWindow::button_of(WindowTest t) const
{
    return t == WindowTest::Frequency ? Command9 : Command8;
}

void TestChartWindow::set_running(WindowTest t, bool running)
{
    QPushButton* me = button_of(t);
    if (running) {
        me->setText(stop_caption(t));
    } else {
        Command8->setText(kind_ == TestWindow::Setting ? idle_caption(WindowTest::Voltage)
                                                       : idle_caption(WindowTest::Fluctuation));
        if (Command9) Command9->setText(idle_caption(WindowTest::Frequency));
    }
    // Running: only the test's own button (now its stop button) stays usable.
    for (QPushButton* b : {Command7, Command3, Command8, Command9})
        if (b) b->setEnabled(!running || b == me);
}

void TestChartWindow::Form_Load()
{
    own.clear();
    build_own_sheet(kind_, own);
    if (ctx_.data) load_from_data(kind_, *ctx_.data, own, chart);
    redraw();
}

void TestChartWindow::Command3_Click()
{
    // Table and chart picture on one page, without header or footer.
    wb::PageSetup ps = own.page_setup(own.active_sheet());
    ps.header.clear();
    ps.footer.clear();
    ps.fit_to_width = true;
    ps.fit_to_page = true;  // the picture's rows would otherwise run onto a second page
    ps.center_h = true;
    own.set_page_setup(own.active_sheet(), ps);
    own.set_print_area(own.active_sheet(), QStringLiteral("$a$1:$l$36"));
    auto printer = wb::make_printer(app().print_pdf_dir);
    // A failed or cancelled print is not reported: the window's print always
    // ignored its errors.
    wb::print_sheets_with_dialog(dialogs(), own, *printer, wb::PrintWhich::Active);
}

void TestChartWindow::F1Book1_Scroll(int top_row)
{
    // The design places the button 11050 - 270 x (top row) twips down a
    // window 8520 (setting) or 8970 (fluctuation) twips high; the window's
    // resizer scales that to the window's height, and the left edge alike.
    top_row_ = top_row;
    const bool zd = kind_ == TestWindow::Setting;
    const double design_w = zd ? 13935 : 13815, design_h = zd ? 8520 : 8970;
    const double top = (11050.0 - 270.0 * top_row) * height() / design_h;
    const double left = (zd ? 9870.0 : 9840.0) * width() / design_w;
    BtnqxM->setGeometry(int(left), int(top), int(1515 * width() / design_w),
                        std::max(BtnqxM->sizeHint().height(), int(675 * height() / design_h)));
    BtnqxM->raise();
}

void TestChartWindow::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    F1Book1_Scroll(top_row_);
}

void TestChartWindow::redraw()
{
    Pego1->show_curves(chart);
    cr_chart();
}

void TestChartWindow::cr_chart()
{
    const int sheet = own.active_sheet();
    if (const int id = own.first_object(sheet)) own.delete_object(sheet, id);
    // Over columns A to L and rows 24 to 36, drawn at the size the sheet
    // shows it and fine enough for paper.
    const wb::Anchor at{0, 23, 12, 36};
    own.add_picture(sheet, Pego1->picture(wb::anchor_size_px(own, sheet, at), 3.0), at);
}

void TestChartWindow::Command7_Click()
{
    // The fetch locks the meter for many pages: no second job may start
    // meanwhile. Its title is the window's own; the main window's stays.
    if (!fetch_job_.take(QStringLiteral("召测波形曲线:"), {}, this))
        return;
    CurveFetch f(*ctx_.ep, kind_, *ctx_.data, chart,
                 {ctx_.station_text, [this] { redraw(); }, &run_->task_title});
    const bool ok = f.run();
    // Its end in the main window's status bar, as every job's.
    if (ctx_.status)
        ctx_.status(QStringLiteral("召测波形曲线:")
                    + (ok ? QStringLiteral("成功!") : QStringLiteral("通讯失败!")));
    fetch_job_.end();
}

void TestChartWindow::closeEvent(QCloseEvent* e)
{
    if (run_->refuse_close(e) || fetch_job_.refuse_close(e))
        return;
    QWidget::closeEvent(e);
}

void TestChartWindow::Check1_Click(int index)
{
    bool any = false;
    for (int i = 0; i < 5; ++i) {
        Pego1->set_shown(i, Check1[i]->isChecked());
        any = any || Check1[i]->isChecked();
    }
    if (!any) {
        Check1[index]->setChecked(true);
        Pego1->set_shown(index, true);
        dialogs().message(QStringLiteral("至少应选择一条曲线！"));
    }
}

}  // namespace testcontrol
