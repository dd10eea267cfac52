// Pane contents layout and the desk: the twips arithmetic of pane_layout
// applied to the controls that exist (found by object name in their frames).
#include "platform/app_state.h"
#include "shell/main_window.h"

#include <QDockWidget>
#include <QGuiApplication>
#include <QLabel>
#include <QLayout>
#include <QResizeEvent>
#include <QScreen>
#include <QTimer>
#include <QToolBar>
#include <QStatusBar>
#include <cmath>
#include <functional>

int MainWindow::twips_per_pixel() const
{
    const QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen();
    const double dpi = s ? s->logicalDotsPerInchX() : 96.0;
    return qMax(1, int(std::lround(1440.0 / (dpi > 0 ? dpi : 96.0))));
}

namespace {

int px(float twips, int tpp) { return int(std::lround(twips / float(tpp))); }

bool in_layout(const QLayout* l, const QWidget* w)
{
    for (int i = 0; l && i < l->count(); ++i) {
        QLayoutItem* it = l->itemAt(i);
        if (it->widget() == w || in_layout(it->layout(), w))
            return true;
    }
    return false;
}

void set_left(QWidget* w, float twips, int tpp)
{
    if (w)
        w->move(px(twips, tpp), w->y());
}

// Showing or hiding the desk or the side strip changes what the centre may
// take; its layout then asks to be redone.
class CentreWatch : public QObject {
public:
    CentreWatch(QObject* parent, std::function<void()> changed) : QObject(parent), changed_(std::move(changed)) {}
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::LayoutRequest)
            changed_();
        return false;
    }

private:
    std::function<void()> changed_;
};

}  // namespace

QWidget* MainWindow::pane_control(int frame, const char* name, bool* by_hand)
{
    QWidget* frm = frame >= 0 && frame < 6 ? frames_[std::size_t(frame)] : nullptr;
    if (!frm)
        return nullptr;
    KeptControl& kept = kept_controls_[name];
    const QLatin1String key(name);
    if (!kept.widget || kept.widget->objectName() != key || !frm->isAncestorOf(kept.widget)) {
        kept.widget = frm->findChild<QWidget*>(key);
        // Our panes lay their controls out with layouts, which already give
        // the books and charts the room the rules below compute; a size or
        // place set by hand would fight the layout (a book pushed over its
        // buttons). Only controls placed by hand take the computed geometry.
        QWidget* w = kept.widget;
        kept.by_hand = w && !(w->parentWidget() && in_layout(w->parentWidget()->layout(), w));
    }
    if (by_hand)
        *by_hand = kept.by_hand;
    return kept.widget;
}

void MainWindow::watch_centre()
{
    centralWidget()->installEventFilter(new CentreWatch(this, [this] {
        QTimer::singleShot(0, this, &MainWindow::give_spare_width_to_panes);
    }));
}

