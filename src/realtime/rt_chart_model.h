#pragma once
// The points of the real-time chart: nine quantities per inspection tick and
// the tick's time label. It holds as many points as the real-time log has
// rows (65501); only when the log starts overwriting its oldest rows does
// the chart let its oldest point go. The chart widget shows a window of it.
#include <QString>
#include <array>
#include <cstdint>
#include <deque>

namespace realtime {

constexpr int kChartSubsets = 9;
using ChartPoint = std::array<float, kChartSubsets>;

// Subset labels, read-out captions and their patterns, alarm_limits pairs.
struct ChartSubset {
    const char* label;
    const char* caption;
    const char* pattern;
    int upper, lower;
    unsigned rgb;
};
const std::array<ChartSubset, kChartSubsets>& chart_subsets();

class RtChartModel {
public:
    explicit RtChartModel(int capacity = 65501);

    void clear();
    void append(const QString& label, const ChartPoint& y);

    int count() const { return static_cast<int>(points_.size()); }
    int capacity() const { return capacity_; }
    // Graph x of a held point: 1 for the very first point appended since the
    // last clear, one unit per point.
    std::int64_t x_of(int index) const { return dropped_ + index + 1; }
    float value(int subset, int index) const;
    QString label(int index) const;

    // The values at graph x (linear between neighbours, the last point's
    // value at and beyond the last point); false outside 1..65500 or where
    // no point is held.
    struct Readout {
        ChartPoint v{};
        QString label;
    };
    bool readout(double gx, Readout* out) const;

private:
    struct Stored {
        ChartPoint y;
        char label[8];  // "hh:mm:ss"; other labels go to long_labels_
        std::int32_t long_label = -1;
    };
    std::deque<Stored> points_;
    std::deque<QString> long_labels_;
    std::int64_t dropped_ = 0;
    std::int64_t long_dropped_ = 0;
    int capacity_;
};

// The read-out light's alarm state: outside its limits (an upper limit of 0
// means none), regardless of whether alarms are enabled.
bool readout_alarm(float v, float upper, float lower);

// The top of the chart's Y scale for the vertical slider's value (0..100).
double y_max_for_slider(int v);

}  // namespace realtime
