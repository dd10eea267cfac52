#include "workbook/workbook.h"
#include "workbook/xlsx_export.h"
#include "workbook_sample.h"
#include "xlsx_probe.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <gtest/gtest.h>

namespace {

// One member of the .xlsx (a zip) through unzip; nullopt without unzip.
std::optional<QString> member(const QString& xlsx, const QString& name)
{
    if (QStandardPaths::findExecutable("unzip").isEmpty()) return std::nullopt;
    QProcess p;
    p.start("unzip", {"-p", xlsx, name});
    if (!p.waitForFinished(20000)) return std::nullopt;
    return QString::fromUtf8(p.readAllStandardOutput());
}

Workbook export_book()
{
    Workbook b = workbook_sample::report_book();
    b.set_text(1, 5, 1, "=1+1");  // a text, never a formula
    b.merge(1, {20, 2, 22, 3});     // over three rows
    b.set_number(1, 20, 2, 7.5);
    return b;
}

// Where a picture's corners are: "col colOff row rowOff" of from, then of to.
std::string corners(const QString& drawing)
{
    QStringList out;
    for (const char* tag : {"from", "to"}) {
        const QString open = QStringLiteral("<xdr:%1>").arg(tag);
        const qsizetype a = drawing.indexOf(open), b = drawing.indexOf(QStringLiteral("</xdr:%1>").arg(tag));
        const QString part = drawing.mid(a, b - a);
        QStringList v;
        for (const auto& m : QRegularExpression("<xdr:\\w+>(\\d+)<").globalMatch(part)) v << m.captured(1);
        out << v.join(u' ');
    }
    return out.join(QStringLiteral(" / ")).toStdString();
}

}  // namespace

TEST(WorkbookXlsx, WritesSheetsValuesAndLayout)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("报表.xlsx");
    wb::ExportError error;
    ASSERT_TRUE(wb::export_xlsx(export_book(), path, &error)) << error.text.toStdString();
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.read(2), "PK");
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 1);  // no temp file left
    auto book_xml = member(path, "xl/workbook.xml");
    if (!book_xml) GTEST_SKIP() << "unzip is not installed";
    EXPECT_TRUE(book_xml->contains(QStringLiteral("name=\"性能报表\"")));
    EXPECT_TRUE(book_xml->contains(QStringLiteral("name=\"曲线\"")));
    EXPECT_TRUE(book_xml->contains("_xlnm.Print_Area"));
    // The rows go out as they are written: texts inline, not in a table.
    const QString sheet1 = member(path, "xl/worksheets/sheet1.xml").value_or("");
    EXPECT_TRUE(sheet1.contains(QStringLiteral("<t>δu%: 12.34</t>")));
    EXPECT_TRUE(sheet1.contains(QStringLiteral("<t>=1+1</t>")));
    EXPECT_TRUE(sheet1.contains("<v>230.456</v>"));
    EXPECT_FALSE(sheet1.contains("<f>"));
    EXPECT_TRUE(sheet1.contains("<mergeCell ref=\"A1:H1\"/>"));
    EXPECT_TRUE(sheet1.contains("<mergeCell ref=\"B20:C22\"/>"));
    const QRegularExpression first_cell("<c r=\"B20\" s=\"\\d+\"><v>7.5</v></c>");
    EXPECT_TRUE(sheet1.contains(first_cell));
    EXPECT_TRUE(sheet1.contains(QRegularExpression("<c r=\"C22\" s=\"\\d+\"/>")));
    // Pictures by the cells their corners are in, with the rows' own
    // heights (row 1 is 40 pixels high; sheet 2 has default rows).
    EXPECT_EQ(corners(member(path, "xl/drawings/drawing1.xml").value_or("")), "1 0 0 0 / 8 0 12 0");
    EXPECT_EQ(corners(member(path, "xl/drawings/drawing2.xml").value_or("")), "0 304800 2 47625 / 3 0 6 0");
    EXPECT_TRUE(sheet1.contains("hidden=\"1\""));  // column C, width 0
    EXPECT_TRUE(sheet1.contains("orientation=\"landscape\""));
    EXPECT_TRUE(sheet1.contains("paperSize=\"9\""));
    EXPECT_TRUE(sheet1.contains(QStringLiteral("&amp;12报表类型:X")));
    EXPECT_TRUE(sheet1.contains("<brk id=\"34\""));
    EXPECT_TRUE(member(path, "xl/media/image1.png").value_or("").startsWith("\x89PNG"));
    EXPECT_TRUE(member(path, "xl/media/image2.png").value_or("").startsWith("\x89PNG"));
    const QString styles = member(path, "xl/styles.xml").value_or("");
    EXPECT_TRUE(styles.contains("######0.00"));
    EXPECT_TRUE(styles.contains("<b/>"));
    EXPECT_TRUE(styles.contains("style=\"thin\""));
}

