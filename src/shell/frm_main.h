#pragma once
// The main window.
#include <QMainWindow>
#include <memory>

class Database;
class QLabel;

class frm_main : public QMainWindow {
    Q_OBJECT
public:
    explicit frm_main(QWidget* parent = nullptr);
    ~frm_main() override;

    // The load step: opens the database of the home and reads the settings
    // row. false with the reason when the program must not go on.
    bool start_up(QString* error);

    Database& db() { return *db_; }
    QLabel* status_panel(int n) const;  // StatusBar2 panels 1..3

private:
    std::unique_ptr<Database> db_;
    QLabel* panels_[3] = {};
};
