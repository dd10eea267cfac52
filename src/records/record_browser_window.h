#pragma once
// 数据查询 window, object name frm_rpt
// The record browser "数据查询": the year / month / day tree of the stored
// records on the left with the search box and the buttons, and three books
// on the right (tabs "稳态数据", "瞬态数据", "性能报告") that preview the
// chosen record. The record highlighted in the tree is the one on preview
// and the one "详细", "删除" and the export act on; a record whose files
// cannot be read is never shown, but its menu (right button) offers 删除
// alone. The left column keeps its width and the books take the
// rest of the window through layouts, which stands in for the screen-size
// scaling of the controls; the steady-state and transient previews' columns
// fill the width their view shows, as the main window's panes do, and the
// curves' pictures keep their proportions over them. That fit is the
// screen's: prints and exports are made from the books as they were read
// (browser_outputs.h), the same whatever the window's size.
#include "workbook/workbook.h"
#include "records/record_browser.h"

#include <QWidget>
#include <array>
#include <optional>
#include <vector>

class QAction;
class QLabel;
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
class RecordTree;

class RecordBrowserWindow : public QWidget {
    Q_OBJECT
public:
    // Builds the window and runs its load (tree, newest record on preview).
    RecordBrowserWindow(RecordSession& session, Database& db);

    std::array<QLabel*, 2> Label1{};  // the title and its white copy
    QTreeWidget* SSTree1 = nullptr;
    QLineEdit* Text1 = nullptr;
    std::array<QPushButton*, 5> SmartButton1{};
    QTabBar* TabStrip1 = nullptr;
    std::array<SheetView*, 3> F1Book1{};
    QMenu* mnu = nullptr;
    QAction *mnusave = nullptr, *mnudel = nullptr, *mnuexport = nullptr, *mnuprn = nullptr,
            *mnuxx = nullptr;
    std::array<Workbook, 3> books;  // the three previews, as shown
    BalloonTip* NiceToolTip1 = nullptr;  // the balloon tip of "详细"

    // The node with this key; a record's node is built if its day was not
    // opened yet.
    QTreeWidgetItem* node(const QString& key);
    QString selected_key() const;

    // The commands.
    void SmartButton1_Click(int index);
    void mnuxx_Click();
    void mnudel_Click();
    void mnuprn_Click();
    void TabStrip1_Click(int index);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void build();
    void build_title(QWidget* area);
    void fill_tree();
    // A press on the tree, run once the tree has handled it.
    void tree_pressed(Qt::MouseButton button, const QPoint& pos);
    // The popup at pos on the tree, its items enabled for the record it is for.
    void open_menu(const QPoint& pos);
    void menu_closing();
    // Highlights the record of the commands again (none when there is none).
    void highlight_current();
    // Shows serial's record in the three books and Text1; a record that
    // cannot be read whole changes neither (false with the reason).
    bool preview_load(const QString& serial, int sheets, QString* error, bool* not_a_file = nullptr);
    // The columns of preview b (0 steady-state, 1 transient) fill its view.
    void fit_preview(int b);
    void search();
    void export_book();
    void print_book();
    // The book of a tab as it goes on paper (browser_outputs.h).
    Workbook paper(int tab) const;

    RecordSession& session_;
    RecordBrowser browser_;
    RecordTree* tree_ = nullptr;
    QStackedWidget* stack_ = nullptr;
    std::optional<QString> shown_;  // the serial of the record the books show
    // A record whose files cannot be read, pressed with the right button:
    // the popup opened for it, whose 删除 removes it. fault: why it could
    // not be shown.
    struct Unreadable {
        QString key, fault;
    };
    std::optional<Unreadable> unreadable_;
    // The widths the fitted columns had when the record was read, a list
    // per sheet: what each fit scales (a fit of fitted widths would drift).
    std::array<std::vector<std::vector<int>>, 2> read_widths_;
    // The fitted books (steady-state, transient) as they were read, before
    // any fit: what prints and exports are made from, and the pictures'
    // anchors each fit starts from.
    std::array<Workbook, 2> as_read_;
    // The book of a tab as it was read (the performance report is never fitted).
    const Workbook& as_read(int tab) const { return tab < 2 ? as_read_[std::size_t(tab)] : books[2]; }
};

}  // namespace records
