#include "shell/book_fit.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace book_fit {

std::vector<int> fill(const std::vector<int>& group, int room, double min_scale)
{
    const long total = std::accumulate(group.begin(), group.end(), 0L);
    if (total <= 0 || room <= 0)
        return group;
    const double scale = std::max(min_scale, double(room) / double(total));
    std::vector<int> out;
    out.reserve(group.size());
    // Rounded so that the widths add up to the scaled total exactly.
    double acc = 0;
    long given = 0;
    for (int w : group) {
        acc += w * scale;
        const long upto = std::lround(acc);
        out.push_back(int(upto - given));
        given = upto;
    }
    return out;
}

}  // namespace book_fit
