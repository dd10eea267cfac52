#include "shell/main_window.h"

#include "platform/app_state.h"
#include "platform/database.h"
#include "shell/icons.h"
#include "widgets/indicators.h"
#include "widgets/navigation_menu.h"
#include "widgets/painted_icon.h"
#include "widgets/picture_group_box.h"
#include "widgets/typing_limit.h"
#include "widgets/window_placement.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QCompleter>
#include <QDockWidget>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// A link box completes what is typed from its list, as an editable box
// does, but keeps what is typed as typed ("USB" is not the list's "usb").
// Its completer is made when the box is first typed in or focused: making
// one builds a model over the list's, which the start can do without. A
// bare completer stands in until then, so that the box does not make its
// own.
class CompleteWhenTyped : public QObject {
public:
    CompleteWhenTyped(QComboBox* box, QLineEdit* edit) : QObject(edit), box_(box)
    {
        edit->setCompleter(new QCompleter(edit));
        edit->installEventFilter(this);
    }
    bool eventFilter(QObject* edit, QEvent* e) override
    {
        const QEvent::Type t = e->type();
        if (t == QEvent::FocusIn || t == QEvent::KeyPress || t == QEvent::InputMethod) {
            auto* c = new QCompleter(box_->model(), edit);
            c->setCaseSensitivity(Qt::CaseSensitive);
            c->setCompletionMode(QCompleter::InlineCompletion);
            c->setCompletionColumn(box_->modelColumn());
            box_->setCompleter(c);  // the line edit deletes the stand-in, its child
            deleteLater();
            edit->removeEventFilter(this);
        }
        return false;
    }

private:
    QComboBox* box_;
};

void complete_when_typed_in(QComboBox* box, QLineEdit* edit) { new CompleteWhenTyped(box, edit); }

// The side strip's labels read top to bottom, one character a line.
QString vertical_text(const QString& text)
{
    return text.split(QString(), Qt::SkipEmptyParts).join(QLatin1Char('\n'));
}

// A label that reports clicks (the side strip's labels bring a pane forward).
class ClickLabel : public QLabel {
public:
    using QLabel::QLabel;
    std::function<void()> clicked;

protected:
    void mousePressEvent(QMouseEvent*) override
    {
        if (clicked)
            clicked();
    }
};

// Picture1(0): the desk picture, drawn for the size it has when it is first
// painted (the desk is often hidden, and it is resized many times while the
// window is laid out).
class DeskPicture : public QLabel {
public:
    using QLabel::QLabel;

protected:
    void paintEvent(QPaintEvent*) override
    {
        if (picture_.size() != size())
            picture_ = icons::desk(width(), height());
        QPainter(this).drawPixmap(0, 0, picture_);
    }

private:
    QPixmap picture_;
};

}  // namespace

MainWindow::MainWindow(QWidget* parent) : QMainWindow(parent), db_(std::make_unique<Database>())
{
    setObjectName(QStringLiteral("frm_main"));
    setWindowTitle(QStringLiteral("发电机测试"));
    // The window closes only through "退出": no close button on the title bar.
    setWindowFlags((windowFlags() | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                    | Qt::WindowMinMaxButtonsHint)
                   & ~Qt::WindowCloseButtonHint);
    setDockNestingEnabled(true);
    on_quit = [] { QCoreApplication::exit(0); };

    QStatusBar* bar = statusBar();
    bar->setObjectName(QStringLiteral("StatusBar2"));
    for (int i = 0; i < 3; ++i) {
        panels_[i] = new StatusPanel(bar);
        panels_[i]->setObjectName(QStringLiteral("StatusBar2_%1").arg(i + 1));
        bar->addWidget(panels_[i], i == 0 ? 0 : 1);
    }
    build_menus();
    build_toolbar();
    build_central();
    create_panes();
    // The design size, or the screen's free area when that is smaller (a
    // 1366 x 768 screen shows the whole window, status bar included).
    const QScreen* scr = QGuiApplication::primaryScreen();
    resize(scr ? placement::opening_size(QSize(1360, 860), scr->availableGeometry(),
                                          placement::frame_margins(nullptr))
               : QSize(1280, 720));
    connect(qApp, &QGuiApplication::commitDataRequest, this, &MainWindow::session_end);
    qApp->installEventFilter(this);
    // Every job locks and releases these controls through its job handle.
    app().lock_controls = [this] { dis_btn(); };
    app().unlock_controls = [this] { en_btn(); };
    app().show_job_status = [this](const QString& t) { panels_[2]->setText(t); };
}

