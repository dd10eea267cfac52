/*
 * Checks that a book written as .vts reads back as the same book, and that a damaged file is
 * refused without changing the book that tried to load it. Round trips are measured twice: the
 * loaded book must equal the saved one, and saving it again must give the same bytes. The input
 * comes from the sample report book, hand-written texts, the factory files and random changes to a
 * small book. Files that a test writes go into its own temporary folder.
 */
#include "workbook/workbook.h"
#include "workbook_sample.h"
#include "support/full_disk.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Gives an empty array both for an empty file and for one that cannot be opened.
QByteArray read_all(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// ASSERT_TRUE returns from the function it stands in, so this has to be void, and a failure here
// does not stop the calling test. The file is closed when f goes out of scope, so the data is
// written out before the caller loads it.
void write_all(const QString& path, const QByteArray& data)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(data);
}

}  // namespace

TEST(WorkbookVts, ReportBookRoundTripsEqual)
{
    QTemporaryDir dir;
    // The name has Chinese characters, so the path handling is tried beyond ASCII as well.
    const QString path = dir.filePath(QStringLiteral("性能.vts"));
    const Workbook book = workbook_sample::report_book();
    QString error;
    ASSERT_TRUE(book.save(path, &error)) << error.toStdString();
    Workbook back;
    ASSERT_TRUE(back.load(path, &error)) << error.toStdString();
    EXPECT_TRUE(back == book);
    EXPECT_EQ(back.text(1, 2, 1), QStringLiteral("δu%: 12.34"));
    EXPECT_EQ(back.sheet_name(1), QStringLiteral("性能报表"));
    EXPECT_EQ(back.page_setup(1).footer, QStringLiteral("&12报表类型:X"));
    EXPECT_TRUE(back.page_setup(1).landscape);
    EXPECT_EQ(back.pictures(1).size() + back.pictures(2).size(), 2u);
    // A width of 0 is a real setting and must not come back as the default width.
    EXPECT_EQ(back.col_width(1, 3), 0);
    EXPECT_TRUE(back.print_flag(1));
    EXPECT_FALSE(back.print_flag(2));
    // Saving the loaded book gives the same bytes.
    EXPECT_EQ(back.to_bytes(), book.to_bytes());
    // Object ids stay unused after a deletion, across a save.
    back.delete_object(1, 1);
    Workbook again;
    ASSERT_TRUE(again.load_from_bytes(back.to_bytes(), &error)) << error.toStdString();
    EXPECT_EQ(again.first_object(1), 0);
    // The sheet has no object left and the deleted one held id 1, so a new id of 2 can only come
    // from a counter that the file carries.
    EXPECT_EQ(again.add_picture(1, workbook_sample::picture(Qt::green), {}), 2);
}

TEST(WorkbookVts, HandWrittenTemplateLoads)
{
    // The text has what an editor or a person may leave in a file: a byte order mark, one CRLF
    // line among LF lines, a comment, and spaces around a cell line. The active line names sheet 2
    // before any sheet has been given.
    const QByteArray text =
        "\xEF\xBB\xBFvts 1\n"
        "# a factory template\r\n"
        "active 2\n"
        "sheet \"参数\"\n"
        "A2001 \"显示方案一\"\n"
        "sheet \"报表\"\n"
        "width A 2500\n"
        "width B:H 1700\n"
        "height 2:3 400\n"
        "rowhead 10 \"召测\"\n"
        "style A1:H1 bold size=14 align=center\n"
        "style A12:R65536 border=thin pattern=\"0.00\"\n"
        "merge A1:H1\n"
        "page paper=9 landscape\n"
        "footer \"&12报表类型:X\"\n"
        "printarea \"$a$1:$l$36\"\n"
        "   A1 \"性能报表\"   \n"
        "B12 3.14159\n"
        "end\n";
    Workbook b;
    QString error;
    ASSERT_TRUE(b.load_from_bytes(text, &error)) << error.toStdString();
    EXPECT_EQ(b.sheet_count(), 2);
    EXPECT_EQ(b.active_sheet(), 2);
    EXPECT_EQ(b.text(1, 2001, 1), QStringLiteral("显示方案一"));
    // With two arguments text() reads the active sheet, which is 2 here; the line above names its
    // sheet first.
    EXPECT_EQ(b.text(1, 1), QStringLiteral("性能报表"));
    // B12 lies in the styled block A12:R65536, so 3.14159 is shown through the pattern 0.00.
    EXPECT_EQ(b.text(12, 2), "3.14");
    EXPECT_EQ(b.col_width(2, 8), 1700);
    EXPECT_EQ(b.row_height(2, 3), 400);
    EXPECT_EQ(b.row_heading(2, 10), QStringLiteral("召测"));
    EXPECT_TRUE(b.format(2, 1, 8).bold);
    EXPECT_EQ(b.format(2, 1, 8).font_size, 14);
    EXPECT_EQ(b.format(2, 100, 18).bottom, wb::Border::Thin);
    // Any cell of the merge finds it: column 4 is inside A1:H1.
    EXPECT_TRUE(b.merge_at(2, 1, 4));
    EXPECT_TRUE(b.page_setup(2).landscape);
    EXPECT_EQ(b.print_area(2), "$a$1:$l$36");
    // The style reaches down to row 65536, yet the last row is that of the last filled cell, B12.
    EXPECT_EQ(b.last_row(2), 12);
}

