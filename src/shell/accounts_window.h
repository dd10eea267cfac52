#pragma once
// 操作员管理 window, object name frm_operator
// The account window "操作员管理". An administrator adds, edits and deletes
// accounts; an operator changes only the own name and password. The rights
// are checked again at every action, so a later login takes effect at once.
// Stored passwords are never shown: the password box is for a new one.
#include <QWidget>

class Database;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;

class AccountsWindow : public QWidget {
    Q_OBJECT
public:
    AccountsWindow(Database& db, QWidget* parent = nullptr);

    void refresh_list();
    bool admin_mode() const { return admin_mode_; }

    void add_clicked();     // cmdAdd "新增" / "保存"
    void update_clicked();  // cmdUpdate "编辑" / "更新"
    void delete_clicked();  // cmdDelete "删除" / "取消"
    void own_ok_clicked();  // Command1 "确定"
    void name_chosen(int index);

private:
    enum class State { Idle, Adding, Editing };
    bool admin_now();     // refuses with a message when no administrator is logged in
    void show_row_of(const QString& name);
    void set_state(State s);
    void fail(const QString& why);

    Database& db_;
    bool admin_mode_ = false;
    State state_ = State::Idle;
    qint64 current_ = 0;  // rowid the buttons act on, 0 none
    QComboBox* txt1_ = nullptr;
    QLineEdit* txtpw_ = nullptr;
    QCheckBox* chkpow_ = nullptr;
    QPushButton* add_ = nullptr;
    QPushButton* update_ = nullptr;
    QPushButton* delete_ = nullptr;
    QPushButton* close_ = nullptr;
    QPushButton* own_ok_ = nullptr;
};
