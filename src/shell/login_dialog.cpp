/*
 * Builds the shaped login window, turns a typed name and password into an Outcome and hands the
 * result to the main window. Clicks on the two labels arrive through eventFilter, Enter and Esc
 * through keyPressEvent, and the buttons beyond the face through their signals; all of them end in
 * login_clicked or cancel_clicked. A failed login leaves the window open, while a successful or
 * cancelled one informs main_ before the dialog closes.
 */
#include "shell/login_dialog.h"

#include "platform/app_state.h"
#include "platform/dialogs.h"
#include "platform/password.h"
#include "platform/settings_store.h"
#include "shell/accounts.h"
#include "shell/main_window.h"
#include "shell/icons.h"
#include "widgets/window_placement.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QTime>
#include <QTimer>
#include <QWindow>

namespace login {

// The super-user is tried first, then the account table. With a damaged super-user record, a wrong
// account password gives SuperUserDamaged rather than BadPassword, yet the right one still logs
// the account in.
Outcome check(Accounts& accounts, const QString& name, const QString& password, bool* exist)
{
    const SettingsStore* s = app().settings;
    using SuperUser = SettingsStore::SuperUser;
    // Without a settings store there is no super-user to match, and only the accounts count.
    const SuperUser super = s ? s->check_super_user(name, password) : SuperUser::No;
    const bool super_damaged = super == SuperUser::Damaged;
    *exist = !accounts.names().isEmpty();
    if (super == SuperUser::Yes)
        return Outcome::SuperUser;
    if (!*exist)
        return super_damaged ? Outcome::SuperUserDamaged : Outcome::Nothing;
    const auto row = accounts.find(name);
    if (!row)
        return super_damaged ? Outcome::SuperUserDamaged : Outcome::BadName;
    switch (accounts.check_password(row->rowid, password)) {
    case password::Check::Damaged: return Outcome::AccountDamaged;
    case password::Check::Mismatch: return super_damaged ? Outcome::SuperUserDamaged : Outcome::BadPassword;
    case password::Check::Match: break;
    }
    // Level 0 or below is an operator, anything higher an administrator.
    return row->level > 0 ? Outcome::Administrator : Outcome::Operator;
}

// Walks each column from y = 1 and joins neighbouring kept pixels into one rectangle. In a column
// 10 high with the key colour only at y = 4, the runs are 1 to 3 (height 3) and 5 to 9 (height 5).
QRegion shape_region(const QImage& face, QRgb key)
{
    const QImage img = face.convertToFormat(QImage::Format_RGB32);
    // Pixels read from an RGB32 image have full alpha, so the key needs it too or no pixel would
    // ever equal it.
    const QRgb k = key | 0xff000000u;
    QRegion out;
    for (int x = 1; x < img.width(); ++x) {
        QRegion column;
        int y = 1;
        while (y < img.height()) {
            if (img.pixel(x, y) != k) {
                const int start = y;
                // Looks one pixel ahead, so y stops on the last pixel of the run and the height is
                // y - start + 1.
                while (y + 1 < img.height() && img.pixel(x, y + 1) != k)
                    ++y;
                column += QRect(x, start, 1, y - start + 1);
            }
            ++y;
        }
        out += column;
    }
    return out;
}

}  // namespace login

namespace {

// The parent owns the label. Siblings made later lie on top, so the order of calls in the
// constructor decides what covers what.
QLabel* text_label(const QString& text, QWidget* parent, const QRect& g, const char* name = nullptr)
{
    auto* l = new QLabel(text, parent);
    l->setGeometry(g);
    if (name)
        l->setObjectName(QLatin1String(name));
    return l;
}

// Replaces the label's whole style sheet, so it suits the text labels only: on imgLogin or
// imgCancel it would wipe out the rounded background. QColor(192, 0, 0) becomes "#c00000".
void set_colour(QLabel* l, const QColor& c)
{
    l->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(c.name()));
}

}  // namespace

