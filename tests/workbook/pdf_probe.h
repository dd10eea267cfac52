#pragma once
// Reading the PDF files that prints make: pages, text, pictures, and the
// pages as images (poppler-utils). Each returns an empty or -1 answer when
// the tool is not installed; tests that need one skip with NEED_POPPLER.
#include <QDir>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <algorithm>
#include <optional>

namespace pdf_probe {

inline bool have(const QString& tool) { return !QStandardPaths::findExecutable(tool).isEmpty(); }

inline std::optional<QString> run(const QString& tool, const QStringList& args)
{
    if (!have(tool)) return std::nullopt;
    QProcess p;
    p.start(tool, args);
    if (!p.waitForFinished(60000)) return std::nullopt;
    return QString::fromUtf8(p.readAllStandardOutput());
}

inline int pages(const QString& pdf)
{
    const auto m = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)"))
                       .match(run(QStringLiteral("pdfinfo"), {pdf}).value_or(QString()));
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

// The text of one page (from 1), or of every page when page is 0.
inline QString text(const QString& pdf, int page = 0)
{
    QStringList args;
    if (page > 0) args << QStringLiteral("-f") << QString::number(page) << QStringLiteral("-l") << QString::number(page);
    args << QStringLiteral("-layout") << pdf << QStringLiteral("-");
    return run(QStringLiteral("pdftotext"), args).value_or(QString());
}

// Pictures placed on page (from 1), or on every page when page is 0.
inline int images(const QString& pdf, int page = 0)
{
    QStringList args{QStringLiteral("-list")};
    if (page > 0) args << QStringLiteral("-f") << QString::number(page) << QStringLiteral("-l") << QString::number(page);
    args << pdf;
    const QString out = run(QStringLiteral("pdfimages"), args).value_or(QString());
    int n = 0;
    for (const QString& line : out.split(u'\n'))
        if (QRegularExpression(QStringLiteral("^\\s*\\d+\\s+\\d+\\s+image")).match(line).hasMatch()) ++n;
    return n;
}

// Page (from 1) drawn at dpi.
inline QImage page_image(const QString& pdf, int page, int dpi = 60)
{
    if (!have(QStringLiteral("pdftoppm"))) return {};
    QTemporaryDir dir;
    const QString base = QDir(dir.path()).filePath(QStringLiteral("p"));
    QProcess p;
    p.start(QStringLiteral("pdftoppm"), {QStringLiteral("-png"), QStringLiteral("-r"), QString::number(dpi),
                                        QStringLiteral("-f"), QString::number(page), QStringLiteral("-l"),
                                        QString::number(page), QStringLiteral("-singlefile"), pdf, base});
    if (!p.waitForFinished(60000)) return {};
    return QImage(base + QStringLiteral(".png"));
}

// The files "print-<n>.pdf" of a folder in the order printed (by n).
inline QStringList files(const QString& dir)
{
    QStringList names = QDir(dir).entryList({QStringLiteral("print-*.pdf")}, QDir::Files);
    const auto n = [](const QString& f) { return f.mid(6, f.size() - 10).toInt(); };
    std::sort(names.begin(), names.end(), [&](const QString& a, const QString& b) { return n(a) < n(b); });
    QStringList out;
    for (const QString& f : names) out << QDir(dir).filePath(f);
    return out;
}

}  // namespace pdf_probe

#define NEED_POPPLER()                                                                   \
    if (!pdf_probe::have(QStringLiteral("pdfinfo")) || !pdf_probe::have(QStringLiteral("pdftotext"))) \
    GTEST_SKIP() << "poppler-utils are not installed"
