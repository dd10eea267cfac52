#pragma once
// The sudden load application (突加) and removal (突卸) results and curves
// from the meter's page 1 into the transient sheets and the record's data
// book, and the drawing data of the six transient sheets.
//
// Each reader first reads everything it needs into memory and only then
// writes the books, so a fetch the user gives up (or the link fails) leaves
// the record as it was; fetch_transient_data writes both tests only when both were read.
#include "link/endpoint.h"
#include "workbook/workbook.h"

#include <QString>
#include <QStringList>
#include <array>
#include <functional>
#include <optional>
#include <vector>

namespace testcontrol {

enum class SuddenKind { On, Off };  // 突加 (code 36), 突卸 (code 37)

struct SuddenLoadData {
    SuddenKind kind = SuddenKind::On;
    bool has_results = false;        // false when the user chose Ignore
    std::array<float, 20> extreme{};
    int count = 0, divisor = 0;
    std::vector<double> axis;        // 800 time values
    std::array<std::vector<float>, 9> curves;  // 800 points each
};

// What one transient sheet shows: the chart's points, labels and scale.
struct TransientCurves {
    int sheet = 1;
    int points = 0;
    std::array<std::vector<float>, 4> values;  // subsets 0..3
    QStringList labels;
    double axis_min = 0, axis_max = 1;
};

class TransientFetch {
public:
    struct Books {
        Workbook* tran = nullptr;
        Workbook* print = nullptr;
        Workbook* data = nullptr;
    };
    struct Host {
        std::function<QString()> station_text;          // Combo1
        std::function<void(const QString&)> status;     // status line of the job
        // Fills the chart for one sheet and puts its pictures on the sheet.
        std::function<void(const TransientCurves&)> draw;
    };

    TransientFetch(meter::LinkEndpoint& ep, Books books, Host host);

    // Reads one test's block (with the retry boxes); nullopt when the user
    // ended it or the count could not be read.
    std::optional<SuddenLoadData> read(SuddenKind kind);
    // read(), again while the link cannot vouch for a reply it took; none
    // when a reply stays in doubt.
    std::optional<SuddenLoadData> read_vouched(SuddenKind kind);
    // Writes a read test into the result tables and the data book.
    void store(const SuddenLoadData& d);
    // read + store.
    bool fetch_load_application();
    bool fetch_load_removal();

    // The fetch behind "召测瞬态数据" (page 1 already locked by the caller).
    bool fetch_transient_data();

    // Sheet i's drawing data from the data book (also the record loader's).
    static TransientCurves curves_of(const Workbook& data, int sheet);

private:
    // read()'s end when the user declines a retry; noted for read_vouched.
    std::optional<SuddenLoadData> stopped_by_user();
    QString station() const;
    meter::ReadResult read_regs(int reg, int tp, int count);

    meter::LinkEndpoint& ep_;
    Books b_;
    Host host_;
    bool user_stopped_ = false;  // the last read() ended in the user's "no"
};

}  // namespace testcontrol
