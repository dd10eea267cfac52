// Every transient sheet says which curve it shows, and its results stand
// beside their labels: after 召测瞬态数据 against the simulated meter, in the
// record's books and on the page that each item of 打印测试曲线 prints.
#include "records/record_session.h"
#include "workbook/pdf_probe.h"
#include "wired_main.h"

#include <QAction>
#include <QDir>
#include <QRegularExpression>
#include <gtest/gtest.h>

namespace {

// A curve sheet as the user meets it: the menu item that prints it, its
// title (down column 1) and, on the voltage and frequency sheets, the
// label of the first result row in columns 2, 5 and 7 with the form of the
// value the fetch writes beside each.
struct CurveSheet {
    const char* item;
    int sheet;
    const char* title;
    std::array<const char*, 3> labels;  // none on the current and harmonics sheets
    std::array<const char*, 3> values;  // patterns of columns 3, 6 and 8
};

const CurveSheet kSheets[] = {
    {"iaddv", 1, "突加电压曲线", {"A相瞬时电压偏差", "A相最小电压(V):", "恢复时间(秒)："},
     {"δu%: -?\\d+\\.\\d\\d", "-?\\d+\\.\\dV", "\\d+\\.\\ds"}},
    {"iaddf", 2, "突加频率曲线", {"瞬态频率偏差", "最小频率：", "恢复时间(秒)："},
     {"δf%: -?\\d+\\.\\d\\d", "-?\\d+\\.\\d\\d", "\\d+\\.\\d\\ds"}},
    {"iaddi", 3, "突加电流曲线", {}, {}},
    {"ijv", 4, "突卸电压曲线", {"A相瞬时电压偏差", "A相最大电压(V):", "恢复时间(秒)："},
     {"δu%: -?\\d+\\.\\d\\d", "-?\\d+\\.\\dV", "\\d+\\.\\ds"}},
    {"ijf", 5, "突卸频率曲线", {"瞬态频率偏差", "最大频率：", "恢复时间(秒)："},
     {"δf%: -?\\d+\\.\\d\\d", "-?\\d+\\.\\d\\d", "\\d+\\.\\d\\ds"}},
    {"iji", 6, "突卸电流曲线", {}, {}},
    {"ixbu", 7, "电压谐波曲线", {}, {}},
    {"ixbi", 8, "电流谐波曲线", {}, {}},
};

class TransientSheetTitles : public WiredMainTest {
protected:
    records::RecordBooks& books() const { return w->records()->books; }
};

bool whole(const QString& text, const char* pattern)
{
    return QRegularExpression(QStringLiteral("^%1$").arg(QString::fromUtf8(pattern))).match(text).hasMatch();
}

}  // namespace

TEST_F(TransientSheetTitles, EachSheetAndItsPageNameTheCurveAndLabelTheResults)
{
    find(QStringLiteral("xpcmdbutton1_6"))->click();  // 召测瞬态数据
    ASSERT_TRUE(wait_for([] { return !app().link_busy; }, 30000));
    ASSERT_EQ(status(), QStringLiteral("召测瞬态曲线数据:成功!"));
    for (const CurveSheet& c : kSheets) {
        SCOPED_TRACE(c.item);
        const QString title = QString::fromUtf8(c.title);
        for (const auto& [book, first] : {std::pair{&books().tran_book, 4}, std::pair{&books().print_book, 5}}) {
            const char* which = book == &books().tran_book ? "tran_book" : "print_book";
            for (int i = 0; i < title.size(); ++i)
                EXPECT_EQ(book->text(c.sheet, first + i, 1), QString(title[i])) << which << " row " << first + i;
            for (int k = 0; k < 3; ++k) {
                const int col = std::array{2, 5, 7}[std::size_t(k)];
                const char* label = c.labels[std::size_t(k)];
                EXPECT_EQ(book->text(c.sheet, 13, col), QString::fromUtf8(label ? label : "")) << which;
                const QString value = book->text(c.sheet, 13, col + 1);
                if (label)
                    EXPECT_TRUE(whole(value, c.values[std::size_t(k)]))
                        << which << " column " << col + 1 << ": " << value.toStdString();
                else
                    EXPECT_EQ(value, "") << which << " column " << col + 1;
            }
        }
        if (!pdf_probe::have(QStringLiteral("pdftotext")))
            continue;
        // The page of 打印测试曲线 › that curve.
        app().print_pdf_dir = temp_path(QStringLiteral("pdf-%1").arg(QLatin1String(c.item)));
        QDir().mkpath(app().print_pdf_dir);
        dialogs_.push(true);  // the print dialog: print
        QAction* item = w->action(QLatin1String(c.item));
        ASSERT_NE(item, nullptr);
        item->trigger();
        const QStringList pdfs = pdf_probe::files(app().print_pdf_dir);
        ASSERT_EQ(pdfs.size(), 1);
        ASSERT_EQ(pdf_probe::pages(pdfs[0]), 1);
        const QStringList lines = pdf_probe::text(pdfs[0]).split(u'\n');
        // The title down the left of the curve: a character a line, in order.
        QStringList alone;
        for (const QString& l : lines)
            if (l.trimmed().size() == 1) alone << l.trimmed();
        EXPECT_TRUE(alone.join(QString()).contains(title)) << alone.join(u' ').toStdString();
        // The first result row: each label followed by its value.
        if (c.labels[0]) {
            const Workbook& p = books().print_book;
            const QString row = lines.filter(QString::fromUtf8(c.labels[0])).value(0).simplified();
            const QString want = QStringList{QString::fromUtf8(c.labels[0]), p.text(c.sheet, 13, 3),
                                             QString::fromUtf8(c.labels[1]).trimmed(), p.text(c.sheet, 13, 6),
                                             QString::fromUtf8(c.labels[2]), p.text(c.sheet, 13, 8)}
                                     .join(u' ');
            EXPECT_EQ(row.toStdString(), want.toStdString());
        }
    }
}
