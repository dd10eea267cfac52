#include "records/record_browser_window.h"

#include "jobs/job_handle.h"
#include "platform/app_state.h"
#include "platform/dialogs.h"
#include "platform/logo.h"
#include "platform/settings_store.h"
#include "records/browser_outputs.h"
#include "records/record_session.h"
#include "records/transient_rebuild.h"
#include "workbook/sheet_print.h"
#include "workbook/export_file.h"

#include <QDir>
#include <QFileInfo>
#include <QTimer>
#include <QLineEdit>
#include <QMenu>
#include <QPrinter>
#include <QTabBar>
#include <QTreeWidget>

namespace records {

void RecordBrowserWindow::tree_pressed(Qt::MouseButton button, const QPoint& pos)
{
    const bool right = button == Qt::RightButton;
    unreadable_.reset();
    // A press beside the nodes leaves the highlighted one chosen; the tree
    // has let go of its highlight, so it gets it back.
    QTreeWidgetItem* hit = SSTree1->itemAt(pos);
    SSTree1->setCurrentItem(hit ? hit : SSTree1->currentItem());
    const QString key = selected_key();
    if (key.isEmpty()) {
        dialogs().message(QStringLiteral("未找到数据记录!"));
        if (right)
            open_menu(pos);
        return;
    }
    if (!is_record_key(key))
        return;
    if (key != session_.browser_key) {
        QString error;
        bool not_a_file = false;
        if (!preview_load(serial_of(key), 6, &error, &not_a_file)) {
            dialogs().message(not_a_file ? QStringLiteral("未找到数据记录!\n") + error
                                         : QStringLiteral("未找到数据记录!"));
            // A record that cannot be shown is not chosen, with either
            // button: the books, Text1 and the commands stay on the record
            // they were on, and so it stays highlighted. A further click
            // tries again.
            highlight_current();
            if (right) {
                // Its menu can still delete it, or it would hold its serial
                // for ever; the commands that need its data are greyed, as
                // they would act on the record shown. It is lit while its
                // menu is up, so the user sees which record the menu is for.
                unreadable_ = Unreadable{key, error};
                SSTree1->setCurrentItem(node(key));
                open_menu(pos);
            }
            return;
        }
        session_.browser_key = key;
    }
    if (right)
        open_menu(pos);
}

void RecordBrowserWindow::open_menu(const QPoint& pos)
{
    for (QAction* a : {mnusave, mnuexport, mnuprn, mnuxx})
        a->setEnabled(!unreadable_);
    mnu->popup(SSTree1->viewport()->mapToGlobal(pos));
}

void RecordBrowserWindow::menu_closing()
{
    if (!unreadable_)
        return;
    highlight_current();
    // The menu's record goes with its menu: once the command picked in it
    // (which the menu triggers after it hides) has run, nothing else acts
    // on that record.
    QTimer::singleShot(0, this, [this] { unreadable_.reset(); });
}

void RecordBrowserWindow::highlight_current()
{
    if (QTreeWidgetItem* it = node(session_.browser_key)) {
        SSTree1->setCurrentItem(it);
    } else {
        SSTree1->setCurrentItem(nullptr);
        SSTree1->clearSelection();
    }
}

void RecordBrowserWindow::SmartButton1_Click(int index)
{
    switch (index) {
    case 0: mnuxx_Click(); break;
    case 1: export_book(); break;
    case 2: print_book(); break;
    case 3: close(); break;
    case 4: search(); break;
    default: break;
    }
}

void RecordBrowserWindow::mnuxx_Click()
{
    const QString serial = serial_of(session_.browser_key);
    if (serial.isEmpty()) {
        dialogs().message(QStringLiteral("没有选择记录！"));
        return;
    }
    // Refused while a job runs: the windows of the record stay as they are.
    if (meter::JobHandle::refuse_if_busy())
        return;
    session_.loader.load_record(serial);
    const LifecycleHooks& h = session_.lifecycle.hooks;
    if (h.unload_test_windows)
        h.unload_test_windows();
    if (h.select_regular_group)
        h.select_regular_group();
}

void RecordBrowserWindow::mnudel_Click()
{
    // The record of the commands is the one last clicked, so that node is
    // the one that goes, and only once its row is gone; or the record whose
    // files cannot be read that the menu was opened on, whose question
    // then says what is wrong with it.
    const std::optional<Unreadable> unreadable = unreadable_;
    const QString key = unreadable ? unreadable->key : session_.browser_key;
    if (serial_of(key).isEmpty()) {
        dialogs().message(QStringLiteral("没有选择记录！"));
        return;
    }
    QTreeWidgetItem* item = node(key);  // found through its row, so before the row goes
    if (browser_.delete_record(serial_of(key), unreadable ? unreadable->fault : QString())
        != RecordBrowser::Deleted::Done)
        return;
    delete item;
    // With the record shown gone nothing is highlighted, so no record is
    // chosen; another one's delete leaves the record shown chosen.
    if (!unreadable)
        session_.browser_key.clear();
    highlight_current();
}

void RecordBrowserWindow::search()
{
    // The serial exactly as typed: letter case and blanks count.
    const QString key = QStringLiteral("wp") + Text1->text();
    QTreeWidgetItem* found = node(key);
    if (!found) {
        dialogs().message(QStringLiteral("未搜到所选纪录！"));
        return;
    }
    QString error;
    if (!preview_load(Text1->text(), 8, &error)) {
        // Nothing of it is shown, so the record shown stays the one chosen.
        dialogs().message(error);
        if (shown_)
            Text1->setText(*shown_);
        highlight_current();
        return;
    }
    // The record found is highlighted, so it is the record of the commands.
    SSTree1->setCurrentItem(found);
    session_.browser_key = key;
}

void RecordBrowserWindow::export_book()
{
    const int tab = TabStrip1->currentIndex();
    const QString name =
        TabStrip1->tabText(tab) + serial_of(session_.browser_key) + QStringLiteral(".xlsx");
    AppState& st = app();
    const QString dir = st.export_path.isEmpty() ? QDir::homePath()
                                                 : QFileInfo(st.export_path).path();
    const wb::Exported e = wb::export_book_dialog(
        exported(as_read(tab), tab), {QString(), QDir(dir).filePath(name), QStringLiteral("Excel (*.xlsx)"),
                                  QStringLiteral("xlsx"), QStringLiteral("导出数据成功!")});
    if (e.path.isEmpty()) {
        dialogs().message(QStringLiteral("选定了“取消”"));
        return;
    }
    st.export_path = e.path;
    if (e.written && st.settings)
        st.settings->set_export_path(QFileInfo(e.path).path() + QLatin1Char('/'));
}

Workbook RecordBrowserWindow::paper(int tab) const
{
    const Workbook& read = as_read(tab);
    switch (tab) {
    case 0: return steady_paper(read);
    case 1: {
        TransientPaper in;
        in.page = {app().report_title, shown_.value_or(QString()), platform::read_logo(app().home)};
        in.print_twin = &session_.books.print_book;
        // The curves are drawn from the record's data book, as a load into
        // the main window draws them; without it the record's pictures print.
        Workbook data;
        QString error;
        const auto& place = session_.lifecycle.hooks.place_print_curve;
        if (place && shown_ && browser_.read_data(*shown_, &data, &error))
            in.draw_curve = [place, data = std::move(data)](Workbook& book, int s) {
                place(book, transient_curve(data, s));
            };
        return transient_paper(read, in);
    }
    default: return read;
    }
}

void RecordBrowserWindow::print_book()
{
    const int tab = TabStrip1->currentIndex();
    const Workbook book = paper(tab);
    auto printer = wb::make_printer(app().print_pdf_dir);
    if (tab != 1) {
        wb::print_sheets_with_dialog(dialogs(), book, *printer, wb::PrintWhich::Flagged);
        return;
    }
    // The transient book: the chosen curve sheets with the print dialog, then
    // the chosen harmonics sheets in portrait without it. Printed from
    // copies, so the book keeps its own flags and setup.
    Workbook curves = book, harmonics = book;
    bool any_curve = false, any_harmonic = false;
    for (int s = 1; s <= book.sheet_count(); ++s) {
        const bool on = book.print_flag(s);
        curves.set_print_flag(s, on && s <= 6);
        harmonics.set_print_flag(s, on && s > 6 && s <= 8);
        (s <= 6 ? any_curve : any_harmonic) |= on && s <= 8;
    }
    if (any_curve)
        wb::print_sheets_with_dialog(dialogs(), curves, *printer, wb::PrintWhich::Flagged);
    if (any_harmonic) {
        for (int s = 7; s <= std::min(8, harmonics.sheet_count()); ++s) {
            wb::PageSetup p = harmonics.page_setup(s);
            p.landscape = false;
            harmonics.set_page_setup(s, p);
        }
        auto second = wb::make_printer(app().print_pdf_dir);
        wb::print_sheets_direct(dialogs(), harmonics, *second, wb::PrintWhich::Flagged);
    }
}

void RecordBrowserWindow::mnuprn_Click()
{
    auto printer = wb::make_printer(app().print_pdf_dir);
    const int tab = TabStrip1->currentIndex();
    wb::print_sheets_with_dialog(dialogs(), paper(tab), *printer, wb::PrintWhich::All);
}

}  // namespace records
