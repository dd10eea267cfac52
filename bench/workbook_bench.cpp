// Times the workbook's hot paths: 150,000 cell puts and gets (a wave
// record), saving and loading that book, and printing a formatted page.
#include "platform/sheet_print.h"
#include "platform/workbook.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPrinter>
#include <QTemporaryDir>
#include <cstdio>

namespace {

double ms(QElapsedTimer& t)
{
    const double v = double(t.nsecsElapsed()) / 1e6;
    t.restart();
    return v;
}

}  // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication qapp(argc, argv);
    QTemporaryDir dir;
    const int rows = 30000, cols = 5;
    QElapsedTimer t;
    double best_put = 1e9, best_get = 1e9, best_save = 1e9, best_load = 1e9, best_print = 1e9;
    for (int round = 0; round < 5; ++round) {
        Workbook b;
        t.start();
        for (int r = 1; r <= rows; ++r)
            for (int c = 1; c <= cols; ++c) {
                if (c == 1) b.set_text(1, r, c, QString::number(r));
                else b.set_number(1, r, c, r * 0.001 + c);
            }
        best_put = std::min(best_put, ms(t));
        double sum = 0;
        for (int r = 1; r <= rows; ++r)
            for (int c = 1; c <= cols; ++c) sum += b.text(1, r, c).size();
        best_get = std::min(best_get, ms(t));
        const QString path = dir.filePath("wave.vts");
        QString error;
        if (!b.save(path, &error)) return std::printf("save: %s\n", qPrintable(error)), 1;
        best_save = std::min(best_save, ms(t));
        Workbook back;
        if (!back.load(path, &error)) return std::printf("load: %s\n", qPrintable(error)), 1;
        best_load = std::min(best_load, ms(t));
        if (sum < 0) std::printf("?");

        Workbook page;
        for (int r = 1; r <= 40; ++r)
            for (int c = 1; c <= 8; ++c) page.set_number(1, r, c, r * c * 1.25);
        wb::FormatPatch f;
        f.borders(wb::Border::Thin);
        f.number_pattern = QStringLiteral("0.00");
        page.apply_format(1, {1, 1, 40, 8}, f);
        page.merge(1, {1, 1, 1, 8});
        page.set_text(1, 1, 1, QStringLiteral("性能报表"));
        page.set_print_area(1, QStringLiteral("$a$1:$h$40"));
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(dir.filePath("page.pdf"));
        t.restart();
        wb::print_sheets(page, printer, wb::PrintWhich::Active);
        best_print = std::min(best_print, ms(t));
    }
    std::printf("put 150000 cells   %7.1f ms\n", best_put);
    std::printf("get 150000 cells   %7.1f ms\n", best_get);
    std::printf("save               %7.1f ms\n", best_save);
    std::printf("load               %7.1f ms   (target < 100)\n", best_load);
    std::printf("round trip         %7.1f ms   (target < 300)\n", best_put + best_get + best_save + best_load);
    std::printf("print A4 page PDF  %7.1f ms   (target < 20)\n", best_print);
    return 0;
}