LoginDialog::LoginDialog(MainWindow& main) : QDialog(&main), main_(main)
{
    setObjectName(QStringLiteral("frmLogin"));
    setWindowTitle(QStringLiteral("登录"));
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    setFixedSize(492, 223);
    setModal(true);

    const QPixmap face = icons::login_face();
    // Made first so that every other widget lies above the picture.
    auto* bg = new QLabel(this);
    bg->setObjectName(QStringLiteral("face"));
    bg->setPixmap(face);
    bg->setGeometry(0, 0, 492, 223);

    titlebar_ = text_label(QStringLiteral("  发电机测试 — 登录"), this, QRect(12, 4, 468, 28), "imgTitlebar");
    set_colour(titlebar_, Qt::white);
    titlebar_->installEventFilter(this);
    time_ = text_label(QString(), this, QRect(380, 4, 100, 28), "lbltime");
    set_colour(time_, Qt::white);
    // The clock overlaps the right end of the title label; letting the mouse through keeps that
    // part usable for dragging.
    time_->setAttribute(Qt::WA_TransparentForMouseEvents);
    clock_ = new QTimer(this);
    clock_->setObjectName(QStringLiteral("timTime"));
    // A clock of seconds needs no faster tick than this.
    clock_->setInterval(250);
    connect(clock_, &QTimer::timeout, this,
            [this] { time_->setText(QTime::currentTime().toString(QStringLiteral("hh:mm:ss"))); });
    clock_->start();
    // Fills the clock at once, as the first tick comes only after 250 ms.
    time_->setText(QTime::currentTime().toString(QStringLiteral("hh:mm:ss")));

    text_label(QStringLiteral("请输入用户名和密码"), this, QRect(40, 48, 300, 22));
    text_label(QStringLiteral("用户名"), this, QRect(60, 84, 70, 24));
    text_label(QStringLiteral("密码"), this, QRect(60, 120, 70, 24));
    auto* aux = text_label(QStringLiteral("Label1"), this, QRect(40, 190, 200, 20), "Label1");
    aux->clear();

    txt2_ = new QLineEdit(this);
    txt2_->setObjectName(QStringLiteral("txt2"));
    txt2_->setEchoMode(QLineEdit::Password);
    txt2_->setMaxLength(kPasswordLength);
    txt2_->setGeometry(140, 120, 200, 24);
    txt2_->installEventFilter(this);
    txt1_ = new QComboBox(this);
    txt1_->setObjectName(QStringLiteral("txt1"));
    // Editable, so that a name missing from the account list can be typed, as a super-user's may
    // be.
    txt1_->setEditable(true);
    txt1_->setInsertPolicy(QComboBox::NoInsert);
    txt1_->setGeometry(140, 84, 200, 24);

    // The two action labels lie on images that light up under the pointer.
    img_login_ = text_label(QString(), this, QRect(360, 82, 90, 28), "imgLogin");
    img_cancel_ = text_label(QString(), this, QRect(360, 118, 90, 28), "imgCancel");
    // Image and text label of a pair share one rectangle, and both are filtered, so the pointer is
    // noticed whichever of them receives it.
    for (QLabel* img : {img_login_, img_cancel_}) {
        img->setStyleSheet(QStringLiteral("background: rgba(40, 80, 150, 90); border-radius: 6px;"));
        img->setMouseTracking(true);
        img->installEventFilter(this);
    }
    ok_ = text_label(QStringLiteral("登录"), this, QRect(360, 82, 90, 28), "lblOK");
    cancel_ = text_label(QStringLiteral(" 取消"), this, QRect(360, 118, 90, 28), "lblCancel");
    for (QLabel* l : {ok_, cancel_}) {
        l->setAlignment(Qt::AlignCenter);
        set_colour(l, Qt::black);
        l->setMouseTracking(true);
        l->installEventFilter(this);
        l->setCursor(Qt::PointingHandCursor);
    }
    // Enter and Esc: two buttons outside the visible face.
    auto* enter = new QPushButton(QStringLiteral("确定"), this);
    enter->setObjectName(QStringLiteral("Command1_0"));
    enter->setGeometry(600, 0, 10, 10);
    auto* esc = new QPushButton(QStringLiteral("取消"), this);
    esc->setObjectName(QStringLiteral("Command1_1"));
    esc->setGeometry(600, 20, 10, 10);
    connect(enter, &QPushButton::clicked, this, &LoginDialog::login_clicked);
    connect(esc, &QPushButton::clicked, this, &LoginDialog::cancel_clicked);
    setMouseTracking(true);
    // Tab runs from the password to the name and then to the two hidden buttons; the password
    // comes first because the name box is already filled with the first account.
    setTabOrder(txt2_, txt1_);
    setTabOrder(txt1_, enter);
    setTabOrder(enter, esc);

    Accounts accounts(main_.db());
    const QStringList names = accounts.names();
    txt1_->addItems(names);
    if (!names.isEmpty())
        txt1_->setCurrentIndex(0);
    txt2_->clear();

    // The mask is in window coordinates and fits because the face lies at 0, 0 in a window of its
    // own size. The key must be the same pure red that login_face() paints.
    setMask(login::shape_region(face.toImage(), qRgb(255, 0, 0)));
    // Centred on the screen's free area when shown (placement::Keeper).
    placement::centre_on_screen(this);
    txt2_->setFocus();
}

// Enter and Esc return without reaching QDialog, which would otherwise act on them a second time
// through its default button or reject().
void LoginDialog::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        login_clicked();
        return;
    }
    if (e->key() == Qt::Key_Escape) {
        cancel_clicked();
        return;
    }
    QDialog::keyPressEvent(e);
}

