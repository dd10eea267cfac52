#include "jobs/busy_dialog.h"

#include "jobs/job_handle.h"
#include "link/meter_link.h"
#include "platform/app_state.h"
#include "platform/dialogs.h"
#include "widgets/circular_gauge.h"
#include "widgets/paint_helpers.h"
#include "widgets/window_stacking.h"

#include <QApplication>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
const QString k_name = QStringLiteral("frm_press");
constexpr int k_countdown_ticks = 150;
constexpr int k_margin = 4;  // between the outline and the faces
}

BusyDialog::BusyDialog(QWidget* parent) : QDialog(parent)
{
    setObjectName(k_name);
    setWindowTitle(application_title());
    setModal(false);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    // Borderless, so that its outline is the cut-corner shape given below.
    setWindowFlag(Qt::FramelessWindowHint, true);
    // It shows progress: the window whose job it is keeps the focus, and
    // that window's boxes come back to it.
    setAttribute(Qt::WA_ShowWithoutActivating);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(k_margin, k_margin, k_margin, k_margin);
    Picture2 = new QFrame(this);
    Picture2->setObjectName(QStringLiteral("Picture2"));
    auto* msg = new QVBoxLayout(Picture2);
    msg->setContentsMargins(0, 0, 0, 0);
    Label2 = new QLabel(QStringLiteral("通讯"), Picture2);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->setAlignment(Qt::AlignCenter);
    QFont bold = Label2->font();
    bold.setBold(true);
    Label2->setFont(bold);
    msg->addWidget(Label2);

    Picture1 = new QFrame(this);
    Picture1->setObjectName(QStringLiteral("Picture1"));
    auto* cd = new QHBoxLayout(Picture1);
    cd->setContentsMargins(0, 0, 0, 0);
    bkCProg1 = new CircularGauge(Picture1);
    bkCProg1->setObjectName(QStringLiteral("bkCProg1"));
    bkCProg1->SetMax(k_countdown_ticks);
    bkCProg1->SetValue(0);
    // A square as tall as the face leaves it, so the whole circle shows.
    const int gauge = client_size.height() - 2 * k_margin;
    bkCProg1->setFixedSize(gauge, gauge);
    Label1 = new QLabel(QStringLiteral("实验中，请等待15秒！"), Picture1);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setFont(bold);
    cd->addWidget(bkCProg1);
    cd->addWidget(Label1, 1);
    Picture1->hide();

    Command1 = new QPushButton(QStringLiteral("OK,知道了"), this);
    Command1->setObjectName(QStringLiteral("Command1"));
    Command2 = new QPushButton(QStringLiteral("取消"), this);
    Command2->setObjectName(QStringLiteral("Command2"));
    Command2->setEnabled(false);
    row->addWidget(Picture2, 1);
    row->addWidget(Picture1, 1);
    row->addWidget(Command1);
    row->addWidget(Command2);
    // One size for both faces: the countdown face does not make the dialog
    // taller than its cut-corner outline. Never moved by hand: the window
    // keeper centres it on the main window's frame each time it is shown
    // (placement::Keeper), whatever that frame is going through then.
    setFixedSize(client_size);
    shape_form_corners(this);

    Timer1.setObjectName(QStringLiteral("Timer1"));
    Timer1.setInterval(1000);
    tmrDemo.setObjectName(QStringLiteral("tmrDemo"));
    tmrDemo.setInterval(100);
    if (meter::MeterLink* link = meter::program_link())
        step_aside_for_link_prompts(*link);
    connect(Command1, &QPushButton::clicked, this, &BusyDialog::Command1_Click);
    connect(&Timer1, &QTimer::timeout, this, &BusyDialog::Timer1_Timer);
    connect(&tmrDemo, &QTimer::timeout, this, &BusyDialog::tmrDemo_Timer);
    qApp->installEventFilter(this);
}

bool BusyDialog::eventFilter(QObject* watched, QEvent* e)
{
    if ((e->type() == QEvent::Show || e->type() == QEvent::Hide) && watched->isWidgetType()) {
        auto* w = static_cast<QWidget*>(watched);
        // Told once the window is mapped, or once it is gone: a show
        // itself sets the owner Qt knows of, which is the dialog's parent.
        if (w->isWindow() && (w == this || w->windowModality() != Qt::NonModal))
            QMetaObject::invokeMethod(this, &BusyDialog::keep_in_front, Qt::QueuedConnection);
    }
    return false;
}

void BusyDialog::keep_in_front()
{
    if (!isVisible())
        return;
    // The test windows and the record browser lie beside the main window:
    // owned by it, the dialog would go behind any of them at a click.
    bool box_stands = false;
    for (const QWidget* w : QApplication::topLevelWidgets())
        box_stands = box_stands || (w != this && w->isVisible() && w->windowModality() != Qt::NonModal);
    if (box_stands) {
        window_stacking::keep_above_owner(this);
        return;
    }
    window_stacking::keep_above_program(this);
    raise();
}