void MainWindow::refresh_form()
{
    if (in_refresh_ || !frames_[0])
        return;
    in_refresh_ = true;
    const int tpp = twips_per_pixel();
    auto tw = [tpp](int pixels) { return float(pixels * tpp); };
    // Each control and, below, the same control if it is placed by hand.
    bool hand[9] = {};
    QWidget* steady = pane_control(1, "F1Book1_3", &hand[0]);
    QWidget* tran = pane_control(2, "F1Book1_0", &hand[1]);
    QWidget* alarm = pane_control(5, "F1Book1_4", &hand[2]);
    QWidget* pego1 = pane_control(3, "Pego1", &hand[3]);
    QWidget* slider = pane_control(3, "Slider1_0", &hand[4]);
    QWidget* traces = pane_control(3, "Frame1_4", &hand[5]);
    QWidget* rt_log = pane_control(3, "F1Book2", &hand[6]);
    QWidget* pego2 = pane_control(4, "Pego2", &hand[7]);
    QWidget* phasor = pane_control(4, "Frame1_3", &hand[8]);

    pane_layout::Input in;
    in.main_loaded = app().main_loaded;
    in.frm1_w = tw(frames_[1]->width());
    in.frm1_h = tw(frames_[1]->height());
    in.frm2_w = tw(frames_[2]->width());
    in.frm3_w = tw(frames_[3]->width());
    in.frm3_h = tw(frames_[3]->height());
    in.frm4_w = tw(frames_[4]->width());
    in.frm4_h = tw(frames_[4]->height());
    in.frm5_h = tw(frames_[5]->height());
    if (tran)
        in.tran_book_h = tw(tran->height());
    if (pego2) {
        in.pego2_top = tw(pego2->y());
        in.pego2_h = tw(pego2->height());
    }
    if (phasor)
        in.frame1_3_h = tw(phasor->height());
    if (traces)
        in.frame1_4_w = tw(traces->width());
    if (slider)
        in.slider_w = tw(slider->width());
    if (pego1)
        in.pego1_w = tw(pego1->width());
    if (rt_log) {
        in.f1book2_top = tw(rt_log->y());
        in.f1book2_w = tw(rt_log->width());
        in.f1book2_h = tw(rt_log->height());
    }
    in.screen_w = tw(screen() ? screen()->size().width() : width());
    in.menu_w = tw(column_->width());
    in.desk_width_offset = app().desk_width_offset;
    in.picdesk_h = tw(picdesk_->height());
    // The desk's titles are measured by place_desk_titles.
    const pane_layout::Result r = pane_layout::compute(in);
    last_layout_ = r;
    last_input_ = in;
    QWidget** const controls[9] = {&steady, &tran, &alarm, &pego1, &slider, &traces, &rt_log, &pego2, &phasor};
    for (int i = 0; i < 9; ++i)
        if (!hand[i])
            *controls[i] = nullptr;
    if (steady)
        steady->resize(px(r.steady_w, tpp), px(r.steady_h, tpp));
    if (tran)
        tran->resize(px(r.tran_w, tpp), tran->height());
    if (alarm)
        alarm->resize(alarm->width(), px(r.alarm_h, tpp));
    if (r.loaded_part) {
        auto by_hand = [this](const QByteArray& name) {
            bool hand = false;
            QWidget* w = pane_control(4, name.constData(), &hand);
            return hand ? w : nullptr;
        };
        for (int i = 0; i < 12; ++i) {
            const QByteArray n = QByteArray::number(i);
            set_left(by_hand("GXLEDDisplay1_" + n), r.led_left[i], tpp);
            set_left(by_hand("GXPanel1_" + n), r.plate_left[i], tpp);
            if (i < 10)
                set_left(by_hand("GXLight1_" + n), r.light_left[i], tpp);
        }
        if (pego2)
            pego2->resize(px(r.pego2_w, tpp), px(r.pego2_h, tpp));
        if (phasor)
            phasor->move(px(r.frame1_3_left, tpp), px(r.frame1_3_top, tpp));
        if (pego1)
            pego1->resize(px(r.pego1_w, tpp), pego1->height());
        if (traces)
            traces->move(px(r.frame1_4_left, tpp), traces->y());
        if (slider)
            slider->move(px(r.slider_left, tpp), slider->y());
        if (rt_log)
            rt_log->resize(px(r.f1book2_w, tpp), px(r.f1book2_h, tpp));
    }
    apply_book_layout(r);
    apply_desk_layout(r);
    in_refresh_ = false;
}

void MainWindow::set_desk_width(int pixels)
{
    desk_width_px_ = qMax(0, pixels);
    update_desk_room();
}

