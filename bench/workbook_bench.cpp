// Times the workbook's hot paths: 150,000 cell puts and gets (a wave
// record), saving and loading that book (warm, and cold: the first load in
// a fresh process), printing a formatted page, and the .xlsx export of
// 150,000 numbers and of a mixed book against libxlsxwriter's own
// constant_memory write of the same cells. A fresh process also stores a
// full three-phase wave recording into the record's data book and reports
// the memory it takes per value.
// Usage: bench_workbook_bench [--cold-load FILE | --wave-memory | --once]
#include "bench_report.h"
#include "workbook/sheet_print.h"
#include "workbook/workbook.h"
#include "workbook/xlsx_export.h"
#include "records/record_books.h"
#include "support/fixtures.h"
#include "waveform/recording_fetch.h"

#include <QApplication>
#include <QDir>
#include <QPrinter>
#include <QProcess>
#include <QTemporaryDir>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <xlsxwriter.h>

namespace {

constexpr int kRows = 30000, kCols = 5;

double ms_since(double& t)
{
    const double now = bench::now_ms();
    const double v = now - t;
    t = now;
    return v;
}

// The wave record: a text column and four number columns.
void fill_wave(Workbook& b)
{
    for (int r = 1; r <= kRows; ++r)
        for (int c = 1; c <= kCols; ++c) {
            if (c == 1) b.set_text(1, r, c, QString::number(r));
            else b.set_number(1, r, c, r * 0.001 + c);
        }
}

Workbook numbers_book()
{
    Workbook b;
    for (int r = 1; r <= kRows; ++r)
        for (int c = 1; c <= kCols; ++c) b.set_number(1, r, c, r * 0.001 + c);
    return b;
}

Workbook mixed_book()
{
    Workbook b;
    fill_wave(b);
    wb::FormatPatch f;
    f.number_pattern = QStringLiteral("0.000");
    b.apply_format(1, {1, 2, kRows, kCols}, f);
    return b;
}

// libxlsxwriter alone, in constant_memory mode, writing the same cells as
// our export: the mixed book's text column holds whole numbers ("1" ...),
// which the export writes as numbers shown with "0", as Excel would read
// them typed in.
bool peer_export(const char* path, bool mixed)
{
    lxw_workbook_options opts{};
    opts.constant_memory = LXW_TRUE;
    lxw_workbook* x = workbook_new_opt(path, &opts);
    if (!x) return false;
    lxw_worksheet* ws = workbook_add_worksheet(x, "Sheet1");
    lxw_format* f = nullptr;
    lxw_format* whole = nullptr;
    if (mixed) {
        f = workbook_add_format(x);
        format_set_num_format(f, "0.000");
        whole = workbook_add_format(x);
        format_set_num_format(whole, "0");
    }
    for (int r = 1; r <= kRows; ++r)
        for (int c = 1; c <= kCols; ++c) {
            if (mixed && c == 1) {
                worksheet_write_number(ws, lxw_row_t(r - 1), 0, r, whole);
            } else {
                worksheet_write_number(ws, lxw_row_t(r - 1), lxw_col_t(c - 1), r * 0.001 + c, f);
            }
        }
    return workbook_close(x) == LXW_NO_ERROR;
}

struct ExportRatio {
    double ours, peer, ratio;
};

// Rounds of one export each, the two taking turns to go first (the file
// written before lands on the disk meanwhile); the ratio is the median of
// the rounds' ratios, which a disk or host busy for a moment moves less
// than a ratio of two medians.
ExportRatio compare_export(const Workbook& book, bool mixed, const QString& dir)
{
    std::vector<double> ours, peer, ratio;
    const QString a = QDir(dir).filePath(QStringLiteral("ours.xlsx"));
    const QByteArray b = QFile::encodeName(QDir(dir).filePath(QStringLiteral("peer.xlsx")));
    for (int round = 0; round < 9; ++round) {
        double mine = 0, theirs = 0;
        for (int turn = 0; turn < 2; ++turn) {
            double t = bench::now_ms();
            if ((turn == 0) == (round % 2 == 0)) {
                if (!wb::export_xlsx(book, a)) std::printf("our export failed\n");
                mine = ms_since(t);
            } else {
                if (!peer_export(b.constData(), mixed)) std::printf("libxlsxwriter's export failed\n");
                theirs = ms_since(t);
            }
        }
        ours.push_back(mine);
        peer.push_back(theirs);
        ratio.push_back(mine / theirs);
    }
    return {bench::median(ours), bench::median(peer), bench::median(ratio)};
}

int cold_load(const QString& path)
{
    Workbook b;
    QString error;
    const double t = bench::now_ms();
    if (!b.load(path, &error)) return std::printf("load: %s\n", qPrintable(error)), 1;
    std::printf("COLD %.2f\n", bench::now_ms() - t);
    return 0;
}

// A full three-phase recording (voltage and current, 25,600 samples each)
// stored into a new record's data book.
int wave_memory()
{
    records::RecordBooks books;
    QString error;
    if (!books.load_data_template(testing_support::factory_dir(), &error))
        return std::printf("template: %s\n", qPrintable(error)), 1;
    std::vector<waveform::RecordingPhase> phases(3);
    for (int p = 0; p < 3; ++p) {
        waveform::RecordingPhase& ph = phases[std::size_t(p)];
        ph.phase = p;
        ph.count = waveform::kLbSamples;
        ph.voltage.resize(waveform::kLbSamples);
        ph.current.resize(waveform::kLbSamples);
        for (int i = 0; i < waveform::kLbSamples; ++i) {
            const double a = 2 * M_PI * i / 512.0 + p * 2 * M_PI / 3;
            ph.voltage[std::size_t(i)] = float(311.127 * std::sin(a));
            ph.current[std::size_t(i)] = float(70.7107 * std::sin(a - 0.3));
        }
        ph.max = 311.127f;
    }
    const long before = bench::heap_bytes();
    for (const auto& ph : phases) waveform::lb_store(books.data_book, ph, 0);
    const long after = bench::heap_bytes();
    std::printf("WAVE %.1f\n", double(after - before) / (3.0 * 2 * waveform::kLbSamples));
    return 0;
}

// Each operation once, untimed: for a profiler (valgrind --tool=callgrind).
int once()
{
    QTemporaryDir dir;
    Workbook b;
    fill_wave(b);
    const QString path = dir.filePath("wave.vts");
    Workbook back;
    if (!b.save(path) || !back.load(path)) return 1;
    wb::export_xlsx(numbers_book(), dir.filePath("numbers.xlsx"));
    wb::export_xlsx(mixed_book(), dir.filePath("mixed.xlsx"));
    return 0;
}

// Runs this program again with args and returns the number after tag.
double child(const char* self, const QStringList& args, const char* tag)
{
    QProcess p;
    p.start(QString::fromLocal8Bit(self), args);
    if (!p.waitForFinished(120000)) return -1;
    for (const QByteArray& line : p.readAllStandardOutput().split('\n'))
        if (line.startsWith(tag)) return line.mid(int(std::strlen(tag))).trimmed().toDouble();
    return -1;
}

}  // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication qapp(argc, argv);
    if (argc > 2 && std::strcmp(argv[1], "--cold-load") == 0) return cold_load(QString::fromLocal8Bit(argv[2]));
    if (argc > 1 && std::strcmp(argv[1], "--wave-memory") == 0) return wave_memory();
    if (argc > 1 && std::strcmp(argv[1], "--once") == 0) return once();

    QTemporaryDir dir;
    const QString path = dir.filePath("wave.vts");
    double best_put = 1e9, best_get = 1e9, best_save = 1e9, best_load = 1e9, best_print = 1e9;
    for (int round = 0; round < 5; ++round) {
        Workbook b;
        double t = bench::now_ms();
        fill_wave(b);
        best_put = std::min(best_put, ms_since(t));
        double sum = 0;
        for (int r = 1; r <= kRows; ++r)
            for (int c = 1; c <= kCols; ++c) sum += b.text(1, r, c).size();
        best_get = std::min(best_get, ms_since(t));
        QString error;
        if (!b.save(path, &error)) return std::printf("save: %s\n", qPrintable(error)), 1;
        best_save = std::min(best_save, ms_since(t));
        Workbook back;
        if (!back.load(path, &error)) return std::printf("load: %s\n", qPrintable(error)), 1;
        best_load = std::min(best_load, ms_since(t));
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
        ms_since(t);
        wb::print_sheets(page, printer, wb::PrintWhich::Active);
        best_print = std::min(best_print, ms_since(t));
    }
    std::vector<double> cold;
    for (int i = 0; i < 3; ++i) cold.push_back(child(argv[0], {QStringLiteral("--cold-load"), path}, "COLD"));
    const double cold_ms = bench::median(cold);
    std::printf("put 150000 cells   %7.1f ms\n", best_put);
    std::printf("get 150000 cells   %7.1f ms\n", best_get);
    std::printf("save               %7.1f ms\n", best_save);
    std::printf("load               %7.1f ms   (target < 100)\n", best_load);
    std::printf("cold first load    %7.1f ms   (a fresh process, median of 3)\n", cold_ms);
    std::printf("round trip         %7.1f ms   (target < 300)\n", best_put + best_get + best_save + best_load);
    std::printf("print A4 page PDF  %7.1f ms   (target < 20)\n", best_print);

    const ExportRatio num = compare_export(numbers_book(), false, dir.path());
    const ExportRatio mix = compare_export(mixed_book(), true, dir.path());
    std::printf("xlsx export, 150,000 numbers: ours %.1f ms, libxlsxwriter %.1f ms, paired rounds %.2fx\n", num.ours,
                num.peer, num.ratio);
    std::printf("xlsx export, mixed book:      ours %.1f ms, libxlsxwriter %.1f ms, paired rounds %.2fx\n", mix.ours,
                mix.peer, mix.ratio);
    const double wave = child(argv[0], {QStringLiteral("--wave-memory")}, "WAVE");
    std::printf("wave recording in the data book: %.1f bytes per value\n", wave);

    bench::result(QStringLiteral("workbook: 150,000-cell book, load warm / cold (fresh process)"),
                  QStringLiteral("%1 ms / %2 ms").arg(bench::num(best_load, 1), bench::num(cold_ms, 1)),
                  QStringLiteral("< 100 ms / < 250 ms"), best_load < 100 && cold_ms >= 0 && cold_ms < 250);
    bench::result(QStringLiteral("print: one formatted A4 page to PDF (40 x 8 numbers, borders, a merged title;"
                                 " best of 5)"),
                  QStringLiteral("%1 ms").arg(bench::num(best_print, 1)), QStringLiteral("< 20 ms"),
                  best_print < 20);
    bench::result(QStringLiteral("xlsx export of 150,000 numbers, ours / libxlsxwriter"),
                  QStringLiteral("%1 / %2 ms, paired rounds %3x")
                      .arg(bench::num(num.ours, 1), bench::num(num.peer, 1), bench::num(num.ratio, 2)),
                  QStringLiteral("<= 1.1x"), num.ratio <= 1.1);
    bench::result(QStringLiteral("xlsx export of a mixed book, ours / libxlsxwriter"),
                  QStringLiteral("%1 / %2 ms, paired rounds %3x")
                      .arg(bench::num(mix.ours, 1), bench::num(mix.peer, 1), bench::num(mix.ratio, 2)),
                  QStringLiteral("<= 1.1x"), mix.ratio <= 1.1);
    bench::result(QStringLiteral("memory of a wave recording in the data book"),
                  QStringLiteral("%1 bytes per value").arg(bench::num(wave, 0)), QStringLiteral("<= 64 bytes"),
                  wave >= 0 && wave <= 64);
    return 0;
}
