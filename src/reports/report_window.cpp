#include "reports/report_window.h"

#include "link/data_lock.h"
#include "jobs/vouched_reads.h"
#include "platform/dialogs.h"
#include "platform/home.h"
#include "platform/logo.h"
#include "workbook/xlsx_export.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <cstring>

namespace reports {
namespace {

// Where the logo lies on a report sheet: columns B to D of rows 1 and 2.
constexpr wb::Anchor logo_anchor{1.0, 0.0, 4.0, 2.0};

// The same picture, whatever format and colour space each came in: the
// logo read from the home folder and its copy read back from a sheet file.
bool same_pixels(const QImage& a, const QImage& b)
{
    if (a.size() != b.size())
        return false;
    const QImage x = a.convertToFormat(QImage::Format_ARGB32);
    const QImage y = b.convertToFormat(QImage::Format_ARGB32);
    const auto row_bytes = std::size_t(x.width()) * 4;
    for (int r = 0; r < x.height(); ++r)
        if (std::memcmp(x.constScanLine(r), y.constScanLine(r), row_bytes) != 0)
            return false;
    return true;
}

QPushButton* button(QWidget* parent, const char* name, const QString& caption)
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QString::fromLatin1(name));
    return b;
}

}  // namespace

ReportSheetWindow::ReportSheetWindow(const QString& name, ReportHost host, QWidget* parent)
    : QWidget(parent, Qt::Window), host_(std::move(host)),
      ep_(meter::LinkEndpoint::for_window(name))
{
    setObjectName(name);
    setWindowTitle(QStringLiteral("测试报告"));
    auto* top = new QVBoxLayout(this);
    bar_ = new QHBoxLayout;
    top->addLayout(bar_);
    auto* title = new QLabel(QStringLiteral("测试报告"), this);
    title->setObjectName(QStringLiteral("Label1_0"));
    bar_->addWidget(title);
    Picture4 = new QLabel(this);
    Picture4->setObjectName(QStringLiteral("Picture4"));
    Picture4->hide();

    Frame1_0 = new QFrame(this);
    Frame1_0->setObjectName(QStringLiteral("Frame1_0"));
    bar_->addWidget(Frame1_0);
    Frame1_1 = new QFrame(this);
    Frame1_1->setObjectName(QStringLiteral("Frame1_1"));
    auto* fl = new QHBoxLayout(Frame1_1);
    Combo1 = new QComboBox(Frame1_1);
    Combo1->setObjectName(QStringLiteral("Combo1"));
    for (int i = 1; i <= 12; ++i)
        Combo1->addItem(QString::number(i));
    xpcmdbutton4 = button(Frame1_1, "xpcmdbutton4", QStringLiteral("召测数据"));
    fl->addWidget(Combo1);
    fl->addWidget(xpcmdbutton4);
    bar_->addWidget(Frame1_1);
    bar_->addStretch();
    xpcmdbutton1 = button(this, "xpcmdbutton1", QStringLiteral("打  印"));
    xpcmdbutton3 = button(this, "xpcmdbutton3", QStringLiteral("另存为(EXCEL)"));
    xpcmdbutton9 = button(this, "xpcmdbutton9", QStringLiteral("保存模板"));
    for (QPushButton* b : {xpcmdbutton1, xpcmdbutton3, xpcmdbutton9})
        bar_->addWidget(b);

    F1Book1 = new SheetView(this);
    F1Book1->setObjectName(QStringLiteral("F1Book1"));
    F1Book1->set_workbook(&book_);
    F1Book1->set_show_tabs(false);
    top->addWidget(F1Book1, 1);

    connect(xpcmdbutton3, &QPushButton::clicked, this, &ReportSheetWindow::xpcmdbutton3_Click);
    connect(xpcmdbutton4, &QPushButton::clicked, this, &ReportSheetWindow::xpcmdbutton4_Click);
    connect(xpcmdbutton9, &QPushButton::clicked, this, &ReportSheetWindow::xpcmdbutton9_Click);

    // Load step: A4 landscape pages, the ruled print format, the logo.
    page_setup_ = book_.page_setup();
    page_setup_.paper = wb::PaperA4;
    page_setup_.landscape = true;
    book_.set_page_setup(page_setup_);
    cell_format0_.borders(wb::Border::Thin);
    logo_ = platform::read_logo(app().home);
    logo_loaded = !logo_.isNull();
    if (logo_loaded)
        Picture4->setPixmap(QPixmap::fromImage(logo_));
    Frame1_0->hide();
    Frame1_1->hide();
    resize(1000, 700);
}

