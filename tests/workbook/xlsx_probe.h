#pragma once
// Reading back the .xlsx files that exports write, as an office program
// reads them: each cell's type, value and number format, and each sheet's
// page set-up. The file is a zip; its members come through unzip, so each
// answer is empty where unzip is not installed (tests skip with have()).
#include <QMap>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <QXmlStreamReader>
#include <optional>
#include <utility>
#include <vector>

namespace xlsx_probe {

inline bool have() { return !QStandardPaths::findExecutable(QStringLiteral("unzip")).isEmpty(); }

inline QString member(const QString& xlsx, const QString& name)
{
    if (!have()) return {};
    QProcess p;
    p.start(QStringLiteral("unzip"), {QStringLiteral("-p"), xlsx, name});
    if (!p.waitForFinished(20000)) return {};
    return QString::fromUtf8(p.readAllStandardOutput());
}

struct Cell {
    bool number = false;  // a number cell (else a text)
    QString value;        // the number as written, or the text
    QString format;       // the number format code ("General" when none)
};

struct Sheet {
    QString name;
    QMap<QString, Cell> cells;  // by reference, "C18"
    bool landscape = false;
    bool fit_to_page = false;   // the sheet's page set-up shrinks it to fit
    int fit_width = 1, fit_height = 1;  // pages across and down when it does
    QMap<int, double> widths;   // column (from 1) to its width in characters, where set
    std::optional<Cell> cell(const QString& ref) const
    {
        const auto it = cells.find(ref);
        return it == cells.end() ? std::nullopt : std::optional<Cell>(*it);
    }
};

namespace detail {

inline QStringList shared_strings(const QString& xlsx)
{
    QStringList out;
    QXmlStreamReader x(member(xlsx, QStringLiteral("xl/sharedStrings.xml")));
    QString text;
    while (!x.atEnd()) {
        x.readNext();
        if (x.isStartElement() && x.name() == QLatin1String("si")) text.clear();
        if (x.isStartElement() && x.name() == QLatin1String("t")) text += x.readElementText();
        if (x.isEndElement() && x.name() == QLatin1String("si")) out << text;
    }
    return out;
}

// The number format code of each cell style (cellXfs), in order.
inline QStringList style_formats(const QString& xlsx)
{
    const QMap<int, QString> builtin{{0, QStringLiteral("General")}, {1, QStringLiteral("0")},
                                     {2, QStringLiteral("0.00")}};
    QMap<int, QString> custom;
    QStringList out;
    QXmlStreamReader x(member(xlsx, QStringLiteral("xl/styles.xml")));
    bool in_xfs = false;
    while (!x.atEnd()) {
        x.readNext();
        if (x.isStartElement() && x.name() == QLatin1String("numFmt"))
            custom[x.attributes().value(QLatin1String("numFmtId")).toInt()] = x.attributes().value(QLatin1String("formatCode")).toString();
        if (x.isStartElement() && x.name() == QLatin1String("cellXfs")) in_xfs = true;
        if (x.isEndElement() && x.name() == QLatin1String("cellXfs")) in_xfs = false;
        if (in_xfs && x.isStartElement() && x.name() == QLatin1String("xf")) {
            const int id = x.attributes().value(QLatin1String("numFmtId")).toInt();
            out << custom.value(id, builtin.value(id, QStringLiteral("#%1").arg(id)));
        }
    }
    return out;
}

}  // namespace detail

// The sheets in book order (libxlsxwriter writes sheet n as sheetn.xml).
inline std::vector<Sheet> sheets(const QString& xlsx)
{
    std::vector<Sheet> out;
    if (!have()) return out;
    QXmlStreamReader book(member(xlsx, QStringLiteral("xl/workbook.xml")));
    while (!book.atEnd()) {
        book.readNext();
        if (book.isStartElement() && book.name() == QLatin1String("sheet")) {
            Sheet sh;
            sh.name = book.attributes().value(QLatin1String("name")).toString();
            out.push_back(sh);
        }
    }
    const QStringList strings = detail::shared_strings(xlsx);
    const QStringList formats = detail::style_formats(xlsx);
    for (std::size_t i = 0; i < out.size(); ++i) {
        Sheet& sh = out[i];
        QXmlStreamReader x(member(xlsx, QStringLiteral("xl/worksheets/sheet%1.xml").arg(i + 1)));
        QString ref, type;
        int style = 0;
        while (!x.atEnd()) {
            x.readNext();
            if (!x.isStartElement()) continue;
            const auto a = x.attributes();
            if (x.name() == QLatin1String("col"))
                for (int c = a.value(QLatin1String("min")).toInt(); c <= a.value(QLatin1String("max")).toInt(); ++c)
                    sh.widths[c] = a.value(QLatin1String("width")).toDouble();
            if (x.name() == QLatin1String("pageSetUpPr")) sh.fit_to_page = a.value(QLatin1String("fitToPage")) == QLatin1String("1");
            if (x.name() == QLatin1String("pageSetup")) {
                sh.landscape = a.value(QLatin1String("orientation")) == QLatin1String("landscape");
                if (a.hasAttribute(QLatin1String("fitToWidth"))) sh.fit_width = a.value(QLatin1String("fitToWidth")).toInt();
                if (a.hasAttribute(QLatin1String("fitToHeight"))) sh.fit_height = a.value(QLatin1String("fitToHeight")).toInt();
            }
            if (x.name() == QLatin1String("c")) {
                ref = a.value(QLatin1String("r")).toString();
                type = a.value(QLatin1String("t")).toString();
                style = a.value(QLatin1String("s")).toInt();
            }
            if (x.name() == QLatin1String("v") || (x.name() == QLatin1String("t") && type == QLatin1String("inlineStr"))) {
                const QString v = x.readElementText();
                Cell c;
                c.number = type.isEmpty() || type == QLatin1String("n");
                c.value = type == QLatin1String("s") ? strings.value(v.toInt()) : v;
                c.format = formats.value(style, QStringLiteral("General"));
                sh.cells[ref] = c;
            }
        }
    }
    return out;
}

// The sizes (in EMU, width and height) of the pictures of drawing n (the
// drawing of the n-th sheet that has pictures), in order.
inline std::vector<std::pair<double, double>> picture_sizes(const QString& xlsx, int n = 1)
{
    std::vector<std::pair<double, double>> out;
    QXmlStreamReader x(member(xlsx, QStringLiteral("xl/drawings/drawing%1.xml").arg(n)));
    bool in_pic = false;
    while (!x.atEnd()) {
        x.readNext();
        if (x.name() == QLatin1String("pic")) in_pic = x.isStartElement();
        if (in_pic && x.isStartElement() && x.name() == QLatin1String("ext"))
            out.emplace_back(x.attributes().value(QLatin1String("cx")).toDouble(),
                             x.attributes().value(QLatin1String("cy")).toDouble());
    }
    return out;
}

}  // namespace xlsx_probe