// A corner deep in a tall row still lands where the book puts it.
TEST(WorkbookXlsx, PicturesKeepTheirCornersInTallRows)
{
    Workbook b;
    b.set_row_height(1, 1, 600);  // 40 pixels
    b.set_text(1, 1, 1, QStringLiteral("标题"));
    b.set_text(1, 5, 1, QStringLiteral("下方"));
    b.add_picture(1, workbook_sample::picture(Qt::red), {0, 0.75, 2, 3.5});
    QTemporaryDir dir;
    const QString path = dir.filePath("tall.xlsx");
    ASSERT_TRUE(wb::export_xlsx(b, path));
    const auto drawing = member(path, "xl/drawings/drawing1.xml");
    if (!drawing) GTEST_SKIP() << "unzip is not installed";
    EXPECT_EQ(corners(*drawing), "0 0 0 285750 / 2 0 3 95250");  // 30 and 10 pixels down
}

TEST(WorkbookXlsx, RefusesAnUnwritablePath)
{
    wb::ExportError error;
    EXPECT_FALSE(wb::export_xlsx(export_book(), "/nonexistent/folder/a.xlsx", &error));
    EXPECT_EQ(error.text, "导出数据失败！文件“a.xlsx”：文件夹不存在。");
    EXPECT_EQ(error.details, "No such file or directory");
}

TEST(WorkbookXlsx, NamesAndNumberFormats)
{
    Workbook b;
    b.set_sheet_count(4);
    b.set_sheet_name(1, "a/b");
    b.set_sheet_name(2, "A_B");
    b.set_sheet_name(3, "");
    b.set_sheet_name(4, QString(40, u'x'));
    EXPECT_EQ(wb::excel_sheet_names(b), (QStringList{"a_b", "A_B(2)", "Sheet3", QString(31, u'x')}));
    EXPECT_EQ(wb::excel_number_format("######0.00"), "######0.00");
    EXPECT_EQ(wb::excel_number_format("##0.0V"), "##0.0\"V\"");
    EXPECT_EQ(wb::excel_number_format("000: "), "000\": \"");
    EXPECT_EQ(wb::excel_number_format("0.0\\%"), "0.0\"%\"");
}

// Which texts go out as numbers, and the pattern that shows each the same.
TEST(WorkbookXlsx, PlainDecimalTextsAreNumbers)
{
    struct Row {
        const char* text;
        std::optional<double> value;
        const char* pattern;
    };
    const Row rows[] = {
        {"230.07", 230.07, "0.00"}, {"-1.20", -1.2, "0.00"}, {"50", 50, "0"},
        {"380.", 380, "0."},        {"0", 0, "0"},           {"0.000", 0, "0.000"},
        {"-0.5", -0.5, "0.0"},      {"123456789012345", 123456789012345.0, "0"},
        {"0012", {}, ""},           {"380V", {}, ""},        {"003: 3.00", {}, ""},
        {"", {}, ""},               {"-", {}, ""},           {".5", {}, ""},
        {"1.2.3", {}, ""},          {" 50", {}, ""},         {"50 ", {}, ""},
        {"+5", {}, ""},             {"1e5", {}, ""},         {"-0.00", {}, ""},
        {"--", {}, ""},             {"1234567890123456", {}, ""}, {"12.5%", {}, ""},
        // Read as the nearest number, however many digits.
        {"0.1", 0.1, "0.0"},        {"2.675", 2.675, "0.000"}, {"-0.000001", -0.000001, "0.000000"},
        {"99999999999999.9", 99999999999999.9, "0.0"}, {"123456789.012345", 123456789.012345, "0.000000"},
        {"9007199254740993", {}, ""},
    };
    for (const Row& r : rows) {
        const auto n = wb::number_in_text(QByteArrayView(r.text));
        ASSERT_EQ(n.has_value(), r.value.has_value()) << r.text;
        if (!n) continue;
        EXPECT_EQ(n->value, *r.value) << r.text;
        EXPECT_EQ(n->pattern(), QString(r.pattern)) << r.text;
    }
}

