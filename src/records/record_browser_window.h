#pragma once
// 数据查询 window, object name frm_rpt
// The record browser "数据查询": the year / month / day tree of the stored
// records on the left with the search box and the buttons, and three books
// on the right (tabs "稳态数据", "瞬态数据", "性能报告") that preview the
// chosen record. The left column keeps its width and the books take the
// rest of the window through layouts, which stands in for the screen-size
// scaling of the controls.
#include "workbook/workbook.h"
#include "records/record_browser.h"

#include <QWidget>
#include <array>

class QAction;
class QLineEdit;
class QMenu;
class QPushButton;
class QStackedWidget;
class QTabBar;
class QTreeWidget;
class QTreeWidgetItem;
class BalloonTip;
class SheetView;

namespace records {

class RecordSession;

class RecordBrowserWindow : public QWidget {
    Q_OBJECT
public:
    // Builds the window and runs its load (tree, newest record on preview).
    RecordBrowserWindow(RecordSession& session, Database& db);

    QTreeWidget* SSTree1 = nullptr;
    QLineEdit* Text1 = nullptr;
    std::array<QPushButton*, 5> SmartButton1{};
    QTabBar* TabStrip1 = nullptr;
    std::array<SheetView*, 3> F1Book1{};
    QMenu* mnu = nullptr;
    QAction *mnusave = nullptr, *mnudel = nullptr, *mnuexport = nullptr, *mnuprn = nullptr,
            *mnuxx = nullptr;
    std::array<Workbook, 3> books;  // the three previews
    BalloonTip* NiceToolTip1 = nullptr;  // the balloon tip of "详细"

    QTreeWidgetItem* node(const QString& key) const;
    QString selected_key() const;

    // The commands.
    void SSTree1_MouseButton(Qt::MouseButton button, const QPoint& pos);
    void SmartButton1_Click(int index);
    void mnuxx_Click();
    void mnudel_Click();
    void mnuprn_Click();
    void TabStrip1_Click(int index);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void build();
    void fill_tree();
    bool preview_load(int sheets, QString* error);
    void search();
    void export_book();
    void print_book();

    RecordSession& session_;
    RecordBrowser browser_;
    QStackedWidget* stack_ = nullptr;
};

}  // namespace records
