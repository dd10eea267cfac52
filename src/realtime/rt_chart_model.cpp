/*
 * Stores the chart's points in a queue bounded by a fixed capacity and answers look-ups by index
 * or by graph x. Appending to a full queue first lets the oldest point go and counts it in
 * dropped_, so a held point keeps its graph x while its index shifts down. Labels that don't pack
 * into seconds wait in a second queue, which must lose its front together with the point that owns
 * it. The read-out builds on the bounds-checked look-ups and interpolates between neighbours.
 */
#include "realtime/rt_chart_model.h"

#include "realtime/alarms.h"

#include <cmath>
#include <cstring>

namespace realtime {

const std::array<ChartSubset, kChartSubsets>& chart_subsets()
{
    static const std::array<ChartSubset, kChartSubsets> s{{
        {"Ua(V)", "A相电压:", "#####0.00", 0, 1, 0xFFFF00},
        {"Ub(V)", "B相电压:", "#####0.00", 0, 1, 0x00FF00},
        {"Uc(V)", "C相电压:", "#####0.00", 0, 1, 0xFF0000},
        {"Ia(A)", "A相电流:", "#####0.000", 2, 3, 0xFFFF00},
        {"Ib(A)", "B相电流:", "#####0.000", 2, 3, 0x00FF00},
        {"Ic(A)", "C相电流:", "#####0.000", 2, 3, 0xFF0000},
        {"P(kW)", "Σ相功率:", "#####0.00", 4, 5, 0x0000C6},
        {"CosФ", "Σ相 Pf :", "#####0.000", 6, 7, 0xC60000},
        {"F(Hz)", "Σ相频率:", "#####0.00", 8, 9, 0x0000C6},
    }};
    return s;
}

void RtChartModel::Points::push_back(const Stored& s)
{
    const std::size_t j = first_ + size_;
    if (j / kBlock >= blocks_.size()) blocks_.push_back(std::make_unique<Stored[]>(kBlock));
    blocks_[j / kBlock][j % kBlock] = s;
    ++size_;
}

// Needs a held point, since size_ is unsigned and would wrap. first_ stays below kBlock, so the
// oldest point is in blocks_[0].
void RtChartModel::Points::pop_front()
{
    ++first_;
    --size_;
    if (first_ == kBlock) {
        blocks_.erase(blocks_.begin());
        first_ = 0;
    }
}

void RtChartModel::Points::clear()
{
    blocks_.clear();
    first_ = size_ = 0;
}

// At least 1, because append reads front() once the count reaches the capacity.
RtChartModel::RtChartModel(int capacity) : capacity_(capacity > 0 ? capacity : 1) {}

void RtChartModel::clear()
{
    points_.clear();
    long_labels_.clear();
    dropped_ = 0;
    long_dropped_ = 0;
}

namespace {

// The seconds of a label "hh:mm:ss" (minutes and seconds below 60), or -1.
long time_of_day(const QString& label)
{
    if (label.size() != 8 || label[2] != u':' || label[5] != u':') return -1;
    int part[3] = {};
    for (int k = 0; k < 3; ++k) {
        const QChar a = label[3 * k], b = label[3 * k + 1];
        // isDigit also accepts digits of other scripts; these lie above '9' and would not survive
        // the packing.
        if (!a.isDigit() || !b.isDigit() || a.unicode() > '9' || b.unicode() > '9') return -1;
        part[k] = (a.unicode() - '0') * 10 + (b.unicode() - '0');
    }
    if (part[1] > 59 || part[2] > 59) return -1;
    return part[0] * 3600L + part[1] * 60 + part[2];
}

}  // namespace

void RtChartModel::append(const QString& label, const ChartPoint& y)
{
    if (count() >= capacity_) {
        if (points_.front().label & kLongLabel) {
            long_labels_.pop_front();
            ++long_dropped_;
        }
        points_.pop_front();
        ++dropped_;
    }
    Stored s{y, 0};
    if (const long secs = time_of_day(label); secs >= 0) {
        s.label = std::uint32_t(secs);
    } else {
        // The place counts dropped labels too, so it stays valid as the queue's front goes. With
        // one label held and two dropped, the new place is 3, and label() finds it at 3 - 2 = 1.
        s.label = kLongLabel | std::uint32_t(long_labels_.size() + std::size_t(long_dropped_));
        long_labels_.push_back(label);
    }
    points_.push_back(s);
}

float RtChartModel::value(int subset, int index) const
{
    if (index < 0 || index >= count() || subset < 0 || subset >= kChartSubsets)
        return 0.0f;
    return points_[static_cast<std::size_t>(index)].y[static_cast<std::size_t>(subset)];
}

QString RtChartModel::label(int index) const
{
    if (index < 0 || index >= count())
        return {};
    const Stored& s = points_[static_cast<std::size_t>(index)];
    if (s.label & kLongLabel)
        return long_labels_[static_cast<std::size_t>(std::int64_t(s.label & ~kLongLabel) - long_dropped_)];
    const std::uint32_t part[3] = {s.label / 3600, s.label / 60 % 60, s.label % 60};
    QChar text[8];
    for (int k = 0; k < 3; ++k) {
        text[3 * k] = QChar(u'0' + part[k] / 10);
        text[3 * k + 1] = QChar(u'0' + part[k] % 10);
        if (k < 2) text[3 * k + 2] = u':';
    }
    return QString(text, 8);
}

bool RtChartModel::readout(double gx, Readout* out) const
{
    // Written negated so that NaN is refused too.
    if (!(gx >= 1.0) || gx > 65500.0 || points_.empty())
        return false;
    // With gx 5.25 and two points dropped, kg is 4 and k is 2; the result lies 0.25 of the way to
    // the next point.
    const auto kg = static_cast<std::int64_t>(std::floor(gx)) - 1;  // global 0-based
    std::int64_t k = kg - dropped_;
    if (k < 0)
        return false;
    // The last point has no right neighbour, and value() would give 0 for it and bend the line.
    const bool beyond = k >= count() - 1;
    if (beyond)
        k = count() - 1;
    const int i = static_cast<int>(k);
    out->label = label(i);
    for (int s = 0; s < kChartSubsets; ++s) {
        const float y0 = value(s, i);
        if (beyond) {
            out->v[static_cast<std::size_t>(s)] = y0;
            continue;
        }
        const float y1 = value(s, i + 1);
        const float slope = y1 - y0;
        out->v[static_cast<std::size_t>(s)] =
            y0 + slope * static_cast<float>(gx - static_cast<double>(kg + 1));
    }
    return true;
}

bool readout_alarm(float v, float upper, float lower)
{
    const double x = v;
    // Values equal to a limit are inside; NaN fails the comparisons and so alarms.
    return !((upper == 0.0f || x <= limit_value(upper)) && x >= limit_value(lower));
}

// 0 gives 10000 and 99 gives 100; 100 gives 25, not an empty scale.
double y_max_for_slider(int v) { return (100.0 - (v > 99 ? 99.75 : v)) * 100.0; }

}  // namespace realtime
