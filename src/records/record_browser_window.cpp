#include "records/record_browser_window.h"

#include "jobs/job_handle.h"
#include "platform/app_state.h"
#include "platform/dialogs.h"
#include "platform/settings_store.h"
#include "workbook/sheet_print.h"
#include "workbook/sheet_view.h"
#include "workbook/xlsx_export.h"
#include "records/record_session.h"
#include "widgets/balloon_tip.h"

#include <QAction>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPrinter>
#include <QPushButton>
#include <QStackedWidget>
#include <QStyle>
#include <QTabBar>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace records {

namespace {

constexpr int kKeyRole = Qt::UserRole;
const char* const kTabs[3] = {"稳态数据", "瞬态数据", "性能报告"};

// The tree's pictures: closed and open folders for the date groups, a
// document for a record.
QIcon node_icon(const QStyle* st, int picture)
{
    QIcon icon;
    if (picture >= 13) {
        icon = st->standardIcon(QStyle::SP_FileIcon);
    } else {
        icon.addPixmap(st->standardIcon(QStyle::SP_DirClosedIcon).pixmap(16), QIcon::Normal);
        icon.addPixmap(st->standardIcon(QStyle::SP_DirOpenIcon).pixmap(16), QIcon::Selected);
    }
    return icon;
}

}  // namespace

RecordBrowserWindow::RecordBrowserWindow(RecordSession& session, Database& db)
    : QWidget(nullptr), session_(session), browser_(db, session.home)
{
    setObjectName(QStringLiteral("frm_rpt"));
    setWindowTitle(QStringLiteral("数据查询"));
    setAttribute(Qt::WA_DeleteOnClose);
    resize(792, 566);  // 11880 x 8490 twips when restored
    build();
    for (Workbook& b : books)
        b.set_active_sheet(1);
    fill_tree();
    // Only an administrator deletes records; the command checks again.
    mnudel->setEnabled(app().user_level != 0);
}

void RecordBrowserWindow::build()
{
    auto* outer = new QHBoxLayout(this);
    auto* left = new QVBoxLayout;
    outer->addLayout(left);

    auto* title = new QLabel(QStringLiteral("数据查询"), this);
    title->setObjectName(QStringLiteral("Label1_1"));
    QFont f(QStringLiteral("宋体"), 21);
    f.setBold(true);
    f.setItalic(true);
    f.setUnderline(true);
    title->setFont(f);
    title->setStyleSheet(QStringLiteral("color: rgb(192, 64, 0);"));
    left->addWidget(title);

    SSTree1 = new QTreeWidget(this);
    SSTree1->setObjectName(QStringLiteral("SSTree1"));
    SSTree1->setHeaderHidden(true);
    SSTree1->setSelectionMode(QAbstractItemView::SingleSelection);
    SSTree1->setFixedWidth(200);
    SSTree1->viewport()->installEventFilter(this);
    left->addWidget(SSTree1, 1);

    auto* frame = new QWidget(this);
    frame->setObjectName(QStringLiteral("Frame1_1"));
    frame->setFixedWidth(200);
    auto* fl = new QVBoxLayout(frame);
    fl->setContentsMargins(0, 0, 0, 0);
    auto* row = new QHBoxLayout;
    Text1 = new QLineEdit(QStringLiteral("产品编号"), frame);
    Text1->setObjectName(QStringLiteral("Text1"));
    Text1->installEventFilter(this);
    row->addWidget(Text1);
    const char* captions[5] = {"详细", "导出稳态数据", "打  印", "返  回", "搜索"};
    for (int i = 0; i < 5; ++i) {
        SmartButton1[std::size_t(i)] = new QPushButton(QString::fromUtf8(captions[i]), frame);
        SmartButton1[std::size_t(i)]->setObjectName(QStringLiteral("SmartButton1_%1").arg(i));
        connect(SmartButton1[std::size_t(i)], &QPushButton::clicked, this,
                [this, i] { SmartButton1_Click(i); });
    }
    row->addWidget(SmartButton1[4]);
    fl->addLayout(row);
    fl->addWidget(SmartButton1[0], 0, Qt::AlignRight);
    // The balloon tip of "详细", armed each time the pointer comes onto it.
    NiceToolTip1 = new BalloonTip(this);
    NiceToolTip1->setObjectName(QStringLiteral("NiceToolTip1"));
    NiceToolTip1->looks.style = 1;
    NiceToolTip1->DelayTime = 40;
    SmartButton1[0]->installEventFilter(this);
    for (int i : {1, 2, 3})
        fl->addWidget(SmartButton1[std::size_t(i)]);
    fl->addStretch();
    left->addWidget(frame);

    auto* right = new QVBoxLayout;
    outer->addLayout(right, 1);
    TabStrip1 = new QTabBar(this);
    TabStrip1->setObjectName(QStringLiteral("TabStrip1"));
    for (const char* t : kTabs)
        TabStrip1->addTab(QString::fromUtf8(t));
    right->addWidget(TabStrip1);
    stack_ = new QStackedWidget(this);
    for (int i = 0; i < 3; ++i) {
        auto* v = new SheetView(stack_);
        v->setObjectName(QStringLiteral("F1Book1_%1").arg(i));
        v->set_workbook(&books[std::size_t(i)]);
        connect(v, &SheetView::pointer_moved, this, [v](int, int, QPoint pos) {
            if (pos.y() < 15)  // the sheet tabs' strip at the top
                v->setFocus();
        });
        F1Book1[std::size_t(i)] = v;
        stack_->addWidget(v);
    }
    right->addWidget(stack_, 1);
    connect(TabStrip1, &QTabBar::currentChanged, this, &RecordBrowserWindow::TabStrip1_Click);

    mnu = new QMenu(QStringLiteral("编辑"), this);
    mnu->setObjectName(QStringLiteral("mnu"));
    auto item = [this](const char* name, const char* caption) {
        QAction* a = mnu->addAction(QString::fromUtf8(caption));
        a->setObjectName(QLatin1String(name));
        return a;
    };
    mnusave = item("mnusave", "保存");
    mnusave->setVisible(false);
    mnudel = item("mnudel", "删除");
    mnuexport = item("mnuexport", "导出稳态数据");
    mnuprn = item("mnuprn", "打印 (全部稳态数据)");
    mnu->addSeparator()->setObjectName(QStringLiteral("l1"));
    mnuxx = item("mnuxx", "详细-在主界面中查看此记录");
    connect(mnusave, &QAction::triggered, this, [this] { SmartButton1_Click(0); });
    connect(mnudel, &QAction::triggered, this, &RecordBrowserWindow::mnudel_Click);
    connect(mnuexport, &QAction::triggered, this, [this] { SmartButton1_Click(1); });
    connect(mnuprn, &QAction::triggered, this, &RecordBrowserWindow::mnuprn_Click);
    connect(mnuxx, &QAction::triggered, this, &RecordBrowserWindow::mnuxx_Click);
}

