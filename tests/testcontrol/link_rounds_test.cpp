// Jobs of the wired main window one after the other on the simulated
// meter, after a write or a read whose frame was lost: the next jobs go
// through on the sound line, no write reaches the meter twice, and a fetch
// after a lost page costs that page's request and nothing more.
#include "link/register_map.h"
#include "records/record_session.h"
#include "support/meter_faults.h"
#include "testcontrol/test_control.h"
#include "wired_main.h"

using metersim::Fault;
using testing_support::Cells;

namespace {

// A time-out of the main window's 5000 ms is 500 ms here.
constexpr double kScale = 0.1;

// ---- a lost write, then the same job again and the poll ------------------------

enum class Job { Poll, SuddenLoad };

struct LostWrite {
    const char* name;
    Job job;
    bool last;            // the job's last write (the poll's release), else its first
    Fault::Kind kind;     // NoReply: the request is lost; NoEcho: its echo
    const char* status;   // what the status bar says after the press with the lost write
    const char* box;      // the box that press shows, if any
    QStringList writes;   // the writes that press sends
};
void PrintTo(const LostWrite& l, std::ostream* os) { *os << l.name; }

const char* const kPolled = "0%负载,召测稳态数据:成功!";
// The poll locks and releases twice: before its reads and in them.
const QStringList kPollWrites{"W0=128", "W0=128", "W0=0", "W0=0"};
const QStringList kStartWrites{"W0=36"};
const LostWrite kLostWrites[] = {
    // The poll ends at its first lock, and releases: a lock whose echo was
    // lost may have locked the meter.
    {"LockRequest", Job::Poll, false, Fault::NoReply, "0%负载,召测稳态数据:通讯失败!", "锁定数据失败，请重试！",
     {"W0=128", "W0=0"}},
    {"LockEcho", Job::Poll, false, Fault::NoEcho, "0%负载,召测稳态数据:通讯失败!", "锁定数据失败，请重试！",
     {"W0=128", "W0=0"}},
    // The release is best effort: the poll's values are whole.
    {"ReleaseRequest", Job::Poll, true, Fault::NoReply, kPolled, nullptr, kPollWrites},
    {"ReleaseEcho", Job::Poll, true, Fault::NoEcho, kPolled, nullptr, kPollWrites},
    // 突加 writes the start code 36 to register 0.
    {"StartRequest", Job::SuddenLoad, false, Fault::NoReply, "突加实验:通讯失败!", nullptr, kStartWrites},
    {"StartEcho", Job::SuddenLoad, false, Fault::NoEcho, "突加实验:通讯失败!", nullptr, kStartWrites},
};

class LostWriteThenAgain : public WiredMainTest, public ::testing::WithParamInterface<LostWrite> {
protected:
    // Presses the job's button and waits for its end (the sudden-load
    // test's countdown included); what the status bar then says.
    QString run(Job j)
    {
        find(j == Job::Poll ? QStringLiteral("xpcmdbutton1_0") : QStringLiteral("Btntjtx_0"))->click();
        EXPECT_TRUE(wait_for([] { return !app().link_busy; }, 60000));
        return status();
    }
    static QString success(Job j) { return j == Job::Poll ? kPolled : QStringLiteral("突加实验:成功!"); }
    // The writes one press of the job sends on the sound line.
    static QStringList writes_of(Job j) { return j == Job::Poll ? kPollWrites : kStartWrites; }
    // The writes the meter received, in order.
    QStringList writes() const
    {
        QStringList out;
        for (const QString& f : frames())
            if (f.startsWith(u'W')) out << f;
        return out;
    }
};

}  // namespace