TEST(WorkbookVts, DamagedFilesAreRefusedAndLeaveTheBook)
{
    const QByteArray good = workbook_sample::report_book().to_bytes();
    // One digit changes and the line stays well formed, so only the checksum can tell.
    QByteArray bad_sum = good;
    bad_sum.replace("δu%: 12.34", "δu%: 12.35");
    // The first five bytes are "vts 1"; nothing but the version number changes.
    QByteArray v2 = good;
    v2.replace(0, 5, "vts 2");
    // says: the reader's own words, kept as the details; means: the reason
    // the user is given.
    struct Case { const char* name; QByteArray data; const char* says; const char* means = "文件已损坏"; };
    // Cases without a fourth value expect the default reason, a damaged file. The short
    // hand-written files end in a plain end line, which needs no checksum, so each is refused for
    // its own fault. Garbage and the damaged byte both fail as UTF-8, but the user is told
    // different reasons, as only the second starts like a workbook file.
    std::vector<Case> cases = {
        {"empty", QByteArray(), "not a .vts workbook file (empty)", "文件为空"},
        {"only blank lines", QByteArray("\n  \n"), "not a .vts workbook file (empty)", "文件为空"},
        {"garbage", QByteArray("\x89PNG\r\n\x1a\n garbage \xff\xfe"), "UTF-8", "不是工作簿文件"},
        {"other text", QByteArray("hello world\n"), "not a .vts", "不是工作簿文件"},
        {"version 2", v2, "version 2", "文件由较新版本的程序保存，本程序不能读取"},
        {"changed cell", bad_sum, "checksum"},
        {"a damaged byte", QByteArray(good).replace("δ", "\xff"), "UTF-8"},
        {"no end", QByteArray("vts 1\nsheet \"a\"\nA1 1\n"), "truncated"},
        {"bad line", QByteArray("vts 1\nsheet \"a\"\nfrobnicate 3\nend\n"), "line 3"},
        {"cell before sheet", QByteArray("vts 1\nA1 1\nend\n"), "before the first sheet"},
        {"bad active", QByteArray("vts 1\nactive 3\nsheet \"a\"\nend\n"), "active sheet"},
        {"unclosed text", QByteArray("vts 1\nsheet \"a\"\nA1 \"abc\nend\n"), "line 3"},
        {"after end", QByteArray("vts 1\nsheet \"a\"\nend\nA1 1\n"), "after the end"},
        {"id above nextid", QByteArray("vts 1\nsheet \"a\"\nnextid 2\npicture 2 0 0 1 1 AAAA\nend\n"), "nextid"},
        {"current not there", QByteArray("vts 1\ncurrent 1\nsheet \"a\"\nend\n"), "current object"},
    };
    // A cut to 3 bytes leaves just "vts", too little to know a workbook by, hence its other
    // reason. The cuts of 2 and 3 bytes from the end break only the last line. The first value is
    // spelled qsizetype because all values in the braces must have one type.
    for (qsizetype cut : {qsizetype(3), good.size() / 4, good.size() / 2, good.size() - 30,
                          good.size() - 2, good.size() - 3})
        cases.push_back({"truncated", good.left(cut), "", cut == 3 ? "不是工作簿文件" : "文件已损坏"});
    QTemporaryDir dir;
    for (const auto& c : cases) {
        // The book starts out full rather than empty, so a load that changed some of it before
        // failing would show against the copy.
        Workbook b = workbook_sample::report_book();
        const Workbook before = b;
        const QString path = dir.filePath("bad.vts");
        // The same path is used for every case; opening it for writing empties it first, so
        // nothing of a longer case stays behind.
        write_all(path, c.data);
        QString error, details;
        EXPECT_FALSE(b.load(path, &error, &details)) << c.name;
        // The user's message is compared whole, path and reason, while the reader's own words only
        // need to be part of the details.
        EXPECT_EQ(error, "无法读取 " + path + "：" + QString::fromUtf8(c.means)) << c.name;
        EXPECT_TRUE(details.contains(QString::fromUtf8(c.says))) << c.name << ": " << details.toStdString();
        EXPECT_TRUE(b == before) << c.name;
    }
    Workbook b;
    QString error;
    EXPECT_FALSE(b.load(dir.filePath("missing.vts"), &error));
    EXPECT_EQ(error, "无法读取 " + dir.filePath("missing.vts") + "：文件或文件夹不存在");
}