// Each cell of a sheet as "ref kind format", kind number, text or blank, in
// the order the rows list them.
QStringList cell_listing(const QString& xlsx)
{
    const QStringList formats = xlsx_probe::detail::style_formats(xlsx);
    QXmlStreamReader x(xlsx_probe::member(xlsx, QStringLiteral("xl/worksheets/sheet1.xml")));
    QStringList out;
    QString ref, kind, format;
    while (!x.atEnd()) {
        x.readNext();
        if (x.isStartElement() && x.name() == QLatin1String("c")) {
            ref = x.attributes().value(QLatin1String("r")).toString();
            kind = x.attributes().value(QLatin1String("t")).isEmpty() ? QStringLiteral("blank") : QStringLiteral("text");
            format = formats.value(x.attributes().value(QLatin1String("s")).toInt(), QStringLiteral("General"));
        }
        if (x.isStartElement() && x.name() == QLatin1String("v")) kind = QStringLiteral("number");
        if (x.isEndElement() && x.name() == QLatin1String("c")) out << ref + u' ' + kind + u' ' + format;
    }
    return out;
}

// A row's values and the formats of its empty cells go out together, each
// column with the format of its own run at that row.
TEST(WorkbookXlsx, RowsCarryTheirValuesAndTheFormatsOfTheirEmptyCells)
{
    Workbook b;
    const auto pattern = [&](const wb::CellRange& r, const char* p) {
        wb::FormatPatch f;
        f.number_pattern = QString::fromLatin1(p);
        b.apply_format(1, r, f);
    };
    pattern({1, 2, 4, 2}, "0.0");
    pattern({2, 4, 3, 4}, "0.00");
    pattern({4, 4, 5, 4}, "0.000");
    b.set_text(1, 1, 1, "x");
    b.set_number(1, 1, 2, 1.25);
    b.set_text(1, 2, 3, "12");
    b.set_text(1, 4, 4, "7.5");  // its own decimals under the column's format
    b.set_number(1, 5, 5, 3);

    QTemporaryDir dir;
    const QString path = dir.filePath("rows.xlsx");
    ASSERT_TRUE(wb::export_xlsx(b, path));
    if (!xlsx_probe::have()) GTEST_SKIP() << "unzip is not installed";
    EXPECT_EQ(cell_listing(path).join(QStringLiteral(", ")).toStdString(),
              "A1 text General, B1 number 0.0, "
              "B2 blank 0.0, C2 number 0, D2 blank 0.00, "
              "B3 blank 0.0, D3 blank 0.00, "
              "B4 blank 0.0, D4 number 0.0, "
              "D5 blank 0.000, E5 number General");
}

