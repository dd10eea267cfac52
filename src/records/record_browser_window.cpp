#include "records/record_browser_window.h"

#include "platform/app_state.h"
#include "records/browser_outputs.h"
#include "shell/book_fit.h"
#include "workbook/sheet_view.h"
#include "records/record_session.h"
#include "records/record_tree.h"
#include "widgets/balloon_tip.h"

#include <QAction>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabBar>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace records {

namespace {

const char* const kTabs[3] = {"稳态数据", "瞬态数据", "性能报告"};

// Twips as the window is designed, at 15 to the pixel.
constexpr int px(int twips) { return twips / 15; }

// The previews whose columns fill their view, the columns the main window's
// panes size: the steady-state book's columns 1-5 of its eleven load steps,
// and the transient book's columns 2-8 of its eight curve sheets (under the
// curve's picture; column 1 holds the row labels).
struct Fitted {
    int sheets, first_col, last_col;
};
constexpr Fitted kFitted[2] = {{11, 1, 5}, {8, 2, 8}};

// The widths a fit of sheet s scales: the steady-state book's as the record
// has them; the transient book's all at the width the preview gives column 2
// (the curve's picture spans them alike, and column 8, which holds no result,
// the preview leaves at the record's width).
std::vector<int> fitted_base(const Workbook& book, int b, int s)
{
    std::vector<int> w;
    for (int c = kFitted[b].first_col; c <= kFitted[b].last_col; ++c)
        w.push_back(book.col_width(s, b == 0 ? c : 2));
    return w;
}

// A view narrower than the columns need scrolls rather than squeezing them
// below this share of their width.
constexpr double kLeast = 0.8;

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

    auto* title = new QWidget(this);
    title->setObjectName(QStringLiteral("title"));
    build_title(title);
    left->addWidget(title);

    SSTree1 = new QTreeWidget(this);
    SSTree1->setObjectName(QStringLiteral("SSTree1"));
    SSTree1->setHeaderHidden(true);
    SSTree1->setSelectionMode(QAbstractItemView::SingleSelection);
    SSTree1->setFixedWidth(200);
    SSTree1->viewport()->installEventFilter(this);
    tree_ = new RecordTree(SSTree1, [this](const DateRow& day) {
        std::vector<QString> serials;
        QString error;
        browser_.read_day(day, &serials, &error);  // an unreadable day shows no records
        return serials;
    });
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
        // A view's cells get their room (the window maximised, a tab shown
        // for the first time) after the record was read.
        if (i < 2)
            if (QWidget* canvas = v->findChild<QWidget*>(QStringLiteral("sheet_canvas")))
                canvas->installEventFilter(this);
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
    connect(mnu, &QMenu::aboutToHide, this, &RecordBrowserWindow::menu_closing);
}

// The title is drawn twice: a white copy 60 twips to the right behind
// the coloured one, whose four trailing blanks carry its underline on.
void RecordBrowserWindow::build_title(QWidget* area)
{
    QFont f(QStringLiteral("宋体"));
    f.setPointSizeF(21.75);
    f.setBold(true);
    f.setItalic(true);
    f.setUnderline(true);
    const char* texts[2] = {"数据查询    ", "数据查询"};
    const char* colours[2] = {"rgb(192, 64, 0)", "white"};
    const int left[2] = {0, 60};
    area->setFixedSize(px(3195 + 60), px(30 + 435));
    for (int i = 1; i >= 0; --i) {  // the white copy first, so it lies behind
        auto* l = new QLabel(QString::fromUtf8(texts[i]), area);
        l->setObjectName(QStringLiteral("Label1_%1").arg(i));
        l->setFont(f);
        l->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(QLatin1String(colours[i])));
        l->setGeometry(px(left[i]), px(30), px(3195), px(435));
        Label1[std::size_t(i)] = l;
    }
}

QTreeWidgetItem* RecordBrowserWindow::node(const QString& key)
{
    DateRow date;
    if (is_record_key(key))
        return browser_.find(serial_of(key), &date) ? tree_->record_node(date) : nullptr;
    for (QTreeWidgetItemIterator it(SSTree1); *it; ++it)
        if (RecordTree::key_of(*it) == key)
            return *it;
    return nullptr;
}

QString RecordBrowserWindow::selected_key() const { return RecordTree::key_of(SSTree1->currentItem()); }

void RecordBrowserWindow::fill_tree()
{
    std::vector<DateRow> days;
    QString error;
    // What is highlighted is the record of the commands: with no record
    // shown there is none.
    session_.browser_key.clear();
    if (!browser_.read_days(&days, &error) || days.empty())
        return;
    tree_->fill(std::move(days));
    QTreeWidgetItem* newest = tree_->first_record();
    if (!newest)
        return;
    const QString key = RecordTree::key_of(newest);
    // A newest record that cannot be shown leaves the books empty, and
    // nothing chosen.
    if (!preview_load(serial_of(key), 8, &error))
        return;
    SSTree1->setCurrentItem(newest);
    session_.browser_key = key;
}

bool RecordBrowserWindow::preview_load(const QString& serial, int sheets, QString* error,
                                       bool* not_a_file)
{
    if (!browser_.preview_load(serial, sheets, books, error, not_a_file))
        return false;
    shown_ = serial;
    Text1->setText(serial);
    as_read_ = {books[0], books[1]};
    for (int b = 0; b < 2; ++b) {
        const Workbook& book = books[std::size_t(b)];
        auto& read = read_widths_[std::size_t(b)];
        read.clear();
        for (int s = 1; s <= std::min(kFitted[b].sheets, book.sheet_count()); ++s)
            read.push_back(fitted_base(book, b, s));
        fit_preview(b);
    }
    return true;
}

void RecordBrowserWindow::fit_preview(int b)
{
    Workbook& book = books[std::size_t(b)];
    const auto& read = read_widths_[std::size_t(b)];
    for (int s = 1; s <= int(read.size()); ++s)
        book_fit::fit_columns(F1Book1[std::size_t(b)], book, s, s, kFitted[b].first_col,
                              read[std::size_t(s - 1)], kLeast);
    // A curve anchored over the widened columns would be drawn wide and
    // flat: it takes its own shape inside them.
    if (b == 1)
        keep_picture_proportions(book, as_read_[1]);
}

bool RecordBrowserWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Resize)
        for (int b = 0; b < 2; ++b)
            if (watched->parent() == F1Book1[std::size_t(b)])
                fit_preview(b);
    if (watched == SSTree1->viewport() && event->type() == QEvent::MouseButtonPress) {
        auto* me = static_cast<QMouseEvent*>(event);
        const QPoint pos = me->position().toPoint();
        const Qt::MouseButton b = me->button();
        // After the tree's own handling, so the press cannot undo the choice.
        QTimer::singleShot(0, this, [this, b, pos] { tree_pressed(b, pos); });
    } else if (watched == SmartButton1[0] && event->type() == QEvent::Enter) {
        NiceToolTip1->ShowToolTip(SmartButton1[0], QStringLiteral("提示："),
                                  QStringLiteral("将此记录的数据恢复到主界面，重现试验时的状态！"));
    } else if (watched == Text1 && event->type() == QEvent::FocusIn) {
        QTimer::singleShot(0, Text1, &QLineEdit::selectAll);
    }
    return QWidget::eventFilter(watched, event);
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

}  // namespace records
