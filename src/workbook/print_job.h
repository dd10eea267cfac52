#pragma once
// One print job on a printer, begun and ended checked. A print into a PDF
// file is written into a pending file of that folder (durable::PendingFile)
// and appears under its name only once every page is on the disk: a file
// that could not be written whole is said ("打印失败：无法写入 <文件>：磁盘空间不足")
// and nothing of it is left. (QPainter::end() cannot tell: the PDF engine
// drops the errors of its file.)
#include <QString>
#include <memory>

class QImage;
class QPainter;
class QPrinter;
namespace durable {
class PendingFile;
}

namespace wb {

class PrintJob {
public:
    explicit PrintJob(QPrinter& printer);
    ~PrintJob();  // the printer gets its file name back; an unfinished file is gone
    PrintJob(const PrintJob&) = delete;
    PrintJob& operator=(const PrintJob&) = delete;

    // Starts painter on the printer; false with *error (a Chinese sentence)
    // when it cannot.
    bool begin(QPainter& painter, QString* error);
    // Starts the next page; false with *error when it cannot (for a PDF
    // file: the pages so far could not be written).
    bool new_page(QString* error);
    // Ends painter and, for a PDF file, puts the file in place; false with
    // *error when not every page could be written.
    bool end(QPainter& painter, QString* error);

private:
    QPrinter& printer_;
    QString file_;  // the PDF file asked for; empty: a printer of the system
    std::unique_ptr<durable::PendingFile> pending_;
    // The sentence for a PDF file that could not be written.
    QString unwritten() const;
};

// Prints into file as PDF. The format is set, not left to the file's name
// (a pending file's name need not end in ".pdf").
void print_to_pdf(QPrinter& printer, const QString& file);

// Whether printer goes anywhere: a file, or a printer of the system. With
// no printer installed the default printer goes nowhere.
bool has_destination(const QPrinter& printer);

// Prints picture on one page, as large as the page takes it keeping its
// shape; false with *error when it could not be printed.
bool print_picture(QPrinter& printer, const QImage& picture, QString* error);

}  // namespace wb