bool ReportSheetWindow::event(QEvent* e)
{
    if (e->type() == QEvent::WindowActivate)
        Form_Activate();
    else if (e->type() == QEvent::WindowDeactivate && !asking())
        Form_Deactivate();
    return QWidget::event(e);
}

bool ReportSheetWindow::asking() const
{
    // The window being deactivated for is already the active one.
    const QWidget* now = QApplication::activeWindow();
    for (const QWidget* w = now ? now->parentWidget() : nullptr; w; w = w->parentWidget())
        if (w == this)
            return true;
    return false;
}

void ReportSheetWindow::closeEvent(QCloseEvent* e)
{
    if (job_.refuse_close(e))
        return;
    Form_Unload();
    QWidget::closeEvent(e);
}

void ReportSheetWindow::set_choice(int kind, bool single_phase)
{
    kind_ = kind;
    single_phase_ = single_phase;
}

void ReportSheetWindow::Form_Activate()
{
    if (reloading_ || (kind_ == last_kind && single_phase_ == last_phase))
        return;
    reloading_ = true;
    struct Done {
        bool& f;
        ~Done() { f = false; }
    } done{reloading_};
    app().three_phase = !single_phase_;
    Frame1_0->hide();
    Frame1_1->hide();
    reload();
    last_kind = kind_;
    last_phase = single_phase_;
    place_logo();
}

void ReportSheetWindow::Form_Deactivate()
{
    if (logo_object > 0)
        book_.delete_object(logo_sheet, logo_object);
    logo_object = 0;
}

bool ReportSheetWindow::read_book(const QString& name)
{
    QString error;
    if (book_.load(QDir(app().home).filePath(name), &error)) {
        logo_object = 0;  // the old book's pictures are gone
        drop_own_logos(book_);
        return true;
    }
    dialogs().message(error);  // names the file and says why
    return false;
}

void ReportSheetWindow::write_header(const HeaderCells& cells)
{
    for (const HeaderCell& c : cells)
        book_.set_text(c.row, c.col, c.text);
}

void ReportSheetWindow::place_logo()
{
    if (logo_loaded && logo_object == 0) {
        logo_sheet = book_.active_sheet();
        logo_object = book_.add_picture(logo_sheet, logo_, logo_anchor);
    }
}

void ReportSheetWindow::drop_own_logos(Workbook& book) const
{
    // A file saved with the logo on its sheet (a recovery file or template
    // of an earlier version) would show it twice once the reload places it.
    if (!logo_loaded)
        return;
    for (int s = 1; s <= book.sheet_count(); ++s) {
        std::vector<int> own;
        for (const wb::Picture& p : book.pictures(s))
            if (p.anchor == logo_anchor && same_pixels(p.image, logo_))
                own.push_back(p.id);
        for (int id : own)
            book.delete_object(s, id);
    }
}

Workbook ReportSheetWindow::kept_book() const
{
    Workbook copy = book_;
    if (logo_object > 0)
        copy.delete_object(logo_sheet, logo_object);
    return copy;
}

void ReportSheetWindow::reload_factory()
{
    read_book(activation_template(kind_factory, !single_phase_));
    write_header(factory_header(host_.gen_param, app().report_title, QDateTime::currentDateTime()));
    Combo1->setCurrentIndex(0);
    Frame1_1->show();
}

void ReportSheetWindow::now_shows(int kind)
{
    kind_ = kind;
    last_kind = kind;
    last_phase = single_phase_;
    Frame1_0->hide();
    Frame1_1->hide();
    place_logo();
}

void ReportSheetWindow::write_row(int s, int row, const RowTexts& cells, bool entries)
{
    for (const CellText& c : cells) {
        if (entries && c.col != 1)
            book_.set_entry(s, row, c.col, c.text);
        else
            book_.set_text(s, row, c.col, c.text);
    }
}

bool ReportSheetWindow::station(std::uint8_t* out)
{
    try {
        *out = meter::station_byte(host_.station_text());
        return true;
    } catch (const meter::LinkError& e) {
        meter::JobHandle::tell_at_end(e.text());  // the job asking ends first
        return false;
    }
}