QTreeWidgetItem* RecordBrowserWindow::node(const QString& key) const
{
    for (QTreeWidgetItemIterator it(SSTree1); *it; ++it)
        if ((*it)->data(0, kKeyRole).toString() == key)
            return *it;
    return nullptr;
}

QString RecordBrowserWindow::selected_key() const
{
    QTreeWidgetItem* it = SSTree1->currentItem();
    return it ? it->data(0, kKeyRole).toString() : QString();
}

void RecordBrowserWindow::fill_tree()
{
    std::vector<DateRow> rows;
    QString error;
    if (!browser_.read_rows(&rows, &error) || rows.empty())
        return;
    SSTree1->clear();
    QTreeWidgetItem* first_record = nullptr;
    QHash<QString, QTreeWidgetItem*> by_key;
    for (const TreeNode& n : build_tree(rows)) {
        QTreeWidgetItem* parent = n.parent.isEmpty() ? nullptr : by_key.value(n.parent);
        auto* it = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(SSTree1);
        it->setText(0, n.text);
        it->setData(0, kKeyRole, n.key);
        it->setIcon(0, node_icon(style(), n.picture));
        by_key.insert(n.key, it);
        if (!first_record && is_record_key(n.key))
            first_record = it;
    }
    if (!first_record)
        return;
    SSTree1->setCurrentItem(first_record);
    Text1->setText(serial_of(first_record->data(0, kKeyRole).toString()));
    preview_load(8, &error);
}

bool RecordBrowserWindow::preview_load(int sheets, QString* error)
{
    const bool ok = browser_.preview_load(Text1->text(), sheets, books, error);
    for (SheetView* v : F1Book1)
        v->refresh();
    return ok;
}

bool RecordBrowserWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == SSTree1->viewport() && event->type() == QEvent::MouseButtonPress) {
        auto* me = static_cast<QMouseEvent*>(event);
        const QPoint pos = me->position().toPoint();
        const Qt::MouseButton b = me->button();
        // After the tree's own handling, so the press cannot undo the choice.
        QTimer::singleShot(0, this, [this, b, pos] { SSTree1_MouseButton(b, pos); });
    } else if (watched == SmartButton1[0] && event->type() == QEvent::Enter) {
        NiceToolTip1->ShowToolTip(SmartButton1[0], QStringLiteral("提示："),
                                  QStringLiteral("将此记录的数据恢复到主界面，重现试验时的状态！"));
    } else if (watched == Text1 && event->type() == QEvent::FocusIn) {
        QTimer::singleShot(0, Text1, &QLineEdit::selectAll);
    }
    return QWidget::eventFilter(watched, event);
}

