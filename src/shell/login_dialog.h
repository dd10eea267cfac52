#pragma once
// 登录 window, object name frmLogin
// The login window: a shaped, borderless window over its face picture with
// the name and password boxes. Enter logs in, Esc cancels.
#include <QDialog>
#include <QImage>
#include <QRegion>

class Accounts;
class MainWindow;
class QComboBox;
class QLabel;
class QLineEdit;
class QTimer;

namespace login {

enum class Outcome {
    Nothing,
    BadName,
    BadPassword,
    Operator,
    Administrator,
    SuperUser,
    SuperUserDamaged,  // the super-user's record could not be checked
    AccountDamaged,    // the account's password record could not be checked
};
// Checks a typed name and password against the super-user and table user.
// accounts_exist tells the caller whether the table had rows. A damaged
// super-user record stands in the way only of a login that no account lets
// in: it may be the super-user's.
Outcome check(Accounts& accounts, const QString& name, const QString& password,
              bool* accounts_exist);

// The window outline from its face picture: every pixel of rows and columns
// 1 and up whose colour differs from key, as one-pixel-wide vertical runs.
QRegion shape_region(const QImage& face, QRgb key);

}  // namespace login

class LoginDialog : public QDialog {
    Q_OBJECT
public:
    explicit LoginDialog(MainWindow& main);

    void login_clicked();   // lblOK
    void cancel_clicked();  // lblCancel

protected:
    void keyPressEvent(QKeyEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;
    void reject() override;

private:
    MainWindow& main_;
    QComboBox* txt1_ = nullptr;
    QLineEdit* txt2_ = nullptr;
    QLabel* ok_ = nullptr;
    QLabel* cancel_ = nullptr;
    QLabel* img_login_ = nullptr;
    QLabel* img_cancel_ = nullptr;
    QLabel* titlebar_ = nullptr;
    QLabel* time_ = nullptr;
    QTimer* clock_ = nullptr;
};