TEST(WorkbookVts, SaveIsAtomicAndReportsFailure)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("a.vts");
    Workbook b = workbook_sample::report_book();
    ASSERT_TRUE(b.save(path));
    const QByteArray first = read_all(path);
    QString error;
    EXPECT_FALSE(b.save(dir.filePath("no/such/folder/a.vts"), &error));
    EXPECT_EQ(error, "无法写入 " + dir.filePath("no/such/folder/a.vts") + "：文件或文件夹不存在");
    EXPECT_EQ(read_all(path), first);

    // A full disk: the save says so and the file keeps its old content,
    // with nothing left beside it.
    Workbook other;
    // This book differs from the one on disk, so a save that got through, even in part, would
    // change the bytes compared below.
    other.set_text(1, 1, 1, "new");
    {
        // The object lives for this one save and is gone before the checks look at the folder.
        FullDisk full;
        EXPECT_FALSE(other.save(path, &error));
    }
    EXPECT_EQ(error, "无法写入 " + path + "：文件超出系统允许的大小");
    EXPECT_EQ(read_all(path), first);
    // Hidden files are listed too, so that a temporary file with a leading dot would not be
    // missed.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList({"a.vts"}));
}

// Random byte changes, cuts and line swaps: the reader must refuse or load,
// never crash or hang; a refused load keeps the book; what it loads, the
// writer writes back as a file that loads as the same book and saves as the
// same bytes again.
TEST(WorkbookVts, FuzzedInputNeverCrashesAndWhatLoadsRoundTrips)
{
    Workbook small;
    small.set_sheet_count(2);
    small.set_text(1, 1, 1, QStringLiteral("性能报表"));
    small.set_number(2, 3, 4, 1.5);
    small.merge(1, {1, 1, 2, 2});
    wb::FormatPatch p;
    p.bold = true;
    p.number_pattern = QStringLiteral("0.0");
    small.apply_format(1, {1, 1, 10, 3}, p);
    small.set_col_width(1, 2, 2000);
    small.add_picture(1, workbook_sample::picture(Qt::red, 4, 4), {0, 0, 1, 1});
    small.set_page_setup(1, {});
    // The writer closes the file with an end line that carries the sum; it is cut off below and a
    // plain end line is added in its place.
    QByteArray base = small.to_bytes();
    // Without the checksum the mutations reach the line parser.
    base.truncate(base.lastIndexOf("end sum="));
    // These lines add kinds that the small book does not give by itself. A1:A0 and C1:D0 end in
    // row 0, so they are empty ranges, which must load without doing anything.
    base += "style A1:B2 bold size=14 align=center border=thin fill=#ffcc00 pattern=\"0.0\"\n"
            "header \"&12x\"\nbreak 5\nrowhead 3 \"召测\"\nwidth B:D 1700\nheight 2:4 400\n"
            "printarea \"$a$1:$h$51\"\nselect A1:C3\nC9 \"tab\\there\"\n"
            "merge A1:A0\nstyle C1:D0 italic\nend\n";
    // GENTEST_FUZZ_ROUNDS and GENTEST_FUZZ_SEED allow longer runs by hand.
    const int rounds = qEnvironmentVariableIntValue("GENTEST_FUZZ_ROUNDS") > 0
                           ? qEnvironmentVariableIntValue("GENTEST_FUZZ_ROUNDS") : 4000;
    {
        // The unchanged base has to load first. If it did not, every round would be a refusal and
        // the test would prove little.
        Workbook check;
        QString error;
        ASSERT_TRUE(check.load_from_bytes(base, &error)) << error.toStdString();
        EXPECT_EQ(check.text(2, 9, 3), "tab\there");  // the lines belong to the last sheet
    }
    // The seed is fixed unless one is given, so a failure comes up again on the next run. Testing
    // whether the variable is set, not its value, lets 0 be used as a seed.
    QRandomGenerator rng(qEnvironmentVariableIsSet("GENTEST_FUZZ_SEED")
                             ? quint32(qEnvironmentVariableIntValue("GENTEST_FUZZ_SEED")) : 20261215u);
    // Mostly characters that mean something in a .vts line, so that changes often give lines that
    // are nearly right. The last two bytes are not valid UTF-8 on their own.
    const char alphabet[] = " \n\"\\=:$#-+.,0123456789AZaz\x80\xff";
    int loaded = 0;
    // Damaged pictures make the image reader complain on every try.
    const QtMessageHandler old = qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    // Most of the file is the picture: every other round works on the lines
    // without it, so that many mutations reach the other lines.
    QByteArray text_only = base;
    {
        // Adding 1 steps over the newline that was found, to the first character of the picture
        // line. The line goes together with its own newline: if it starts at 100 and its newline
        // is at 140, 140 + 1 - 100 = 41 bytes are removed.
        const qsizetype at = text_only.indexOf("\npicture ") + 1;
        text_only.remove(at, text_only.indexOf('\n', at) + 1 - at);
    }
    for (int i = 0; i < rounds; ++i) {
        QByteArray d = i % 2 ? text_only : base;
        // One to four edits a round. Each removes at most 8 bytes, 32 together, far fewer than the
        // text has, so there is always a byte to pick a position from.
        const int edits = 1 + int(rng.bounded(4));
        for (int e = 0; e < edits; ++e) {
            const int pos = int(rng.bounded(d.size()));
            switch (rng.bounded(4)) {
            // sizeof counts the zero that ends the literal; taking 1 off keeps it out of the draw.
            case 0: d[pos] = alphabet[rng.bounded(int(sizeof alphabet - 1))]; break;
            // A count that runs past the end only removes what is there, so this is also how the
            // end line gets cut.
            case 1: d.remove(pos, 1 + int(rng.bounded(8))); break;
            case 2: d.insert(pos, alphabet[rng.bounded(int(sizeof alphabet - 1))]); break;
            default: d[pos] = char(rng.bounded(256)); break;
            }
        }
        // Each round starts from the unmutated book, which is what b must still equal if the load
        // is refused.
        Workbook b = small;
        QString error;
        if (b.load_from_bytes(d, &error)) {
            ++loaded;
            const QByteArray saved = b.to_bytes();
            Workbook back;
            // Whatever the reader accepts, however odd, the writer must put in a form the reader
            // accepts again. The mutated input is printed so that the case can be tried alone.
            ASSERT_TRUE(back.load_from_bytes(saved, &error))
                << error.toStdString() << "\nafter loading\n" << d.toStdString();
            EXPECT_TRUE(back == b) << d.toStdString();
            EXPECT_EQ(back.to_bytes(), saved) << d.toStdString();
        } else {
            EXPECT_FALSE(error.isEmpty());
            EXPECT_TRUE(b == small);
        }
    }
    // Puts the earlier message handler back, or the tests that run after this one would lose their
    // Qt messages.
    qInstallMessageHandler(old);
    // At least one round has to be refused; if all loaded, the changes would not be testing the
    // refusals.
    EXPECT_LT(loaded, rounds);
}