// QDialog calls this for a close request as well, so that way out also informs the main window.
void LoginDialog::reject() { cancel_clicked(); }

bool LoginDialog::eventFilter(QObject* watched, QEvent* e)
{
    // Empties the box whenever it gains the focus, so returning to it means typing the password
    // anew. Losing the focus changes nothing, so the text is still there when Enter is pressed
    // from another widget.
    if (watched == txt2_ && e->type() == QEvent::FocusIn)
        txt2_->clear();
    // Recolours both labels on each move, so lighting one turns the other black; the event itself
    // is passed on.
    if (e->type() == QEvent::MouseMove) {
        set_colour(ok_, watched == img_login_ || watched == ok_ ? Qt::white : Qt::black);
        set_colour(cancel_, watched == img_cancel_ || watched == cancel_ ? Qt::white : Qt::black);
    }
    if (watched == titlebar_ && e->type() == QEvent::MouseButtonPress) {
        // A frameless window has no title bar of its own, so the window system is asked to do the
        // dragging. The handle is null until the native window exists.
        if (QWindow* w = windowHandle())
            w->startSystemMove();
        return true;
    }
    if ((watched == ok_ || watched == cancel_) && e->type() == QEvent::MouseButtonPress) {
        set_colour(static_cast<QLabel*>(watched), Qt::black);
        return true;
    }
    if ((watched == ok_ || watched == cancel_) && e->type() == QEvent::MouseButtonRelease) {
        set_colour(static_cast<QLabel*>(watched), QColor(192, 0, 0));
        // Any button changes the colour, but only the left one acts.
        if (static_cast<QMouseEvent*>(e)->button() == Qt::LeftButton) {
            if (watched == ok_)
                login_clicked();
            else
                cancel_clicked();
        }
        return true;
    }
    return QDialog::eventFilter(watched, e);
}

void LoginDialog::login_clicked()
{
    // Without the hashing library no password can be checked: say so
    // rather than call every password wrong.
    if (const QString why = password::unavailable(); !why.isEmpty()) {
        dialogs().message(why, Buttons::Ok, Icon::None, QStringLiteral("登录"));
        return;
    }
    const QString name = txt1_->currentText();
    Accounts accounts(main_.db());
    bool exist = false;
    const login::Outcome out = login::check(accounts, name, txt2_->text(), &exist);
    // Depends on the table having rows, not on the outcome, so it happens even when the login then
    // fails.
    if (exist)
        main_.set_operator_dock_switches();
    // Every failure returns from its case and leaves the window open for another try; only the
    // three user kinds break out and reach accept().
    switch (out) {
    case login::Outcome::Nothing:
        // No accounts and no super-user match: the window stays as it is, without a message.
        return;
    case login::Outcome::BadName:
        dialogs().message(QStringLiteral("无效的用户名，请重试!"), Buttons::Ok, Icon::None,
                          QStringLiteral("登录"));
        txt1_->setFocus();
        // Selects the rejected name so that typing replaces it.
        txt1_->lineEdit()->selectAll();
        return;
    case login::Outcome::SuperUserDamaged:
        dialogs().message(QStringLiteral("超级用户的密码记录已损坏，请用 --set-superuser 重新设置"),
                          Buttons::Ok, Icon::None, QStringLiteral("登录"));
        txt2_->setFocus();
        txt2_->clear();
        return;
    case login::Outcome::AccountDamaged:
        dialogs().message(
            QStringLiteral("操作员“%1”的密码记录已损坏，请管理员在“操作员管理”中重新设置密码").arg(name),
            Buttons::Ok, Icon::None, QStringLiteral("登录"));
        txt2_->setFocus();
        txt2_->clear();
        return;
    case login::Outcome::BadPassword:
        dialogs().message(QStringLiteral("无效的密码，请重试!注意大小写"), Buttons::Ok, Icon::None,
                          QStringLiteral("登录"));
        txt2_->setFocus();
        txt2_->clear();  // the focus empties it, also when it already had the focus
        return;
    case login::Outcome::Operator:
        main_.apply_user(UserKind::Operator, name);
        break;
    case login::Outcome::Administrator:
        main_.apply_user(UserKind::Administrator, name);
        break;
    case login::Outcome::SuperUser:
        main_.apply_user(UserKind::SuperUser, name);
        break;
    }
    // Comes after apply_user, so the main window already has its user when the dialog reports
    // success.
    accept();
}

void LoginDialog::cancel_clicked()
{
    main_.apply_login_cancel();
    // Names the base class on purpose: a plain reject() would come back to cancel_clicked without
    // end.
    QDialog::reject();
}
