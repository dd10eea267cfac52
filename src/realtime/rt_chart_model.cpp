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

RtChartModel::RtChartModel(int capacity) : capacity_(capacity > 0 ? capacity : 1) {}

void RtChartModel::clear()
{
    points_.clear();
    long_labels_.clear();
    dropped_ = 0;
    long_dropped_ = 0;
}

void RtChartModel::append(const QString& label, const ChartPoint& y)
{
    if (count() >= capacity_) {
        if (points_.front().long_label >= 0) {
            long_labels_.pop_front();
            ++long_dropped_;
        }
        points_.pop_front();
        ++dropped_;
    }
    Stored s{y, {}, -1};
    const QByteArray latin = label.toLatin1();
    if (label.size() == 8 && latin.size() == 8 && QString::fromLatin1(latin) == label) {
        std::memcpy(s.label, latin.constData(), 8);
    } else {
        s.long_label = static_cast<std::int32_t>(long_labels_.size() + long_dropped_);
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
    if (s.long_label >= 0)
        return long_labels_[static_cast<std::size_t>(s.long_label - long_dropped_)];
    return QString::fromLatin1(s.label, 8);
}

bool RtChartModel::readout(double gx, Readout* out) const
{
    if (!(gx >= 1.0) || gx > 65500.0 || points_.empty())
        return false;
    const auto kg = static_cast<std::int64_t>(std::floor(gx)) - 1;  // global 0-based
    std::int64_t k = kg - dropped_;
    if (k < 0)
        return false;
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
    return !((upper == 0.0f || x <= limit_value(upper)) && x >= limit_value(lower));
}

double y_max_for_slider(int v) { return (100.0 - (v > 99 ? 99.75 : v)) * 100.0; }

}  // namespace realtime
