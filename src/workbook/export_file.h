#pragma once
// The one way the program exports a file the user chooses: the save
// dialog, the suffix of a name typed without one, the file written whole
// (unnamed in the chosen folder until it is complete and synced:
// durable::PendingFile, so that a cut-short export leaves nothing there),
// and what the user is told: the export's own success text, or the one
// failure wording, naming the file and the reason in Chinese, with the
// library's or the system's own text as the box's details.
#include <QString>
#include <functional>

class QImage;

namespace wb {

class Workbook;

// Why an export was not written: the sentence for the user and the
// library's (or the system's) own text.
struct ExportError {
    QString text;
    QString details;
};

// The reason of a failed export for a system error number, in Chinese
// ("磁盘空间不足", "没有访问权限", "文件夹不存在"); 0: not told.
QString export_reason(int err);
// "导出数据失败！文件“<name>”：<reason>。" (what: "数据", "图片").
QString export_failure(const QString& path, const QString& reason,
                       const QString& what = QStringLiteral("数据"));

// A picture as a JPG file, written whole; false with *error.
bool export_jpg(const QImage& picture, const QString& path, ExportError* error);

struct ExportAsk {
    QString title;     // of the save dialog
    QString proposed;  // the file it proposes
    QString filter;    // "Excel 工作簿 (*.xlsx)"
    QString suffix = QStringLiteral("xlsx");  // given to a name typed without one
    QString done;      // said once the file is on the disk; empty: nothing is said
};
struct Exported {
    QString path;  // the file chosen; empty when the dialog was cancelled
    bool written = false;
};
// Writes the chosen file: false with *error.
using ExportWriter = std::function<bool(const QString& path, ExportError* error)>;

// Asks for the file, writes it through write and says how it went.
Exported export_dialog(const ExportAsk& ask, const ExportWriter& write);
// The same for a whole workbook as .xlsx (export_xlsx).
Exported export_book_dialog(const Workbook& book, const ExportAsk& ask);

}  // namespace wb