void step_aside_for_link_prompts(meter::MeterLink& link)
{
    // The link's failure prompt ("通讯失败：n次,继续吗？") of any window's
    // exchange: the dialog (made first when there is none) hides for it and
    // is shown afterwards, whether it was shown before or not.
    link.hide_busy = [] { press().hide(); };
    link.show_busy = [] { press().show(); };
    // A write's and the clock's outcome boxes wait for their job's end.
    link.tell_after_job = [](const QString& text) { meter::JobHandle::tell_at_end(text); };
}

void BusyDialog::resizeEvent(QResizeEvent* e)
{
    QDialog::resizeEvent(e);
    shape_form_corners(this);  // the outline follows the size it has
}

void BusyDialog::finish(const QString& text)
{
    Label2->setText(text);
    Command1->setEnabled(true);
    Timer1.start();
}

void BusyDialog::start_countdown(int interval_ms, const QString& text, std::function<void()> ended)
{
    Picture2->hide();
    Picture1->show();
    app().press_ticks = 0;
    bkCProg1->SetValue(0);
    tmrDemo.setInterval(std::max(1, interval_ms));
    Label1->setText(text);
    countdown_ended_ = std::move(ended);
    tmrDemo.start();
}

void BusyDialog::stop_countdown()
{
    Picture2->show();
    Picture1->hide();
    tmrDemo.stop();
    countdown_ended_ = nullptr;
}

void BusyDialog::unload()
{
    Timer1.stop();
    tmrDemo.stop();
    countdown_ended_ = nullptr;
    setObjectName(QString());  // a later press() makes a fresh dialog
    hide();
    deleteLater();
}

void BusyDialog::Command1_Click()
{
    // While a countdown runs only its end may close the dialog: that end is
    // what hands the controls back, so closing now would leave the program
    // busy for good. The dialog just steps aside.
    if (tmrDemo.isActive()) {
        hide();
        return;
    }
    unload();
}

void BusyDialog::Timer1_Timer()
{
    if (tmrDemo.isActive()) {
        Timer1.stop();
        return;
    }
    unload();
}

void BusyDialog::tmrDemo_Timer()
{
    AppState& st = app();
    st.press_ticks = static_cast<std::int16_t>(st.press_ticks + 1);
    bkCProg1->SetValue(st.press_ticks);
    if (st.press_ticks <= k_countdown_ticks)
        return;
    st.press_ticks = 0;
    tmrDemo.stop();
    Picture1->hide();
    Picture2->show();
    // The job that started this countdown hands the busy state back (its
    // job handle); the dialog only tells it that the time is up.
    const std::function<void()> ended = std::move(countdown_ended_);
    countdown_ended_ = nullptr;
    if (ended)
        ended();
    unload();
}

void BusyDialog::stand_over(QWidget* owner)
{
    if (parentWidget() == owner)
        return;
    // A new parent hides a window; the keeper centres it on its new owner
    // as it shows again.
    const bool shown = isVisible();
    setParent(owner, windowFlags());
    if (shown)
        show();
}

QWidget* busy_dialog_owner()
{
    const AppState& st = app();
    QWidget* job_window = st.running_job.id ? st.running_job.window.data() : nullptr;
    // A window not on the screen (a test window made for a menu's test
    // without being shown) has no place for the dialog to stand in front of.
    if (job_window && job_window->window()->isVisible())
        return job_window->window();
    return st.press_parent;
}

namespace {

BusyDialog* loaded_among(const QList<QWidget*>& candidates)
{
    for (QWidget* w : candidates)
        if (auto* d = qobject_cast<BusyDialog*>(w); d && d->objectName() == k_name)
            return d;
    return nullptr;
}

}  // namespace

BusyDialog* press_if_loaded()
{
    // The main window's, or the dialog of a window it owns (a test
    // window's). Looked for among its windows only: a poll asks several
    // times a tick. Without a main window, among all windows.
    QWidget* parent = app().press_parent;
    if (!parent)
        return loaded_among(QApplication::topLevelWidgets());
    const QList<QWidget*> own = parent->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    if (BusyDialog* d = loaded_among(own))
        return d;
    for (QWidget* w : own)
        if (w->isWindow())
            if (BusyDialog* d = loaded_among(w->findChildren<QWidget*>(k_name, Qt::FindDirectChildrenOnly)))
                return d;
    return nullptr;
}

BusyDialog& press()
{
    QWidget* owner = busy_dialog_owner();
    if (BusyDialog* d = press_if_loaded()) {
        d->stand_over(owner);
        return *d;
    }
    return *new BusyDialog(owner);  // owned by its parent, or deletes itself on unload
}