// The example in the format description stays a valid file.
TEST(WorkbookVts, DocumentedExampleLoads)
{
    const QByteArray doc = read_all(QStringLiteral(GENTEST_SOURCE_DIR "/docs/vts-format.md"));
    // The example is the first fenced block: it starts 4 characters after the opening fence
    // begins, past three backquotes and a newline, and runs up to the next fence. If the document
    // cannot be read the example is empty and the load below fails.
    const qsizetype a = doc.indexOf("```\n") + 4;
    const QByteArray example = doc.mid(a, doc.indexOf("```", a) - a);
    Workbook b;
    QString error;
    ASSERT_TRUE(b.load_from_bytes(example, &error)) << error.toStdString();
    EXPECT_EQ(b.sheet_count(), 2);
    EXPECT_EQ(b.text(1, 4, 3), "230.456");
    EXPECT_TRUE(b.format(1, 1, 1).bold);
    EXPECT_EQ(b.row_breaks(1), std::vector<int>{35});
    EXPECT_EQ(b.page_setup(1).margin_top, 0.5);
}

// An empty range is read as nothing and written so that it reads back.
TEST(WorkbookVts, EmptyRangesSaveAsTheyRead)
{
    Workbook b;
    QString error;
    ASSERT_TRUE(b.load_from_bytes("vts 1\nsheet \"a\"\nmerge A1:A0\nselect A1:A0\nend\n", &error))
        << error.toStdString();
    // The empty merge is dropped, while the empty selection is kept as the sheet's selection and
    // so has to be written out again.
    EXPECT_TRUE(b.merges(1).empty());
    EXPECT_TRUE(b.selection(1).empty());
    const QByteArray saved = b.to_bytes();
    EXPECT_TRUE(saved.contains("select A1:A0\n")) << saved.toStdString();
    Workbook back;
    ASSERT_TRUE(back.load_from_bytes(saved, &error)) << error.toStdString();
    EXPECT_TRUE(back == b);
    EXPECT_EQ(back.to_bytes(), saved);
}