// The panes take all the room they can, so that extra width goes to the
// sheets and charts: the desk gets its width only where no pane is docked
// (every pane hidden or floating).
void MainWindow::update_desk_room()
{
    bool docked = false;
    for (QDockWidget* d : panes_)
        if (d && !d->isHidden() && !d->isFloating())
            docked = true;
    const int room = docked ? 0 : desk_width_px_;
    picdesk_->setMaximumWidth(room);
    // The picture and its titles show only on a desk with room.
    if (picture1_0_->isHidden() == (room > 0)) {
        picture1_0_->setVisible(room > 0);
        place_desk_titles();
    }
    QTimer::singleShot(0, this, &MainWindow::give_spare_width_to_panes);
}

// The main window gives spare width to its centre, whatever the centre's
// maximum; the panes are to have it. The rightmost docked pane (the sheets
// and charts) takes what the centre has beyond its maximum.
void MainWindow::give_spare_width_to_panes()
{
    QWidget* centre = centralWidget();
    const int spare = centre->width() - centre->layout()->maximumSize().width();
    if (spare <= 0)
        return;
    QDockWidget* widest = nullptr;
    for (QDockWidget* d : panes_)
        if (d && d->isVisible() && !d->isFloating() && !d->visibleRegion().isEmpty()
            && (!widest || d->geometry().right() > widest->geometry().right()
                || (d->geometry().right() == widest->geometry().right() && d->width() > widest->width())))
            widest = d;
    if (widest)
        resizeDocks({widest}, {widest->width() + spare}, Qt::Horizontal);
}

void MainWindow::apply_desk_layout(const pane_layout::Result& r)
{
    const int tpp = twips_per_pixel();
    set_desk_width(px(r.picdesk_w, tpp));
    set_desk_picture();
    titles_picture_ = picture1_0_->size();
    place_desk_titles();
}

// The titles are measured (their large fonts loaded) and placed only on a
// desk with room; a collapsed desk hides them, and they are placed when it
// opens, as the last pane layout would have placed them.
void MainWindow::place_desk_titles()
{
    if (picture1_0_->isHidden())
        return;
    const int tpp = twips_per_pixel();
    pane_layout::Input in = last_input_;
    in.label5_w = float(label5_[0]->sizeHint().width() * tpp);
    in.label5_h = float(label5_[0]->sizeHint().height() * tpp);
    const pane_layout::Result r = pane_layout::compute(in);
    last_layout_.label5_0_left = r.label5_0_left;
    last_layout_.label5_0_top = r.label5_0_top;
    last_layout_.label5_1_left = r.label5_1_left;
    last_layout_.label5_1_top = r.label5_1_top;
    const float sx = float(titles_picture_.width()) * tpp / qMax(1.0f, r.image1_w);
    const float sy = float(titles_picture_.height()) * tpp / qMax(1.0f, r.image1_h);
    label5_[0]->adjustSize();
    label5_[1]->adjustSize();
    label5_[0]->move(px(r.label5_0_left * sx, tpp), px(r.label5_0_top * sy, tpp));
    label5_[1]->move(px(r.label5_1_left * sx, tpp), px(r.label5_1_top * sy, tpp));
}

pane_layout::Desk MainWindow::resize_rule(int screen_twips, int menu_twips) const
{
    const int tpp = twips_per_pixel();
    return pane_layout::desk(screen_twips, menu_twips, app().desk_width_offset, height() * tpp,
                             toolbar_->height() * tpp, statusBar()->height() * tpp);
}

void MainWindow::resizeEvent(QResizeEvent* event)
{
    QMainWindow::resizeEvent(event);
    QTimer::singleShot(0, this, &MainWindow::give_spare_width_to_panes);
    if (!isMaximized()) {
        set_desk_picture();
        return;
    }
    const int tpp = twips_per_pixel();
    const int screen_w = (screen() ? screen()->size().width() : width()) * tpp;
    const pane_layout::Desk d = resize_rule(screen_w, column_->width() * tpp);
    set_desk_width(d.picdesk_width / tpp);
    picture1_0_->setGeometry(d.picture1_0_left / tpp, 0, d.picture1_0_width / tpp,
                             qMax(0, d.picture1_0_height / tpp));
}