// The file as an office program reads it: number cells with a format that
// shows them as the sheet did, texts as texts, the page set-up along.
TEST(WorkbookXlsx, ReadBackCellTypesFormatsAndPageSetup)
{
    Workbook b;
    b.set_text(1, 1, 1, "230.07");
    b.set_text(1, 1, 2, "-1.20");
    b.set_text(1, 1, 3, "50");
    b.set_text(1, 1, 4, "380.");
    b.set_text(1, 2, 1, "0012");
    b.set_text(1, 2, 2, "380V");
    b.set_text(1, 2, 3, "003: 3.00");
    b.set_number(1, 3, 1, 4.5);
    wb::FormatPatch two;
    two.number_pattern = QStringLiteral("######0.00");
    b.apply_format(1, {3, 1, 3, 1}, two);
    b.set_text(1, 3, 2, "12.5");  // a text under a bordered format keeps its own decimals
    wb::FormatPatch framed;
    framed.borders(wb::Border::Thin);
    b.apply_format(1, {3, 2, 3, 2}, framed);
    wb::PageSetup ps;
    ps.landscape = true;
    ps.fit_to_page = true;
    b.set_page_setup(1, ps);
    b.set_sheet_count(2);
    wb::PageSetup wide;
    wide.fit_to_width = true;
    b.set_page_setup(2, wide);

    QTemporaryDir dir;
    const QString path = dir.filePath("cells.xlsx");
    ASSERT_TRUE(wb::export_xlsx(b, path));
    if (!xlsx_probe::have()) GTEST_SKIP() << "unzip is not installed";
    const auto sheets = xlsx_probe::sheets(path);
    ASSERT_EQ(sheets.size(), 2u);
    struct Want {
        const char* ref;
        bool number;
        const char* value;
        const char* format;
    };
    const Want want[] = {
        {"A1", true, "230.07", "0.00"},     {"B1", true, "-1.2", "0.00"},
        {"C1", true, "50", "0"},            {"D1", true, "380", "0."},
        {"A2", false, "0012", "General"},   {"B2", false, "380V", "General"},
        {"C2", false, "003: 3.00", "General"}, {"A3", true, "4.5", "######0.00"},
        {"B3", true, "12.5", "0.0"},
    };
    for (const Want& w : want) {
        const auto c = sheets[0].cell(w.ref);
        ASSERT_TRUE(c.has_value()) << w.ref;
        EXPECT_EQ(c->number, w.number) << w.ref;
        EXPECT_EQ(c->value, QString(w.value)) << w.ref;
        EXPECT_EQ(c->format, QString(w.format)) << w.ref;
    }
    EXPECT_TRUE(sheets[0].landscape);
    EXPECT_TRUE(sheets[0].fit_to_page);
    EXPECT_EQ(sheets[0].fit_width, 1);
    EXPECT_EQ(sheets[0].fit_height, 1);
    EXPECT_FALSE(sheets[1].landscape);
    EXPECT_TRUE(sheets[1].fit_to_page);
    EXPECT_EQ(sheets[1].fit_width, 1);
    EXPECT_EQ(sheets[1].fit_height, 0);  // as many pages down as it needs
}

// LibreOffice reads the export back with the same texts (skipped where
// LibreOffice is not installed: GENTEST_WITH_OFFICE=1 scripts/install-deps).
TEST(WorkbookXlsx, OpensInLibreOffice)
{
    const QString soffice = QStandardPaths::findExecutable("soffice");
    if (soffice.isEmpty()) GTEST_SKIP() << "LibreOffice (soffice) is not installed";
    QTemporaryDir dir;
    const QString path = dir.filePath("report.xlsx");
    ASSERT_TRUE(wb::export_xlsx(export_book(), path));
    // The last filter option (-1) writes one file a sheet: report-<name>.csv.
    QProcess p;
    p.setWorkingDirectory(dir.path());
    p.start(soffice, {"-env:UserInstallation=file://" + dir.filePath("profile"), "--headless",
                      "--convert-to", "csv:Text - txt - csv (StarCalc):44,34,76,1,,0,false,true,false,false,false,-1",
                      "--outdir", dir.path(), path});
    ASSERT_TRUE(p.waitForFinished(180000)) << "soffice did not finish";
    auto sheet_csv = [&](const QString& name) {
        QFile csv(dir.filePath("report-" + name + ".csv"));
        return csv.open(QIODevice::ReadOnly) ? QString::fromUtf8(csv.readAll()) : QString();
    };
    const QString first = sheet_csv(QStringLiteral("性能报表"));
    const QString second = sheet_csv(QStringLiteral("曲线"));
    ASSERT_FALSE(first.isEmpty()) << p.readAllStandardError().toStdString();
    EXPECT_TRUE(first.contains(QStringLiteral("性能报表")));
    EXPECT_TRUE(first.contains(QStringLiteral("δu%: 12.34")));
    EXPECT_TRUE(first.contains(QStringLiteral("230.456")));
    EXPECT_TRUE(first.contains(QStringLiteral("=1+1")));
    EXPECT_TRUE(second.contains(QStringLiteral("末行")));
    EXPECT_TRUE(second.contains(QStringLiteral("-0.5")));
}