MainWindow::~MainWindow()
{
    // First: a job handle ended while the window's parts go must not reach them.
    app().lock_controls = nullptr;
    app().unlock_controls = nullptr;
    app().show_job_status = nullptr;
    // The panes hide as the base class closes the window, and a slot of this
    // class must not run once it is gone.
    for (QDockWidget* dock : findChildren<QDockWidget*>()) dock->disconnect(this);
    // Nor the port box, which finishes its editing (and takes what was typed
    // as chosen) as the focus leaves it while the window's widgets go.
    if (QComboBox* port = combos_[1]) {
        port->disconnect(this);
        if (QLineEdit* text = port->lineEdit()) text->disconnect(this);
    }
}

StatusPanel* MainWindow::status_panel(int n) const { return n >= 1 && n <= 3 ? panels_[n - 1] : nullptr; }
QComboBox* MainWindow::combo(int n) const { return n >= 1 && n <= 3 ? combos_[n - 1] : nullptr; }
QString MainWindow::station_text() const { return combos_[0]->currentText(); }
QString MainWindow::port_text() const { return combos_[1]->currentText(); }
QString MainWindow::baud_text() const { return combos_[2]->currentText(); }

meter::LinkSettings MainWindow::link_settings() const
{
    return {station_text(), port_text(), baud_text()};
}
QLineEdit* MainWindow::text2(int i) const { return i >= 0 && i < 19 ? text2_[i] : nullptr; }
QWidget* MainWindow::image3(int i) const { return image3_[i]; }
QWidget* MainWindow::image2(int i) const { return image2_[i]; }

void MainWindow::set_item_action(int item, std::function<void()> action)
{
    item_actions_[item] = std::move(action);
}

