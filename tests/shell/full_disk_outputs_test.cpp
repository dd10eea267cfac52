// Every export and every print into a PDF file on a disk that takes no more
// bytes, through the program's own controls and the scripted file and print
// dialogs: each says, in the one wording of its kind, which file could not
// be written and why in Chinese (the library's text as the box's details),
// says nothing of a success, and leaves the folder as it was: no partial
// file, no hidden temporary, an earlier file of the name whole.
#include "app/entry.h"
#include "perfreport/performance_report_window.h"
#include "records/record_browser_window.h"
#include "reports/patrol_report_window.h"
#include "reports/report_kinds.h"
#include "shell/main_window.h"
#include "shell/started_main.h"
#include "support/fixtures.h"
#include "support/full_disk.h"
#include "support/small_disk.h"
#include "waveform/curve_chart.h"
#include "waveform/harmonics_window.h"
#include "waveform/modulation_window.h"
#include "waveform/waveform_quality_window.h"
#include "waveform/wave_recording_window.h"
#include "widgets/navigation_menu.h"

#include <QAction>
#include <QApplication>
#include <QChartView>
#include <QDirIterator>
#include <QFile>
#include <QLineEdit>
#include <QMap>
#include <QPushButton>
#include <QTimer>
#include <cctype>
#include <functional>
#include <gtest/gtest.h>

class FullDiskOutputs;

namespace {

struct Row {
    const char* name;
    // With room: brings the window to where the user exports or prints,
    // with the file dialog's answer queued.
    std::function<void(FullDiskOutputs&)> before;
    // The user's export or print, on the full disk.
    std::function<void(FullDiskOutputs&)> act;
    const char* box;      // the one box it shows ("%o" stands for the output folder)
    const char* details;  // of that box
};

const char* const kZipError = "Zip generic error ZIP_ERRNO while creating the xlsx file.";

}  // namespace

class FullDiskOutputs : public InstalledMainTest, public ::testing::WithParamInterface<Row> {
public:
    using InstalledMainTest::w;  // the rows drive it
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(InstalledMainTest::SetUp());
        w->text2(1)->setText("A123");
        use_folder(temp_path("out"));
        dialogs_.clear();
    }
    // Where the exports and prints go.
    void use_folder(const QString& folder)
    {
        out = folder;
        QDir().mkpath(out);
        app().export_path = out + "/";
        app().print_pdf_dir = out;
    }

    // Every file of the output folder, hidden ones too, and its bytes.
    QMap<QString, QByteArray> files() const
    {
        QMap<QString, QByteArray> all;
        QDirIterator it(out, QDir::Files | QDir::Hidden | QDir::System);
        while (it.hasNext()) {
            QFile f(it.next());
            all.insert(it.fileName(), f.open(QIODevice::ReadOnly) ? f.readAll() : "?");
        }
        return all;
    }
    // The answer of the next save dialog: a file of the output folder.
    void save_as(const QString& name) { dialogs_.push(QDir(out).filePath(name)); }
    void item(const char* group, const char* key) { w->menu_left()->SetClickButton(group, key); }
    template <class W>
    W* window(const char* name)
    {
        return w->findChild<W*>(name);
    }
    QPushButton* button(const char* window_name, const char* button_name)
    {
        QWidget* win = w->findChild<QWidget*>(window_name);
        return win ? win->findChild<QPushButton*>(button_name) : nullptr;
    }
    // Acts in the modal dialog that comes up next, then closes it.
    template <class Dialog>
    void in_next_dialog(const std::function<void(Dialog&)>& act)
    {
        QTimer::singleShot(0, [act] {
            auto* d = qobject_cast<Dialog*>(QApplication::activeModalWidget());
            ASSERT_NE(d, nullptr);
            act(*d);
            d->reject();
        });
    }
    ScriptedDialogs& boxes() { return dialogs_; }

    QString out;
};