// Every factory book: saving it unchanged, and saving what that gave,
// write the same bytes; a saved file saved again is the same file.
TEST(WorkbookVts, UnchangedBooksSaveAsTheSameBytes)
{
    const QDir data(QStringLiteral(GENTEST_SOURCE_DIR "/data"));
    QStringList files;
    for (const QString& n : data.entryList({"*.vts", "*.VTS"}, QDir::Files)) files << data.filePath(n);
    for (const QString& n : QDir(data.filePath("design")).entryList({"*.vts"}, QDir::Files))
        files << data.filePath("design/" + n);
    // With no files the loop below would check nothing and pass, so a wrong folder has to fail
    // here.
    ASSERT_GE(files.size(), 10);
    for (const QString& f : files) {
        Workbook first;
        QString error;
        ASSERT_TRUE(first.load(f, &error)) << error.toStdString();
        // The measure is what the first save gives, not the bytes of the factory file, which may
        // be laid out in another way, as the hand-written template above is.
        const QByteArray saved = first.to_bytes();
        Workbook second;
        ASSERT_TRUE(second.load_from_bytes(saved, &error)) << error.toStdString();
        EXPECT_TRUE(second == first) << f.toStdString();
        EXPECT_EQ(second.to_bytes(), saved) << f.toStdString();
    }
    // The numbering follows the cells, not the order the formats were made in.
    Workbook a, b;
    // Both books get bold on rows 1 to 2 and italic on rows 5 to 6, in opposite order. The ranges
    // do not overlap, so the order cannot change the result and must not show in the file.
    wb::FormatPatch bold, italic;
    bold.bold = true;
    italic.italic = true;
    a.apply_format(1, {1, 1, 2, 2}, bold);
    a.apply_format(1, {5, 1, 6, 2}, italic);
    b.apply_format(1, {5, 1, 6, 2}, italic);
    b.apply_format(1, {1, 1, 2, 2}, bold);
    EXPECT_EQ(a.to_bytes(), b.to_bytes());
}
