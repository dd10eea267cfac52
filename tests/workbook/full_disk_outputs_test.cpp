// Prints into PDF files and Excel exports on a disk that takes no more
// bytes: each fails with the file and the reason in Chinese, leaves nothing
// in the folder (an old file of the name whole), and the same call with room
// writes the whole file. The reason is the system's: RLIMIT_FSIZE's, and a
// full disk's on a small real file system where the test may mount one.
#include "platform/app_state.h"
#include "support/fixtures.h"
#include "support/full_disk.h"
#include "support/small_disk.h"
#include "workbook/print_job.h"
#include "workbook/sheet_print.h"
#include "workbook/xlsx_export.h"
#include "workbook_sample.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QPrinter>
#include <gtest/gtest.h>

#include <functional>

namespace {

QStringList entries(const QString& dir)
{
    return QDir(dir).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
}

QByteArray read_all(const QString& p)
{
    QFile f(p);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// The disks a row runs on: the folder, and what makes it full.
struct Disk {
    const char* name;
    rlim_t room;        // RLIMIT_FSIZE while full; unused on the small disk
    bool small;         // a real file system, filled up
    const char* reason;
};
const Disk kDisks[] = {
    {"no byte", 0, false, "文件超出系统允许的大小"},
    {"a few kilobytes", 3000, false, "文件超出系统允许的大小"},
};
const Disk kRealDisk = {"a real full file system", 0, true, "磁盘空间不足"};

// One output: what it writes into path, and the error it reports.
struct Output {
    const char* name;
    std::function<bool(const QString& path, QString* error, QString* details)> write;
    const char* file;
    const char* details;  // of the failure
};

Workbook book()
{
    Workbook b = workbook_sample::report_book();
    b.add_picture(1, workbook_sample::picture(Qt::red), {0, 0, 4, 8});
    return b;
}

bool print_to(const QString& path, const std::function<bool(QPrinter&, QString*)>& print, QString* error)
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path);
    const bool ok = print(printer, error);
    // The printer keeps the file the user chose, for the next print.
    EXPECT_EQ(printer.outputFileName(), path);
    return ok;
}

const Output kOutputs[] = {
    {"a sheet print",
     [](const QString& path, QString* error, QString*) {
         return print_to(path, [](QPrinter& p, QString* e) {
             return wb::print_sheets(book(), p, wb::PrintWhich::All, e) > 0;
         }, error);
     },
     "print-1.pdf", ""},
    {"a sheet print that says its failure itself",
     [](const QString& path, QString* error, QString*) {
         auto& boxes = dynamic_cast<ScriptedDialogs&>(dialogs());
         boxes.clear();
         const bool ok = print_to(path, [](QPrinter& p, QString*) {
             return wb::print_sheets(book(), p, wb::PrintWhich::Active) > 0;
         }, error);
         if (!ok && boxes.messages().size() == 1) *error = boxes.messages()[0];
         boxes.clear();
         return ok;
     },
     "print-2.pdf", ""},
    {"a picture print",
     [](const QString& path, QString* error, QString*) {
         QImage shot(800, 600, QImage::Format_RGB32);
         shot.fill(Qt::darkCyan);
         return print_to(path, [&shot](QPrinter& p, QString* e) { return wb::print_picture(p, shot, e); },
                         error);
     },
     "screen.pdf", ""},
    {"an Excel export",
     [](const QString& path, QString* error, QString* details) {
         wb::ExportError e;
         const bool ok = wb::export_xlsx(book(), path, &e);
         *error = e.text;
         *details = e.details;
         return ok;
     },
     "报表.xlsx", "Zip generic error ZIP_ERRNO while creating the xlsx file."},
};

}  // namespace

class FullDiskOutputs : public HomeTest {};

// Every output on disk d, each in a folder of its own under root.
void each_fails_and_leaves_nothing(const Disk& d, const QString& root)
{
    for (const Output& o : kOutputs) {
        // A folder of its own, which holds nothing else.
        const QString dir = QDir(root).filePath(o.name);
        QDir().mkpath(dir);
        const QString path = QDir(dir).filePath(o.file);
        const QString label = QStringLiteral("%1 on %2").arg(o.name, d.name);
        const QString want = QString(o.name).contains("Excel")
                                 ? QStringLiteral("导出数据失败！文件“%1”：%2。").arg(o.file, d.reason)
                                 : QStringLiteral("打印失败：无法写入 %1：%2").arg(path, d.reason);
        // First into a new file, then over an old one, which stays whole.
        for (const char* old : {"", "old"}) {
            QFile::remove(path);
            if (*old) {
                QFile f(path);
                ASSERT_TRUE(f.open(QIODevice::WriteOnly));
                f.write(old);
            }
            QString error, details;
            bool ok;
            if (d.small) {
                small_disk::fill(0);
                ok = o.write(path, &error, &details);
                QFile::remove(QDir(small_disk::folder()).filePath(".fill"));
            } else {
                FullDisk full(d.room);
                ok = o.write(path, &error, &details);
            }
            EXPECT_FALSE(ok) << qPrintable(label);
            EXPECT_EQ(error, want) << qPrintable(label);
            EXPECT_EQ(entries(dir), *old ? QStringList({o.file}) : QStringList()) << qPrintable(label);
            if (*old)
                EXPECT_EQ(read_all(path), old) << qPrintable(label);
            EXPECT_EQ(details, o.details) << qPrintable(label);
        }
        // With room the same output is written whole, in place of the old file.
        QString error, details;
        EXPECT_TRUE(o.write(path, &error, &details)) << qPrintable(label) << qPrintable(error);
        EXPECT_EQ(entries(dir), QStringList({o.file})) << qPrintable(label);
        EXPECT_TRUE(read_all(path).startsWith(QString(o.file).endsWith(".pdf") ? "%PDF" : "PK"))
            << qPrintable(label);
    }
}

TEST_F(FullDiskOutputs, EachFailsWithItsReasonAndLeavesNothing)
{
    for (const Disk& d : kDisks)
        each_fails_and_leaves_nothing(d, temp_path(d.name));
    EXPECT_TRUE(dialogs_.shown().empty());
}

TEST_F(FullDiskOutputs, OnARealFullFileSystemTheReasonIsTheFullDisk)
{
    GENTEST_ON_SMALL_DISK(256);
    each_fails_and_leaves_nothing(kRealDisk, small_disk::folder());
    EXPECT_TRUE(dialogs_.shown().empty());
}
