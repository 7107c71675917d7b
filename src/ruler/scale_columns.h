#pragma once

#include <cstdint>

#include "ruler/geometry.h"

// Which scale positions a drawing pass visits: only those whose pixel column can show on the
// ruler, and only one per column. The work follows the ruler's width in pixels, never the
// number of millimetres on its scale.

// Scale positions, first .. last; empty when first > last.
struct PositionRange {
    std::int64_t first;
    std::int64_t last;
};

// The pixel column a drawing pass puts a scale position in, RoundToPixel(ScaleToX + offset)
// with the offset in pixels. Columns never fall as positions rise on a positive span (never
// rise on a negative one), so the positions of one column, or of a stretch of columns, are
// consecutive and found by search instead of by walking millimetre by millimetre.
class Columns {
public:
    Columns(const ScaleMapping& m, long double offset);

    std::int32_t at(std::int64_t pos) const;
    // The positions of the scale whose column lies within left .. right.
    PositionRange within(std::int32_t left, std::int32_t right) const;
    // The first position after pos, up to last, in another column than pos; last + 1 if none.
    std::int64_t nextColumn(std::int64_t pos, std::int64_t last) const;

private:
    std::int64_t guess(long double x) const;

    ScaleMapping m_mapping;
    long double m_offset;
    int m_direction;
};

// Smallest multiple of step at or above p.
std::int64_t CeilToMultiple(std::int64_t p, std::int64_t step);

// Calls draw(pos, column) for the positions of range that wanted admits, taking them only
// among the multiples of step, and once per column: the positions that land on the column
// just drawn are skipped. For ticks that changes no pixel; for figures and sign marks it only
// leaves out text and marks piled on one spot, which takes 10 mm or more to a pixel.
template <typename Wanted, typename Draw>
void SweepColumns(const Columns& columns, PositionRange range, std::int64_t step, Wanted wanted,
                  Draw draw) {
    const auto next = [&](std::int64_t p) {
        p = CeilToMultiple(p, step);
        while (p <= range.last && !wanted(p)) p += step;
        return p;
    };
    std::int64_t p = next(range.first);
    if (p > range.last) return;
    std::int32_t x = columns.at(p);
    for (;;) {
        draw(p, x);
        std::int64_t q = next(p + 1);
        if (q > range.last) return;
        std::int32_t qx = columns.at(q);
        if (qx == x) {
            q = next(columns.nextColumn(p, range.last));
            if (q > range.last) return;
            qx = columns.at(q);
        }
        p = q;
        x = qx;
    }
}
