// The settings file's text is read and written by the program itself in
// QSettings' INI form: a file either writes, the other reads back exactly,
// and a write changes only the lines of the values it puts in.
#include "platform/ini_text.h"

#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// An unreadable file gives a marker text, so a failed comparison tells it from an empty file.
QByteArray read_all(const QString& p)
{
    QFile f(p);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// A failed assertion leaves only this helper; the calling test is marked as failed but goes on.
void put(const QString& p, const QByteArray& b)
{
    QFile f(p);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(f.write(b), b.size());
}

// Texts a value may hold: a path with spaces, the marks the form gives a
// meaning, letters beyond ASCII, control characters and escapes that a
// following digit could lengthen.
const QString k_values[] = {
    QString(),
    QStringLiteral("/srv/export"),
    QStringLiteral("/home/张工/报告 2024"),
    QStringLiteral("  spaces at both ends  "),
    QStringLiteral("a,b"),
    QStringLiteral("a;b"),
    QStringLiteral("m=65536,t=2,p=1"),
    QStringLiteral("$argon2id$v=19$m=65536,t=2,p=1$8dqIliWTd3SFuwnrpXaYZw$Meb/Qb3MFp3BcxyZ9meKBvyatFHEjKMXi8I3beIFz4Q"),
    QStringLiteral("say \"hi\""),
    QStringLiteral("C:\\报告\\"),
    QStringLiteral("@first"),
    QStringLiteral("@@twice"),
    QStringLiteral("@Invalid()"),
    QStringLiteral("tab\there, line\nnext\rend"),
    QStringLiteral("\x01" "1f\x1f" "a\x7f" "b"),
    QString::fromUtf16(u"emoji \U0001F600 and \u00e9"),
    QStringLiteral("\"quoted\""),
    QStringLiteral(" "),
    QStringLiteral("trailing\\"),
    QStringLiteral("[not a group]"),
};

}  // namespace

TEST(IniText, WhatQtWritesIsReadAndWhatIsWrittenQtReads)
{
    QTemporaryDir dir;
    int n = 0;
    for (const QString& v : k_values) {
        // Each value gets files of its own, so nothing QSettings remembers of one path can answer
        // for the next value.
        const QString by_qt = dir.filePath(QStringLiteral("qt%1.ini").arg(n));
        const QString by_us = dir.filePath(QStringLiteral("us%1.ini").arg(n));
        ++n;
        {
            QSettings s(by_qt, QSettings::IniFormat);
            // The write reaches the disk at the latest when the settings object is destroyed,
            // hence the inner block before the file is read.
            s.setValue("Settings/Path", v);
        }
        EXPECT_EQ(ini::value(read_all(by_qt), "Settings/Path"), std::optional<QString>(v))
            << qPrintable(v) << " written by Qt as " << read_all(by_qt).constData();

        put(by_us, ini::with_values({}, {{"Settings/Path", v}}));
        QSettings back(by_us, QSettings::IniFormat);
        const QVariant got = back.value("Settings/Path");
        // The type is checked as well as the text. A key that was not found also turns into an
        // empty text, which would equal the first value in the table, and an unquoted comma would
        // make the value a list.
        EXPECT_EQ(got.typeId(), QMetaType::QString) << qPrintable(v);
        EXPECT_EQ(got.toString(), v) << "written as " << read_all(by_us).constData();
    }
}

TEST(IniText, AWriteChangesOnlyTheLinesOfItsValues)
{
    // The quoted value of multi runs over two lines, so its second line must be taken neither for
    // a key nor for the end of the group.
    const QByteArray before =
        "; kept by hand\n"
        "[Ports]\n"
        "1=/dev/ttyS0\n"
        "2 = /dev/pts/7 ; the simulated meter\n"
        "\n"
        "[Settings]\n"
        "Path=/old\n"
        "lamp=False\n"
        "list=a, b\n"
        "size=@Size(3 4)\n"
        "multi=\"one\n"
        "two\"\n"
        "\n"
        "[Other]\n"
        "x=1\n";
    // The five values cover three cases. Ports/2 and Settings/Path exist, so their lines are
    // replaced whole, and the spaces and trailing remark of the Ports/2 line go with the old
    // value. Settings/zd is new in a known group and goes below its last value, ahead of the blank
    // line. SuperUser is a new group, added at the end with its keys in sorted order although they
    // are given the other way round.
    const QByteArray after = ini::with_values(
        before, {{"Ports/2", "/dev/pts/9"}, {"Settings/Path", "/new path"}, {"Settings/zd", "True"},
                 {"SuperUser/name_upper", "h1"}, {"SuperUser/name_lower", "h2"}});
    EXPECT_EQ(after.toStdString(),
              "; kept by hand\n"
              "[Ports]\n"
              "1=/dev/ttyS0\n"
              "2=/dev/pts/9\n"
              "\n"
              "[Settings]\n"
              "Path=/new path\n"
              "lamp=False\n"
              "list=a, b\n"
              "size=@Size(3 4)\n"
              "multi=\"one\n"
              "two\"\n"
              "zd=True\n"
              "\n"
              "[Other]\n"
              "x=1\n"
              "\n"
              "[SuperUser]\n"
              "name_lower=h2\n"
              "name_upper=h1\n");

    QTemporaryDir dir;
    put(dir.filePath("a.ini"), before);
    put(dir.filePath("b.ini"), after);
    QSettings a(dir.filePath("a.ini"), QSettings::IniFormat);
    QSettings b(dir.filePath("b.ini"), QSettings::IniFormat);
    // Values in forms the program does not write itself, such as the list and the size, must still
    // mean the same to QSettings after the write.
    for (const QString& key : a.allKeys())
        if (key != "Ports/2" && key != "Settings/Path")
            EXPECT_EQ(b.value(key), a.value(key)) << qPrintable(key);
    EXPECT_EQ(b.value("Ports/2").toString(), "/dev/pts/9");
    EXPECT_EQ(b.value("Settings/zd").toString(), "True");
    // The three more are zd and the two SuperUser keys; the other two values replaced existing
    // ones.
    EXPECT_EQ(b.allKeys().size(), a.allKeys().size() + 3);
    // What is not a text reads as an empty one, as QSettings gives it.
    EXPECT_EQ(ini::value(before, "Settings/list"), std::optional<QString>(QString()));
    EXPECT_EQ(ini::value(before, "Settings/size"), std::optional<QString>(QString()));
    EXPECT_EQ(ini::value(before, "Settings/multi"), std::optional<QString>("one\ntwo"));
    // Neither the spaces around the equals sign nor the remark after the semicolon belong to the
    // value.
    EXPECT_EQ(ini::value(before, "Ports/2"), std::optional<QString>("/dev/pts/7"));
    // A missing key gives no value at all, which differs from the empty text above.
    EXPECT_EQ(ini::value(before, "Settings/zd"), std::nullopt);
    // Path exists under Settings only, so a key must be looked for within its own group.
    EXPECT_EQ(ini::value(before, "Other/Path"), std::nullopt);
}

TEST(IniText, TheLastOfAKeyWrittenTwiceCounts)
{
    const QByteArray text = "[Settings]\nmac=True\n[Ports]\n1=a\n[Settings]\nmac=False\n";
    EXPECT_EQ(ini::value(text, "Settings/mac"), std::optional<QString>("False"));
    // The write has to change the last line of the key. Changing the first would leave False in
    // force, since that is the one read back.
    EXPECT_EQ(ini::with_values(text, {{"Settings/mac", "True"}}).toStdString(),
              "[Settings]\nmac=True\n[Ports]\n1=a\n[Settings]\nmac=True\n");
}