TEST_P(FullDiskOutputs, SayWhyAndLeaveTheFolderAsItWas)
{
    const Row& row = GetParam();
    // An earlier export of the same name stays whole.
    QFile earlier(QDir(out).filePath("earlier.xlsx"));
    ASSERT_TRUE(earlier.open(QIODevice::WriteOnly));
    earlier.write("an earlier export");
    earlier.close();
    row.before(*this);
    const QMap<QString, QByteArray> before = files();
    {
        FullDisk full;
        row.act(*this);
    }
    EXPECT_EQ(dialogs_.pending(), 0u) << "every scripted answer was asked for";
    std::vector<std::string> got;
    for (const QString& m : dialogs_.messages())
        got.push_back(m.toStdString());
    EXPECT_EQ(got, std::vector<std::string>{QString::fromUtf8(row.box).replace("%o", out).toStdString()});
    if (!dialogs_.shown().empty())
        EXPECT_EQ(dialogs_.shown().back().details.toStdString(), std::string(row.details));
    const QMap<QString, QByteArray> after = files();
    EXPECT_EQ(after.keys(), before.keys());
    EXPECT_TRUE(after == before) << "a file of the folder changed";
}

// The same on a real file system that has filled up: the reason is the
// full disk.
TEST_P(FullDiskOutputs, OnARealFullDiskTheReasonIsTheFullDisk)
{
    GENTEST_ON_SMALL_DISK(256);
    use_folder(small_disk::folder());
    const Row& row = GetParam();
    row.before(*this);
    small_disk::fill(0);
    const QMap<QString, QByteArray> before = files();
    row.act(*this);
    std::vector<std::string> got;
    for (const QString& m : dialogs_.messages())
        got.push_back(m.toStdString());
    const QString box = QString::fromUtf8(row.box).replace("%o", out).replace("文件超出系统允许的大小", "磁盘空间不足");
    EXPECT_EQ(got, std::vector<std::string>{box.toStdString()});
    const QMap<QString, QByteArray> after = files();
    EXPECT_EQ(after.keys(), before.keys());
    EXPECT_TRUE(after == before) << "a file of the folder changed";
}

