#include "ruler/scale_columns.h"

#include <algorithm>

namespace {

// Smallest p in [lo, hi] for which past(p) holds, or hi + 1 when none does; past must be false
// up to some position and true from there on. The search gallops out from guess, so a guess
// near the answer costs a few calls and a poor one about twice a bisection.
template <typename Past>
std::int64_t firstPast(std::int64_t lo, std::int64_t hi, std::int64_t guess, Past past) {
    if (lo > hi) return lo;
    std::int64_t a = lo;      // every position below a fails
    std::int64_t b = hi + 1;  // b passes, or is hi + 1
    const std::int64_t g = std::clamp(guess, lo, hi);
    if (past(g)) {
        b = g;
        for (std::int64_t step = 1; b - a >= step; step *= 2) {
            if (!past(b - step)) {
                a = b - step + 1;
                break;
            }
            b -= step;
        }
    } else {
        a = g + 1;
        for (std::int64_t step = 1; b - a >= step; step *= 2) {
            if (past(a + step - 1)) {
                b = a + step - 1;
                break;
            }
            a += step;
        }
    }
    while (a < b) {
        const std::int64_t mid = a + (b - a) / 2;
        if (past(mid))
            b = mid;
        else
            a = mid + 1;
    }
    return a;
}

// 1 when x rises with the position, -1 when the ruler is narrower than its margins, 0 when
// every position lies on the left margin.
int direction(const ScaleMapping& m) {
    const std::int64_t span = std::int64_t(m.width) - m.marginLeft - m.marginRight;
    return span > 0 ? 1 : span < 0 ? -1 : 0;
}

}  // namespace

std::int64_t CeilToMultiple(std::int64_t p, std::int64_t step) {
    const std::int64_t r = p % step;
    if (r == 0) return p;
    return r > 0 ? p + step - r : p - r;
}

Columns::Columns(const ScaleMapping& m, long double offset)
    : m_mapping(m), m_offset(offset), m_direction(direction(m)) {}

std::int32_t Columns::at(std::int64_t pos) const {
    return RoundToPixel(::ScaleToX(m_mapping, std::int32_t(pos)) + m_offset);
}

PositionRange Columns::within(std::int32_t left, std::int32_t right) const {
    const std::int64_t min = m_mapping.scaleMin;
    const std::int64_t max = m_mapping.scaleMax;
    if (m_direction == 0) {
        const std::int32_t x = at(min);
        return x >= left && x <= right ? PositionRange{min, max} : PositionRange{min, min - 1};
    }
    // Search from the side where the scale enters the range of columns.
    const long double enter = m_direction > 0 ? left - 0.5L : right + 0.5L;
    const long double leave = m_direction > 0 ? right + 0.5L : left - 0.5L;
    const auto reached = [&](std::int64_t p) {
        return m_direction > 0 ? at(p) >= left : at(p) <= right;
    };
    const auto beyond = [&](std::int64_t p) {
        return m_direction > 0 ? at(p) > right : at(p) < left;
    };
    const std::int64_t first = firstPast(min, max, guess(enter), reached);
    const std::int64_t last = firstPast(first, max, guess(leave), beyond) - 1;
    return {first, last};
}

std::int64_t Columns::nextColumn(std::int64_t pos, std::int64_t last) const {
    if (m_direction == 0) return last + 1;
    const std::int32_t x = at(pos);
    return firstPast(pos + 1, last, guess(x + m_direction * 0.5L),
                     [&](std::int64_t p) { return at(p) != x; });
}

// A position near the one at column x.
std::int64_t Columns::guess(long double x) const {
    const long double p = XToScale(m_mapping, x - m_offset);
    if (!(p >= m_mapping.scaleMin)) return m_mapping.scaleMin;  // also NaN
    if (p > m_mapping.scaleMax) return m_mapping.scaleMax;
    return std::int64_t(p);
}