void RecordBrowserWindow::SSTree1_MouseButton(Qt::MouseButton button, const QPoint& pos)
{
    const bool right = button == Qt::RightButton;
    if (QTreeWidgetItem* hit = SSTree1->itemAt(pos))
        SSTree1->setCurrentItem(hit);
    const QString key = selected_key();
    if (key.isEmpty()) {
        dialogs().message(QStringLiteral("未找到数据记录!"));
        if (right)
            mnu->popup(SSTree1->viewport()->mapToGlobal(pos));
        return;
    }
    if (!is_record_key(key))
        return;
    if (key != session_.browser_key) {
        Text1->setText(serial_of(key));
        QString error;
        if (!preview_load(6, &error) && !right) {
            dialogs().message(QStringLiteral("未找到数据记录!"));
            return;
        }
        session_.browser_key = key;
    }
    if (right)
        mnu->popup(SSTree1->viewport()->mapToGlobal(pos));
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
    // the one that goes, and only once its row is gone.
    const QString key = session_.browser_key;
    if (serial_of(key).isEmpty()) {
        dialogs().message(QStringLiteral("没有选择记录！"));
        return;
    }
    if (browser_.delete_record(serial_of(key)) != RecordBrowser::Deleted::Done)
        return;
    delete node(key);
}

void RecordBrowserWindow::search()
{
    QTreeWidgetItem* found = node(QStringLiteral("wp") + Text1->text());
    if (!found) {
        dialogs().message(QStringLiteral("未搜到所选纪录！"));
        return;
    }
    SSTree1->setCurrentItem(found);
    QString error;
    if (!preview_load(8, &error))
        dialogs().message(error);
}

void RecordBrowserWindow::TabStrip1_Click(int index)
{
    if (index < 0 || index > 2)
        return;
    stack_->setCurrentIndex(index);
    const QString caption = TabStrip1->tabText(index);
    mnuprn->setText(QStringLiteral("打印 (全部") + caption + QStringLiteral(")"));
    SmartButton1[1]->setText(QStringLiteral("导出") + caption);
    mnuexport->setText(QStringLiteral("导出") + caption);
}

void RecordBrowserWindow::export_book()
{
    const int tab = TabStrip1->currentIndex();
    const QString name =
        TabStrip1->tabText(tab) + serial_of(session_.browser_key) + QStringLiteral(".xlsx");
    AppState& st = app();
    const QString dir = st.export_path.isEmpty() ? QDir::homePath()
                                                 : QFileInfo(st.export_path).path();
    QString path = dialogs().save_file(QString(), QDir(dir).filePath(name),
                                       QStringLiteral("Excel (*.xlsx)"));
    if (path.isEmpty())
        return;
    // ".xlsx" is the default suffix of a name typed without one.
    if (QFileInfo(path).suffix().isEmpty())
        path += QStringLiteral(".xlsx");
    st.export_path = path;
    QString error;
    if (!wb::export_xlsx(books[std::size_t(tab)], path, &error)) {
        dialogs().message(error);
        return;
    }
    dialogs().message(QStringLiteral("导出数据成功!"));
    if (st.settings)
        st.settings->set_export_path(QFileInfo(path).path() + QLatin1Char('/'));
}

namespace {

// The book of a tab as it prints: on the transient tab each curve sheet is
// one landscape page, as the main window prints it, whatever widths the
// pane gave its columns when the record was saved.
Workbook printable(const Workbook& book, int tab)
{
    Workbook out = book;
    if (tab != 1)
        return out;
    for (int s = 1; s <= std::min(6, out.sheet_count()); ++s) {
        wb::PageSetup p = out.page_setup(s);
        p.landscape = true;
        p.fit_to_page = true;
        p.center_h = true;
        out.set_page_setup(s, p);
    }
    return out;
}

}  // namespace

void RecordBrowserWindow::print_book()
{
    const int tab = TabStrip1->currentIndex();
    const Workbook book = printable(books[std::size_t(tab)], tab);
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
    wb::print_sheets_with_dialog(dialogs(), printable(books[std::size_t(tab)], tab), *printer,
                                 wb::PrintWhich::All);
}

}  // namespace records
