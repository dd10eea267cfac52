/*
 * Runs a painter on a printer and turns failures into sentences for the user. For file output,
 * begin() points the printer at a pending file, and end() commits that file only after finding the
 * PDF's closing marker. The destructor then points the printer back at the requested name.
 */
#include "workbook/print_job.h"

#include "platform/durable_file.h"
#include "platform/pending_file.h"

#include <QImage>
#include <QPainter>
#include <QPrinter>

#include <cerrno>

namespace wb {

namespace {

QString cannot_write(const QString& file, int err)
{
    return QStringLiteral("打印失败：") + durable::cannot_write(file, err);
}

}  // namespace

PrintJob::PrintJob(QPrinter& printer) : printer_(printer) {}

PrintJob::~PrintJob()
{
    if (pending_)
        print_to_pdf(printer_, file_);
}

bool PrintJob::begin(QPainter& painter, QString* error)
{
    const auto failed = [error](const QString& why) {
        if (error)
            *error = why;
        return false;
    };
    // A printer that goes nowhere (none installed) is not started.
    if (!has_destination(printer_))
        return failed(QStringLiteral("打印失败：打印机未能开始打印！"));
    // Read before print_to_pdf() below replaces the printer's name; the error sentences and the
    // destructor need the original.
    file_ = printer_.outputFileName();
    if (!file_.isEmpty()) {
        pending_ = std::make_unique<durable::PendingFile>(file_);
        int err = 0;
        if (!pending_->open(&err)) {
            // With no pending file the destructor leaves the printer alone, whose name is still
            // unchanged here.
            pending_.reset();
            return failed(cannot_write(file_, err));
        }
        print_to_pdf(printer_, pending_->writer_path());
    }
    return painter.begin(&printer_) || failed(QStringLiteral("打印失败：打印机未能开始打印！"));
}

bool PrintJob::new_page(QString* error)
{
    if (printer_.newPage())
        return true;
    if (error)
        *error = pending_ ? unwritten() : QStringLiteral("打印失败：打印机未能开始新的一页！");
    return false;
}

QString PrintJob::unwritten() const
{
    const int err = pending_->refusal();
    // Falls back to EIO when no error number was recorded, so the sentence still gets a cause.
    return cannot_write(file_, err ? err : EIO);
}

bool PrintJob::end(QPainter& painter, QString* error)
{
    // Ending the painter makes the engine write the PDF's trailer, so this comes before the tail
    // is read.
    const bool ended = painter.end();
    if (!pending_) {
        if (!ended && error)
            *error = QStringLiteral("打印失败：打印机未能完成打印！");
        return ended;
    }
    // The PDF engine writes "%%EOF" last: a file without it was cut short.
    int err = 0;
    // Seven characters hold the five of the marker and a line ending of up to two.
    if (!pending_->tail(7).trimmed().endsWith("%%EOF")) {
        if (error)
            *error = unwritten();
        return false;
    }
    if (pending_->commit(&err))
        return true;
    if (error)
        *error = cannot_write(file_, err);
    return false;
}

void print_to_pdf(QPrinter& printer, const QString& file)
{
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(file);
}

bool has_destination(const QPrinter& printer)
{
    if (!printer.outputFileName().isEmpty())
        return true;
    // PDF format without a file name therefore counts as no destination.
    return printer.outputFormat() == QPrinter::NativeFormat && !printer.printerName().isEmpty();
}

bool print_picture(QPrinter& printer, const QImage& picture, QString* error)
{
    // Declared before the painter, so the painter is destroyed first, before the job's destructor
    // changes the printer's output.
    PrintJob job(printer);
    QPainter p;
    if (!job.begin(p, error))
        return false;
    const QRect page = p.viewport();
    // Small pictures are enlarged too: 400x200 on a 1000x1000 page becomes 1000x500, at the top
    // left.
    const QSize s = picture.size().scaled(page.size(), Qt::KeepAspectRatio);
    p.drawImage(QRect(page.topLeft(), s), picture);
    return job.end(p, error);
}

}  // namespace wb