bool ReportSheetWindow::capture_read(int count, int need, std::vector<float>* out)
{
    // A second click while the meter answers the first, or a click while
    // another job runs, is refused.
    if (!job_.take(task_title))
        return false;
    struct End {
        meter::JobHandle& job;
        ~End() { job.end(); }
    } end{job_};
    ep_.task_title = task_title;
    try {
        std::uint8_t st = 0;
        if (!station(&st))
            return false;
        // Released on every way out; a failure's box comes after that,
        // once the job has ended.
        meter::DataLock lock(ep_);
        if (!lock.taken()) {
            meter::JobHandle::tell_at_end(QStringLiteral("锁定数据失败，请重试！"));
            return false;
        }
        // The read frees the meter's lock, so it is not run again: a reply
        // the link cannot vouch for fails the capture, as a failed read.
        const meter::RunMark mark = ep_.link().mark();
        const meter::ReadResult r = ep_.TX(st, meter::blocks::steady_block_a.reg, meter::blocks::steady_block_a.tp, std::uint8_t(count));
        if (!r.refused)
            lock.released_by_read();
        if (!r.ok || r.size() < need || !meter::reads_vouched(ep_, mark)) {
            meter::JobHandle::tell_at_end(QStringLiteral("召测失败，请重试！"));
            return false;
        }
        out->assign(r.values.begin(), r.values.end());
        return true;
    } catch (const meter::LinkError& e) {
        meter::JobHandle::tell_at_end(e.text());
        return false;
    }
}

void ReportSheetWindow::xpcmdbutton3_Click()
{
    // The whole workbook: both sheets of the accuracy book, whichever is shown.
    export_book(book_, export_name(), host_.gen_param(1));
}

void ReportSheetWindow::xpcmdbutton4_Click()
{
    // The load steps are rows of the factory record: another report shown
    // in their place takes none of them.
    if (last_kind != kind_factory)
        return;
    task_title = QStringLiteral("召测稳态数据:");
    const int s = book_.active_sheet();
    std::vector<float> r;
    if (!capture_read(meter::blocks::steady_block_a.size, capture_values, &r))
        return;
    reply = r;
    write_row(s, Combo1->currentIndex() + first_log_row, load_step_row(reply, QTime::currentTime()));
    if (Combo1->currentIndex() < 11)
        Combo1->setCurrentIndex(Combo1->currentIndex() + 1);
}

void ReportSheetWindow::xpcmdbutton9_Click()
{
    if (!confirm_template_save(book_))
        return;
    const QString name = template_name();
    if (name.isEmpty())
        return;
    QString error;
    if (!kept_book().save(QDir(app().home).filePath(name), &error))
        dialogs().message(QStringLiteral("模板保存失败：%1").arg(error));
}

QString proposed_export(const QString& stem, const QString& serial)
{
    if (!serial.isEmpty() && !home::is_safe_name(serial)) {
        dialogs().message(QStringLiteral("产品编号“%1”不能用作文件名。").arg(serial));
        return {};
    }
    QString dir = app().export_path;
    const QFileInfo fi(dir);
    if (!dir.isEmpty() && !fi.isDir())
        dir = fi.absolutePath();  // the last export's file: its folder
    return QDir(dir.isEmpty() ? QDir::homePath() : dir).filePath(stem + serial + ".xlsx");
}

bool confirm_template_save(Workbook& book)
{
    if (app().user_level < 1) {
        dialogs().message(QStringLiteral("此功能需要管理员权限"));
        return false;
    }
    book.set_selection(book.active_sheet(), {1, 1, 1, 1});
    return dialogs().message(QStringLiteral("更改模板后不可恢复，确认吗？"), Buttons::OkCancel,
                             Icon::None, QStringLiteral("提示"), Answer::Cancel)
           == Answer::Ok;
}

void export_book(const Workbook& book, const QString& stem, const QString& serial, const QString& done)
{
    const QString proposed = proposed_export(stem, serial);
    if (proposed.isEmpty())
        return;
    // Cancelled: nothing written, no message.
    const wb::Exported e = wb::export_book_dialog(
        book, {QStringLiteral("另存为"), proposed, QStringLiteral("Excel 工作簿 (*.xlsx)"), QStringLiteral("xlsx"), done});
    if (e.written)
        app().export_path = e.path;
}

}  // namespace reports
