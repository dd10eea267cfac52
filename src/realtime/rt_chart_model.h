#pragma once
// The points of the real-time chart: nine quantities per inspection tick and
// the tick's time label. It holds as many points as the real-time log has
// rows (65501); only when the log starts overwriting its oldest rows does
// the chart let its oldest point go. The chart widget shows a window of it.
#include <QString>
#include <algorithm>
#include <array>
#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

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
    // fn(const ChartPoint&) for the held points first..last (indexes), in
    // order: a paint walks the points it draws without a look-up each.
    template <class Fn> void for_each_point(int first, int last, Fn fn) const
    {
        points_.for_each(std::size_t(std::max(first, 0)), std::size_t(std::min(last, count() - 1) + 1),
                         [&](const Stored& s) { fn(s.y); });
    }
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
    // 40 bytes a point: the values and the label, a time of day "hh:mm:ss"
    // as its seconds, any other label as its place in long_labels_.
    struct Stored {
        ChartPoint y;
        std::uint32_t label;  // seconds, or kLongLabel | place
    };
    static constexpr std::uint32_t kLongLabel = 0x80000000u;
    // The points in blocks of a thousand: no allocator overhead a point,
    // and the oldest block goes as a whole once its points are dropped.
    class Points {
    public:
        std::size_t size() const { return size_; }
        bool empty() const { return size_ == 0; }
        const Stored& operator[](std::size_t i) const
        {
            const std::size_t j = first_ + i;
            return blocks_[j / kBlock][j % kBlock];
        }
        const Stored& front() const { return (*this)[0]; }
        // fn(const Stored&) for the points i..end-1, a block at a time.
        template <class Fn> void for_each(std::size_t i, std::size_t end, Fn fn) const
        {
            for (std::size_t j = first_ + i, stop = first_ + end; j < stop;) {
                const Stored* b = blocks_[j / kBlock].get();
                const std::size_t block_end = std::min(stop, (j / kBlock + 1) * kBlock);
                for (; j < block_end; ++j) fn(b[j % kBlock]);
            }
        }
        void push_back(const Stored& s);
        void pop_front();
        void clear();

    private:
        static constexpr std::size_t kBlock = 1024;
        std::vector<std::unique_ptr<Stored[]>> blocks_;
        std::size_t first_ = 0, size_ = 0;
    };
    Points points_;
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
