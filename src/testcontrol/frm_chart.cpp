/*
 * Builds one of two test windows, chosen by the kind passed in, which shows either its own
 * worksheet or a chart of five curves. The step menus start tests through the bodies of zdtestU,
 * zdtestF and bdtest, while run_ calls back into set_running to switch the button captions and
 * their enabled state. Fetched or stored points land in the member chart, from which redraw fills
 * the series and axes and cr_chart then paints a picture into the sheet. The captions double as
 * the running state, so the buttons have to exist before run_ is made. Closing is refused while
 * run_ or fetch_job_ objects.
 */
#include "testcontrol/frm_chart.h"

#include "platform/dialogs.h"
#include "platform/app_state.h"
#include "platform/sheet_print.h"
#include "platform/sheet_view.h"

#include <QChart>
#include <QChartView>
#include <QCloseEvent>
#include <QCheckBox>
#include <QCursor>
#include <QGraphicsScene>
#include <QHBoxLayout>
#include <QLineSeries>
#include <QMenu>
#include <QPainter>
#include <QPrinter>
#include <QPushButton>
#include <QValueAxis>
#include <QVBoxLayout>

namespace testcontrol {
namespace {
const std::array<const char*, 5> kNames{"A相", "B相", "C相", "平均相", "频率"};
// The index is the channel throughout: 0 to 2 are the phases, 3 the average and 4 the frequency,
// in the same order as kNames, Check1, series_ and chart.values. Reordering one of them mislabels
// the curves.
const std::array<QColor, 5> kColours{QColor(255, 255, 0), QColor(0, 255, 0), QColor(255, 0, 0),
                                     QColor(0, 196, 255), QColor(0, 255, 255)};
}  // namespace

frm_chart::frm_chart(TestWindow kind, Context ctx, QWidget* parent)
    : QWidget(parent), kind_(kind), ctx_(std::move(ctx))
{
    const bool zd = kind == TestWindow::Setting;
    setObjectName(zd ? QStringLiteral("frm_chartzd") : QStringLiteral("frm_chartbd"));
    // An accepted close deletes the window, so a pointer kept elsewhere dangles after it unless it
    // is guarded.
    setAttribute(Qt::WA_DeleteOnClose);
    auto* lay = new QVBoxLayout(this);
    Frame2 = new QFrame(this);
    Frame2->setObjectName(QStringLiteral("Frame2"));
    auto* f2 = new QVBoxLayout(Frame2);
    auto* boxes = new QHBoxLayout;
    Command2 = new QPushButton(QStringLiteral("恢复100%"), Frame2);
    boxes->addWidget(Command2);
    for (int i = 0; i < 5; ++i) {
        Check1[i] = new QCheckBox(QString::fromUtf8(kNames[i]), Frame2);
        Check1[i]->setObjectName(QStringLiteral("Check1_%1").arg(i));
        Check1[i]->setChecked(true);
        // Connected to clicked, not toggled: Check1_Click may tick a box again itself, and
        // setChecked does not emit clicked, so the handler is not re-entered.
        connect(Check1[i], &QCheckBox::clicked, this, [this, i] { Check1_Click(i); });
        boxes->addWidget(Check1[i]);
    }
    Command1 = new QPushButton(QStringLiteral("查看表格"), Frame2);
    Command1->setObjectName(QStringLiteral("Command1"));
    boxes->addWidget(Command1);
    f2->addLayout(boxes);
    qchart_ = new QChart;
    qchart_->setTitle(zd ? QStringLiteral("整定曲线") : QStringLiteral("波动曲线"));
    view_ = new QChartView(qchart_, Frame2);
    view_->setRubberBand(QChartView::RectangleRubberBand);
    f2->addWidget(view_);
    auto* ax = new QValueAxis;
    auto* ay = new QValueAxis;
    auto* af = new QValueAxis;
    ay->setTitleText(zd ? QStringLiteral("整定电压") : QStringLiteral("波动电压"));
    af->setTitleText(zd ? QStringLiteral("整定频率") : QStringLiteral("波动频率"));
    qchart_->addAxis(ax, Qt::AlignBottom);
    // The voltage axis has to be added before the frequency axis, because redraw takes the
    // vertical axes by position: 0 for voltage, 1 for frequency.
    qchart_->addAxis(ay, Qt::AlignLeft);
    qchart_->addAxis(af, Qt::AlignRight);
    for (int i = 0; i < 5; ++i) {
        series_[i] = new QLineSeries;
        series_[i]->setName(QString::fromUtf8(kNames[i]));
        series_[i]->setColor(kColours[i]);
        qchart_->addSeries(series_[i]);
        // A series can be attached to an axis once both belong to the chart, hence addSeries
        // first. Channels 0 to 3 share the left scale and channel 4 uses the right one.
        series_[i]->attachAxis(ax);
        series_[i]->attachAxis(i < 4 ? ay : af);
    }
    // The window opens on the sheet, with the chart hidden until BtnqxM is pressed. Command1
    // switches back, and these two handlers keep the sheet and the chart from being shown
    // together.
    Frame2->hide();
    lay->addWidget(Frame2, 1);

    F1Book1 = new SheetView(this);
    F1Book1->setObjectName(QStringLiteral("F1Book1"));
    F1Book1->set_workbook(&own);
    lay->addWidget(F1Book1, 1);
    BtnqxM = new QPushButton(QStringLiteral("   查看曲线    "), this);
    BtnqxM->setObjectName(QStringLiteral("BtnqxM"));
    lay->addWidget(BtnqxM, 0, Qt::AlignRight);

    auto* frame1 = new QHBoxLayout;
    const auto button = [&](const QString& text, const char* name) {
        auto* b = new QPushButton(text, this);
        b->setObjectName(QLatin1String(name));
        frame1->addWidget(b);
        return b;
    };
    Command8 = button(zd ? QStringLiteral("电压整定") : QStringLiteral("波动试验"), "Command8");
    // The fluctuation window has no second test, so Command9 is not made there and its users test
    // it for null.
    if (zd) Command9 = button(QStringLiteral("频率整定"), "Command9");
    Command7 = button(zd ? QStringLiteral("召测整定曲线") : QStringLiteral("召测波动曲线"), "Command7");
    Command3 = button(QStringLiteral("打  印"), "Command3");
    lay->addLayout(frame1);

    const QStringList steps = load_step_captions();
    const int menus = zd ? 2 : 1;
    const char* names[3] = {zd ? "mnuzdV" : "mnubd", "mnuzdF", nullptr};
    // Menu 0 belongs to Command8 and menu 1 to Command9. The position s in the caption list is
    // what the test gets as its load step, so the order of the captions matters.
    for (int m = 0; m < menus; ++m) {
        step_menu[m] = new QMenu(this);
        step_menu[m]->setObjectName(QLatin1String(names[m]));
        for (int s = 0; s < steps.size(); ++s)
            step_menu[m]->addAction(steps[s], this, [this, m, s, zd] {
                if (!zd) bdtest(s);
                else if (m == 0) zdtestU(s);
                else zdtestF(s);
            });
    }
    // The caption decides what a click does: the idle text opens the step menu at the cursor, and
    // any other text stops the test. A caption changed outside set_running would therefore turn a
    // start into a stop.
    const auto start_or_stop = [this, zd](WindowTest t, int m) {
        if (button_of(t)->text() == idle_caption(t)) step_menu[m]->popup(QCursor::pos());
        else run_->stop(t);
        (void)zd;
    };
    // Captured by value, because start_or_stop is a local of the constructor and is gone when the
    // click comes.
    connect(Command8, &QPushButton::clicked, this, [=] {
        start_or_stop(zd ? WindowTest::Voltage : WindowTest::Fluctuation, 0);
    });
    if (Command9) connect(Command9, &QPushButton::clicked, this, [=] { start_or_stop(WindowTest::Frequency, 1); });
    connect(Command7, &QPushButton::clicked, this, &frm_chart::Command7_Click);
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
    connect(Command2, &QPushButton::clicked, this, [this] { qchart_->zoomReset(); });
    connect(Command3, &QPushButton::clicked, this, [this] {
        auto printer = wb::make_printer();
        QString error;
        // A negative result means that printing failed and error holds the text for the message;
        // other results are passed over silently.
        if (wb::print_sheets_with_dialog(own, *printer, wb::PrintWhich::Active, &error) < 0) dialogs().message(error);
    });

    // run_ reports back through these callbacks. They reach the buttons through button_of, so the
    // run is made after the buttons, and own and the data book are handed over as pointers that
    // have to outlive it.
    WindowTestRun::Host h;
    h.station_text = ctx_.station_text;
    h.status = ctx_.status;
    h.set_running = [this](WindowTest t, bool on) { set_running(t, on); };
    h.caption = [this](WindowTest t) { return button_of(t)->text(); };
    h.own = &own;
    h.data = ctx_.data;
    h.steady = ctx_.steady;
    run_ = std::make_unique<WindowTestRun>(*ctx_.ep, h);
    // Comes last, because the first redraw needs the series, the axes and the sheet view in place.
    Form_Load();
}

frm_chart::~frm_chart() = default;

// Voltage and fluctuation share Command8, as a window offers one or the other. Asking for the
// frequency button in the fluctuation window gives null.
QPushButton* frm_chart::button_of(WindowTest t) const
{
    return t == WindowTest::Frequency ? Command9 : Command8;
}

void frm_chart::set_running(WindowTest t, bool running)
{
    QPushButton* me = button_of(t);
    if (running) {
        me->setText(stop_caption(t));
    } else {
        // Going idle resets both captions whichever test has ended, so t matters just for the
        // running state.
        Command8->setText(kind_ == TestWindow::Setting ? idle_caption(WindowTest::Voltage)
                                                       : idle_caption(WindowTest::Fluctuation));
        if (Command9) Command9->setText(idle_caption(WindowTest::Frequency));
    }
    // Running: only the test's own button (now its stop button) stays usable.
    for (QPushButton* b : {Command7, Command3, Command8, Command9})
        if (b) b->setEnabled(!running || b == me);
}

// Naming the voltage test here serves every kind of test, since the idle branch of set_running
// resets both captions and enables all buttons regardless of t.
void frm_chart::countdown_end()
{
    set_running(WindowTest::Voltage, false);
}

void frm_chart::Form_Load()
{
    // The old sheet is cleared and its frame rebuilt before stored values are loaded into it.
    // Without a data book the chart keeps the values it already has, and these are drawn.
    own.clear();
    build_own_sheet(kind_, own);
    if (ctx_.data) load_from_data(kind_, *ctx_.data, own, chart);
    redraw();
}

// Replaces all series from chart, fits the axes and renews the picture in the sheet. Each channel
// has to hold at least min(points, kCurvePoints) values, since they are indexed without a size
// check.
void frm_chart::redraw()
{
    double lo = 0, hi = 1, flo = 0, fhi = 1;
    bool first = true, ffirst = true;
    for (int ch = 0; ch < 5; ++ch) {
        QList<QPointF> pts;
        const int n = std::min<int>(chart.points, kCurvePoints);
        for (int i = 0; i < n; ++i) {
            const double v = chart.values[ch][i];
            // Points lie half a unit apart, starting at 0.5: index 0 is drawn at 0.5 and index 539
            // at 270, which matches the horizontal range of 540 / 2.0.
            pts.append({(i + 1) / 2.0, v});
            double& a = ch < 4 ? lo : flo;
            double& b = ch < 4 ? hi : fhi;
            bool& f = ch < 4 ? first : ffirst;
            // The first value of a group seeds both bounds, so a curve around 230 is not stretched
            // down to zero. The starting range 0 to 1 survives just when the group has no points.
            if (f) { a = b = v; f = false; }
            a = std::min(a, v);
            b = std::max(b, v);
        }
        series_[ch]->replace(pts);
    }
    const auto axes = qchart_->axes(Qt::Vertical);
    if (axes.size() >= 2) {
        // A flat curve would give an axis of zero length, so the top is raised by 1: values all at
        // 230 give 230 to 231.
        axes[0]->setRange(lo, hi > lo ? hi : lo + 1);
        axes[1]->setRange(flo, fhi > flo ? fhi : flo + 1);
    }
    if (auto h = qchart_->axes(Qt::Horizontal); !h.isEmpty()) h[0]->setRange(0, std::max(1, chart.points) / 2.0);
    cr_chart();
}

void frm_chart::cr_chart()
{
    // The first object on the active sheet is taken to be the previous picture and is removed, so
    // repeated redraws do not stack pictures. An id of 0 means there is none.
    if (const int id = own.first_object(own.active_sheet())) own.delete_object(own.active_sheet(), id);
    const QSize size(800, 400);
    QImage img(size, QImage::Format_ARGB32);
    img.fill(Qt::white);
    {
        // The inner scope ends the painter before img is handed to the sheet. The chart is resized
        // to the picture for the rendering and then given its old size back, so the view on screen
        // keeps its layout.
        QPainter p(&img);
        const QSizeF old = qchart_->size();
        qchart_->resize(size);
        qchart_->scene()->render(&p, QRectF(QPointF(0, 0), size), qchart_->sceneBoundingRect());
        qchart_->resize(old);
    }
    own.add_picture(own.active_sheet(), img, {0, 23, 12, 36});
    if (F1Book1) F1Book1->refresh();
}

void frm_chart::Command7_Click()
{
    // The fetch locks the meter for many pages: no second job may start
    // meanwhile. Its title is the window's own; the main window's stays.
    if (!fetch_job_.take(QStringLiteral("召测波形曲线:")))
        return;
    // The fetch works directly on this window's chart and on the shared data book. It is a local
    // that runs to its end here, so the borrowed references and the pointer to the run's title
    // stay valid for its whole life.
    CurveFetch f(*ctx_.ep, kind_, *ctx_.data, chart,
                 {ctx_.station_text, [this] { redraw(); }, &run_->task_title});
    f.run();
    fetch_job_.end();
}

void frm_chart::closeEvent(QCloseEvent* e)
{
    // Either job can refuse the close. The base handler, whose acceptance deletes the window, is
    // reached when neither does.
    if (run_->refuse_close(e) || fetch_job_.refuse_close(e))
        return;
    QWidget::closeEvent(e);
}

// Sets the visibility of all curves from their boxes. Hiding a curve leaves the axes as they are,
// because redraw computes the ranges over all channels whether shown or not.
void frm_chart::Check1_Click(int index)
{
    bool any = false;
    for (int i = 0; i < 5; ++i) {
        series_[i]->setVisible(Check1[i]->isChecked());
        any = any || Check1[i]->isChecked();
    }
    if (!any) {
        // The box just clicked must be the one that was unticked last, so ticking it again
        // restores the state before the click.
        Check1[index]->setChecked(true);
        series_[index]->setVisible(true);
        dialogs().message(QStringLiteral("至少应选择一条曲线！"));
    }
}

}  // namespace testcontrol