namespace {

const Row kRows[] = {
    {"the data export (导出数据)", [](FullDiskOutputs& t) { t.save_as("A123"); },
     [](FullDiskOutputs& t) { t.w->toolbar_button(8)->trigger(); },
     "导出数据失败！文件“A123.xlsx”：文件超出系统允许的大小。", kZipError},
    {"the data export over an earlier export", [](FullDiskOutputs& t) { t.save_as("earlier.xlsx"); },
     [](FullDiskOutputs& t) { t.w->toolbar_button(8)->trigger(); },
     "导出数据失败！文件“earlier.xlsx”：文件超出系统允许的大小。", kZipError},
    {"the alarm export (导出报警数据)", [](FullDiskOutputs& t) { t.save_as("报警数据A123.xlsx"); },
     [](FullDiskOutputs& t) { t.w->action("al_exp")->trigger(); },
     "导出数据失败！文件“报警数据A123.xlsx”：文件超出系统允许的大小。", kZipError},
    {"the record browser's export",
     [](FullDiskOutputs& t) {
         t.w->toolbar_button(6)->trigger();
         t.save_as("稳态数据.xlsx");
     },
     [](FullDiskOutputs& t) { t.button("frm_rpt", "SmartButton1_1")->click(); },
     "导出数据失败！文件“稳态数据.xlsx”：文件超出系统允许的大小。", kZipError},
    {"the harmonics export", [](FullDiskOutputs& t) { t.item("CheckDnb2", "wp_09"); },
     [](FullDiskOutputs& t) {
         t.in_next_dialog<waveform::HarmonicsWindow>([&t](waveform::HarmonicsWindow& xb) {
             t.save_as("谐波数据.xlsx");
             xb.Command3->click();
         });
         t.button("frm_chartbx", "Command1_2")->click();
     },
     "导出数据失败！文件“谐波数据.xlsx”：文件超出系统允许的大小。", kZipError},
    {"the wave recording's raw data",
     [](FullDiskOutputs& t) {
         t.item("CheckDnb2", "wp_10");
         t.button("frm_charttz", "Command3")->click();
         t.save_as("原是实验数据A123.xlsx");
     },
     [](FullDiskOutputs& t) { t.button("frm_chartlb", "Command6")->click(); },
     "导出数据失败！文件“原是实验数据A123.xlsx”：文件超出系统允许的大小。", kZipError},
    {"the wave recording's picture",
     [](FullDiskOutputs& t) {
         t.item("CheckDnb2", "wp_10");
         t.button("frm_charttz", "Command3")->click();
         t.save_as("曲线");
     },
     [](FullDiskOutputs& t) {
         t.window<waveform::WaveRecordingWindow>("frm_chartlb")->Pego1->view()->findChild<QAction*>("export_picture")->trigger();
     },
     "导出图片失败！文件“曲线.jpg”：文件超出系统允许的大小。", "File too large"},
    {"the continuous-run report's export",
     [](FullDiskOutputs& t) {
         t.w->action("ixjbg")->trigger();
         t.save_as("连续运行报告A123.xlsx");
     },
     [](FullDiskOutputs& t) {
         for (auto* r : t.w->findChildren<reports::PatrolReportWindow*>())
             if (r->last_kind == reports::kind_inspection)
                 r->xpcmdbutton3->click();
     },
     "导出数据失败！文件“连续运行报告A123.xlsx”：文件超出系统允许的大小。", kZipError},
    {"the performance report's export",
     [](FullDiskOutputs& t) {
         t.w->action("ixn")->trigger();
         t.save_as("性能报表A123.xlsx");
     },
     [](FullDiskOutputs& t) { t.button("frm_bgxn", "xpcmdbutton3")->click(); },
     "导出数据失败！文件“性能报表A123.xlsx”：文件超出系统允许的大小。", kZipError},
    {"the screen print (打印屏幕)", [](FullDiskOutputs& t) { t.boxes().push(true); },
     [](FullDiskOutputs& t) { t.w->findChild<QAction*>("ButtonMenu_1")->trigger(); },
     "打印失败：无法写入 %o/print-1.pdf：文件超出系统允许的大小", ""},
    {"the steady-state print (打印稳态数据)", [](FullDiskOutputs& t) { t.boxes().push(true); },
     [](FullDiskOutputs& t) { t.w->findChild<QAction*>("ButtonMenu_3")->trigger(); },
     "打印失败：无法写入 %o/print-1.pdf：文件超出系统允许的大小", ""},
    {"the performance report's print",
     [](FullDiskOutputs& t) {
         t.w->action("ixn")->trigger();
         t.boxes().push(true);
     },
     [](FullDiskOutputs& t) { t.button("frm_bgxn", "xpcmdbutton1")->click(); },
     "打印失败：无法写入 %o/print-1.pdf：文件超出系统允许的大小", ""},
    {"the waveform analysis print", [](FullDiskOutputs& t) { t.item("CheckDnb2", "wp_09"); },
     [](FullDiskOutputs& t) { t.button("frm_chartbx", "Command1_1")->click(); },
     "打印失败：无法写入 %o/print-1.pdf：文件超出系统允许的大小", ""},
    {"the wave recording's print",
     [](FullDiskOutputs& t) {
         t.item("CheckDnb2", "wp_10");
         t.button("frm_charttz", "Command3")->click();
     },
     [](FullDiskOutputs& t) { t.button("frm_chartlb", "Command5")->click(); },
     "打印失败：无法写入 %o/print-1.pdf：文件超出系统允许的大小", ""},
};

}  // namespace

INSTANTIATE_TEST_SUITE_P(EveryOutput, FullDiskOutputs, ::testing::ValuesIn(kRows),
                         [](const ::testing::TestParamInfo<Row>& info) {
                             std::string n;
                             for (const char* c = info.param.name; *c; ++c)
                                 if (std::isalnum(static_cast<unsigned char>(*c)))
                                     n += *c;
                             return n;
                         });