void MainWindow::build_toolbar()
{
    toolbar_ = addToolBar(QStringLiteral("Tb_ShortcutBar"));
    toolbar_->setObjectName(QStringLiteral("Tb_ShortcutBar"));
    toolbar_->setMovable(false);
    toolbar_->setFloatable(false);
    build_toolbar_buttons();

    // Mode switch: Image3(0) "to automatic" and Image3(1) "to manual" in one place.
    auto* mode = new QWidget(toolbar_);
    mode->setObjectName(QStringLiteral("Frame1_2"));
    auto* ml = new QHBoxLayout(mode);
    ml->setContentsMargins(2, 0, 2, 0);
    const char* tips[2] = {"全自动试验界面", "手动试验"};
    const char* words[2] = {"自动", "手动"};
    for (int k = 0; k < 2; ++k) {
        image3_[k] = new QToolButton(mode);
        image3_[k]->setObjectName(QStringLiteral("Image3_%1").arg(k));
        image3_[k]->setIcon(widgets::drawn_when_shown([k] { return icons::mode_switch(k); }));
        image3_[k]->setIconSize(QSize(32, 24));
        image3_[k]->setAutoRaise(true);
        image3_[k]->setToolTip(QString::fromUtf8(tips[k]));
        label1_[k] = new QLabel(QString::fromUtf8(words[k]), mode);
        label1_[k]->setObjectName(QStringLiteral("Label1_%1").arg(k));
        ml->addWidget(image3_[k]);
        ml->addWidget(label1_[k]);
        connect(image3_[k], &QToolButton::clicked, this, [this, k] { mode_switch(k); });
    }
    image3_[1]->setVisible(false);
    label1_[1]->setVisible(false);
    toolbar_->addWidget(mode);
    toolbar_->addSeparator();

    // Alarm switches Image2(0..3): sound on/off, flashing on/off pairs.
    auto* alarms = new QWidget(toolbar_);
    alarms->setObjectName(QStringLiteral("Frame1_1"));
    auto* al = new QHBoxLayout(alarms);
    al->setContentsMargins(2, 0, 2, 0);
    const char* alarm_tips[4] = {"声音报警", "声音报警", "报警闪烁", "报警闪烁"};
    for (int i = 0; i < 4; ++i) {
        image2_[i] = new QToolButton(alarms);
        image2_[i]->setObjectName(QStringLiteral("Image2_%1").arg(i));
        image2_[i]->setIcon(widgets::drawn_when_shown([i] { return icons::alarm_switch(i); }));
        image2_[i]->setIconSize(QSize(24, 24));
        image2_[i]->setAutoRaise(true);
        image2_[i]->setToolTip(QString::fromUtf8(alarm_tips[i]));
        al->addWidget(image2_[i]);
        connect(image2_[i], &QToolButton::clicked, this, [this, i] { alarm_switch_click(i); });
    }
    // Design state: the "on" icon of each pair shows.
    image2_[1]->setVisible(false);
    image2_[3]->setVisible(false);
    toolbar_->addWidget(alarms);
    toolbar_->addSeparator();

    // The caption boxes and the link settings in two rows, so that the
    // toolbar fits a 1366 px wide screen:
    //   类型：[Combo7]    机组编号：[Text2(18)]   [运行:00时00分00秒]
    //   台位：[Combo1]    通讯口：[Combo2]  波特率：[Combo3]  [仪表参数...]
    auto* boxes = new QWidget(toolbar_);
    boxes->setObjectName(QStringLiteral("LinkBoxes"));
    boxes->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Preferred);
    auto* grid = new QGridLayout(boxes);
    grid->setContentsMargins(4, 1, 4, 1);
    grid->setHorizontalSpacing(4);
    grid->setVerticalSpacing(2);
    auto caption = [boxes, grid](const char* name, const char* text, int row, int col) {
        auto* l = new QLabel(QString::fromUtf8(text), boxes);
        l->setObjectName(QLatin1String(name));
        grid->addWidget(l, row, col, Qt::AlignRight | Qt::AlignVCenter);
    };
    caption("Text4_5", "类型：", 0, 0);
    combo7_ = new QComboBox(boxes);
    combo7_->setObjectName(QStringLiteral("Combo7"));
    // The measuring type of the bench; the program measures three-phase sets.
    combo7_->addItem(QStringLiteral("三相"));
    grid->addWidget(combo7_, 0, 1);
    caption("Text4_3", "机组编号：", 0, 2);
    text2_[18] = new QLineEdit(QStringLiteral("0"), boxes);
    text2_[18]->setObjectName(QStringLiteral("Text2_18"));
    widgets::limit_typing(text2_[18], 15);
    grid->addWidget(text2_[18], 0, 3, 1, 3);

    // Link settings: editable boxes, read afresh by every exchange.
    const char* labels[3] = {"台位：", "通讯口：", "波特率："};
    const QStringList lists[3] = {
        {" 1", " 2", " 3", " 4", " 5", " 6"},
        {"1 ", "2 ", "3 ", "4 ", "5 ", "6 ", "usb"},
        {"9600", "38400", "57600", "115200"}};
    const char* design[3] = {"1", "1", "9600"};
    for (int i = 0; i < 3; ++i) {
        caption(QStringLiteral("Text4_%1").arg(i).toLatin1().constData(), labels[i], 1, 2 * i);
        combos_[i] = new QComboBox(boxes);
        combos_[i]->setObjectName(QStringLiteral("Combo%1").arg(i + 1));
        // Made editable through its own line edit: setEditable() would also
        // build the drop-down list's window, which can wait until it opens
        // (as can the size policy that follows changes of the list: the
        // default one sizes the box to the list, which never changes).
        auto* edit = new QLineEdit(combos_[i]);
        edit->setPalette(combos_[i]->palette());
        complete_when_typed_in(combos_[i], edit);
        combos_[i]->setLineEdit(edit);
        combos_[i]->setInsertPolicy(QComboBox::NoInsert);
        combos_[i]->addItems(lists[i]);
        combos_[i]->setCurrentIndex(-1);
        combos_[i]->setEditText(QString::fromUtf8(design[i]));
        grid->addWidget(combos_[i], 1, 2 * i + 1);
    }
    connect(combos_[1], &QComboBox::activated, this, [this] { update_mnubl_from_text(); });
    connect(combos_[1]->lineEdit(), &QLineEdit::editingFinished, this,
            [this] { update_mnubl_from_text(); });

    auto* runtime = new QLineEdit(QStringLiteral("运行:00时00分00秒"), boxes);
    runtime->setObjectName(QStringLiteral("Text1"));
    runtime->setReadOnly(true);
    // Its own background, and the window colour its frame is drawn from,
    // go in its palette: a style sheet would give the box a style of its
    // own, made and polished at start.
    QPalette face = runtime->palette();
    for (const QPalette::ColorRole role : {QPalette::Base, QPalette::Window})
        face.setColor(role, QColor(236, 233, 216));
    runtime->setPalette(face);
    runtime->setMinimumWidth(runtime->fontMetrics().horizontalAdvance(runtime->text()) + 12);
    grid->addWidget(runtime, 0, 6);

    // "仪表参数...": enabled once the generator parameters are confirmed.
    curt_button2_8_ = new QPushButton(QStringLiteral("仪表参数..."), boxes);
    curt_button2_8_->setObjectName(QStringLiteral("CurtButton2_8"));
    curt_button2_8_->setEnabled(false);
    connect(curt_button2_8_, &QPushButton::clicked, this, &MainWindow::show_meter_params);
    grid->addWidget(curt_button2_8_, 1, 6);
    toolbar_->addWidget(boxes);
}

