/*
 * Runs an export from the save dialog to the closing message. The dialog function knows nothing of
 * the format: it settles the path, calls the writer it is given, and shows either the writer's
 * error or the success text. The picture export reports failure in the same form, a sentence for
 * the user plus technical details.
 */
#include "workbook/export_file.h"

#include "platform/app_state.h"
#include "platform/dialogs.h"
#include "platform/durable_file.h"
#include "platform/pending_file.h"
#include "workbook/xlsx_export.h"

#include <QBuffer>
#include <QFileInfo>
#include <QImage>

#include <cerrno>
#include <cstring>

namespace wb {

QString export_reason(int err)
{
    switch (err) {
    // No system error was recorded, as when export_jpg fails at encoding, before a file is opened.
    case 0: return QStringLiteral("无法写入该文件");
    // A new file that cannot be made for want of its folder.
    case ENOENT: return QStringLiteral("文件夹不存在");
    case EISDIR: return QStringLiteral("同名文件夹已存在");
    default: return durable::reason(err);
    }
}

QString export_failure(const QString& path, const QString& reason, const QString& what)
{
    return QStringLiteral("导出%1失败！文件“%2”：%3。").arg(what, QFileInfo(path).fileName(), reason);
}

bool export_jpg(const QImage& picture, const QString& path, ExportError* error)
{
    QByteArray jpg;
    QBuffer buf(&jpg);
    buf.open(QIODevice::WriteOnly);
    durable::PendingFile file(path);
    int err = 0;
    // The picture is encoded in memory first, so a failed encoding never opens the file. The chain
    // stops at the first failure, and err then tells a system error from an encoding failure,
    // where it is still 0.
    if (picture.save(&buf, "JPG") && file.open(&err) && file.write(jpg, &err) && file.commit(&err))
        return true;
    if (error)
        *error = {export_failure(path, export_reason(err), QStringLiteral("图片")),
                  err ? QString::fromLocal8Bit(std::strerror(err)) : QStringLiteral("JPG encoding failed")};
    return false;
}

Exported export_dialog(const ExportAsk& ask, const ExportWriter& write)
{
    Exported out;
    out.path = dialogs().save_file(ask.title, ask.proposed, ask.filter);
    if (out.path.isEmpty())
        return out;
    // "report" becomes "report.xlsx" with the default suffix; a name that already has a suffix,
    // whichever it is, stays as typed.
    if (QFileInfo(out.path).suffix().isEmpty())
        out.path += QLatin1Char('.') + ask.suffix;
    ExportError error;
    out.written = write(out.path, &error);
    if (!out.written)
        dialogs().message_with_details(error.text, error.details);
    else if (!ask.done.isEmpty())
        dialogs().message(ask.done);
    return out;
}

Exported export_book_dialog(const Workbook& book, const ExportAsk& ask)
{
    return export_dialog(ask, [&book](const QString& path, ExportError* error) {
        return export_xlsx(book, path, error);
    });
}

}  // namespace wb