TEST_P(LostWriteThenAgain, TheJobAgainAndThePollGoThroughAndNoWriteIsSentTwice)
{
    const LostWrite& r = GetParam();
    link_->set_time_scale(kScale);
    w->findChild<testcontrol::TestControl*>()->dispatcher().routine().time_scale = 0.01;
    sim_.clear_log();
    QStringList sent;  // the writes of the presses, each once
    int k = 1;
    if (r.last) {
        // A press on the sound line first: the job's last frame is the k-th.
        ASSERT_EQ(run(r.job), success(r.job));
        k = static_cast<int>(sim_.requests().size());
        sent << writes_of(r.job);
    }
    sim_.fault_at(k, {r.kind});
    dialogs_.clear();
    EXPECT_EQ(run(r.job), QString::fromUtf8(r.status));
    EXPECT_EQ(dialogs_.messages(), r.box ? std::vector<QString>{QString::fromUtf8(r.box)} : std::vector<QString>{});
    sent << r.writes;
    sim_.clear_faults();
    dialogs_.clear();
    EXPECT_EQ(run(r.job), success(r.job)) << "the same job again";
    sent << writes_of(r.job);
    EXPECT_EQ(run(Job::Poll), kPolled) << "the poll after it";
    sent << writes_of(Job::Poll);
    EXPECT_TRUE(dialogs_.messages().empty());
    EXPECT_EQ(writes(), sent);
}

INSTANTIATE_TEST_SUITE_P(Writes, LostWriteThenAgain, ::testing::ValuesIn(kLostWrites),
                         [](const auto& i) { return std::string(i.param.name); });

// ---- 召测瞬态数据 after a lost page request ---------------------------------------

namespace {

class TransientFetchAfterALostPage : public WiredMainTest {
protected:
    Cells cells() const
    {
        records::RecordBooks& b = w->records()->books;
        Cells c;
        testing_support::add_cells(c, 1, b.data_book);
        testing_support::add_cells(c, 2, b.tran_book);
        testing_support::add_cells(c, 3, b.print_book);
        return c;
    }
    // Puts back in the record what it held before a fetch.
    void restore(const Cells& before, const Cells& fetched)
    {
        records::RecordBooks& b = w->records()->books;
        Workbook* books[] = {&b.data_book, &b.tran_book, &b.print_book};
        for (const auto& [key, text] : fetched) {
            const auto [book, sheet, row, col] = key;
            const auto was = before.find(key);
            books[book - 1]->set_text(sheet, row, col, was == before.end() ? QString() : was->second);
        }
        ASSERT_TRUE(cells() == before) << "the record as before the fetch";
    }
    // 召测瞬态数据, pressed; what the status bar then says, and the frames the meter received.
    std::pair<QString, std::size_t> fetch()
    {
        sim_.clear_log();
        find(QStringLiteral("xpcmdbutton1_6"))->click();
        EXPECT_TRUE(wait_for([] { return !app().link_busy; }, 60000));
        return {status(), sim_.requests().size()};
    }
};

}  // namespace

TEST_F(TransientFetchAfterALostPage, CompletesAndTheNextFetchSendsNoFrameMore)
{
    link_->set_time_scale(kScale);
    // Every time-axis page holds the same hundred steps: one page's reply
    // is the bytes of any other's.
    sim_.with_model([](metersim::MeterModel& m) {
        for (const meter::RegisterBlock* axis : {&meter::blocks::tj_axis, &meter::blocks::tx_axis})
            for (int k = 0; k < axis->size; ++k) m.set_reg(1, axis->address(0, k), static_cast<std::uint16_t>(1 + k % 100));
    });
    const QString fetched = QStringLiteral("召测瞬态曲线数据:成功!");
    const Cells before = cells();
    const auto [clean_said, clean_frames] = fetch();
    ASSERT_EQ(clean_said, fetched);
    const Cells clean = cells();
    ASSERT_NE(clean, before);

    // The third page of the application test's time axis is not heard.
    restore(before, clean);
    sim_.fault_next_read_of(meter::blocks::tj_axis.address(0, 200), {Fault::NoReply});
    const auto [lost_said, lost_frames] = fetch();
    EXPECT_EQ(lost_said, fetched);
    EXPECT_TRUE(cells() == clean) << "the fetch after the lost page holds the clean fetch's values";
    EXPECT_EQ(lost_frames, clean_frames + 1) << "one request again, nothing read again";

    sim_.clear_faults();
    restore(before, clean);
    const auto [next_said, next_frames] = fetch();
    EXPECT_EQ(next_said, fetched);
    EXPECT_TRUE(cells() == clean) << "the next fetch holds the clean fetch's values";
    EXPECT_EQ(next_frames, clean_frames) << "the next fetch on the sound line";
}