void MainWindow::alarm_switch_click(int index)
{
    AppState& st = app();
    const bool on = index % 2 == 1;  // the "off" icon switches on
    image2_[index]->setVisible(false);
    image2_[index % 2 == 0 ? index + 1 : index - 1]->setVisible(true);
    if (index < 2)
        st.alarm_sound = on;
    else
        st.alarm_flash = on;
    if (!st.alarm_sound && hooks_.stop_chime)
        hooks_.stop_chime();
    if (!st.alarm_flash) {
        if (hooks_.stop_blinking) {
            hooks_.stop_blinking();
        } else {
            for (int i = 0; i < 12; ++i)
                if (auto* d = findChild<SegmentDisplay*>(QStringLiteral("GXLEDDisplay1_%1").arg(i)))
                    d->set_blinking(false);
        }
    }
}

void MainWindow::build_central()
{
    auto* central = new QWidget(this);
    central->setObjectName(QStringLiteral("desk_area"));
    auto* h = new QHBoxLayout(central);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(0);

    // Picture1(25): the navigation bar over the test-control panels.
    column_ = new QWidget(central);
    column_->setObjectName(QStringLiteral("Picture1_25"));
    column_->setFixedWidth(180);
    auto* col = new QVBoxLayout(column_);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(2);
    menu_left_ = new NavigationMenu(column_);
    menu_left_->setObjectName(QStringLiteral("Menu_Left"));
    nav_widget_ = menu_left_;
    for (int i = 0; i < 2; ++i) {
        auto* box = new PictureGroupBox(column_);
        box->setObjectName(QStringLiteral("Frame4_%1").arg(i));
        box->setMinimumHeight(60);
        auto* bl = new QVBoxLayout(box);
        bl->setContentsMargins(4, 4, 4, 4);
        frame4_[i] = box;
    }
    return_static_ = new QPushButton(QStringLiteral("返回静态"), column_);
    return_static_->setObjectName(QStringLiteral("CurtButton4_4"));
    return_static_->setVisible(false);
    connect(return_static_, &QPushButton::clicked, this, [this] {
        if (hooks_.return_to_static)
            hooks_.return_to_static();
    });
    col->addWidget(menu_left_, 1);
    col->addWidget(frame4_[0]);
    col->addWidget(frame4_[1]);
    col->addWidget(return_static_);
    h->addWidget(column_);

    // Picture2: the operator's side strip with its two labels.
    picture2_ = new QWidget(central);
    picture2_->setObjectName(QStringLiteral("Picture2"));
    picture2_->setFixedWidth(22);
    auto* sl = new QVBoxLayout(picture2_);
    sl->setContentsMargins(1, 4, 1, 4);
    const char* strip[2] = {" 参数设置", " 报警记录"};
    for (int i = 0; i < 2; ++i) {
        auto* l = new ClickLabel(picture2_);
        l->setText(vertical_text(QString::fromUtf8(strip[i]).trimmed()));
        l->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
        l->setCursor(Qt::PointingHandCursor);
        l->setObjectName(QStringLiteral("Label8_%1").arg(i));
        l->clicked = [this, i] { bring_forward(i); };
        sl->addWidget(l);
        if (i == 0)
            sl->addStretch(1);
    }
    h->addWidget(picture2_);

    // Picdesk with the background box Picture1(0), its picture and titles.
    picdesk_ = new QWidget(central);
    picdesk_->setObjectName(QStringLiteral("Picdesk"));
    picture1_0_ = new DeskPicture(picdesk_);
    picture1_0_->setObjectName(QStringLiteral("Picture1_0"));
    const char* titles[2] = {"发电机测试系统3.05         ", "3306V1 三相"};
    for (int i = 0; i < 2; ++i) {
        label5_[i] = new QLabel(QString::fromUtf8(titles[i]), picture1_0_);
        label5_[i]->setObjectName(QStringLiteral("Label5_%1").arg(i));
        // White and bold through font and palette: a style sheet would give
        // each title a style of its own, made and polished at start.
        QFont big = label5_[i]->font();
        big.setPointSize(i == 0 ? 20 : 14);
        big.setBold(true);
        label5_[i]->setFont(big);
        QPalette white = label5_[i]->palette();
        white.setColor(QPalette::WindowText, Qt::white);
        label5_[i]->setPalette(white);
        label5_[i]->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    h->addWidget(picdesk_, 1);
    // Picture1(3) holds the logo for the prints; it is never shown.
    auto* logo = new QLabel(picdesk_);
    logo->setObjectName(QStringLiteral("Picture1_3"));
    logo->setVisible(false);
    setCentralWidget(central);
    watch_centre();
    set_desk_picture();
}

void MainWindow::set_desk_picture()
{
    const QSize s = picdesk_->size().expandedTo(QSize(64, 48));
    picture1_0_->setGeometry(0, 0, s.width(), s.height());
}

void MainWindow::closeEvent(QCloseEvent* event)
{
    // The title bar's close does nothing; only "退出" ends the program.
    if (closing_allowed_)
        event->accept();
    else
        event->ignore();
}
