#pragma once

// A grid of whole values lo, lo + grid, ..., hi, for tests that check that draws reach exactly
// those values.

#include <set>

struct Grid {
    int lo;
    int hi;
    int grid;
};

inline std::set<int> valuesOf(Grid g) {
    std::set<int> values;
    for (int v = g.lo; v <= g.hi; v += g.grid) values.insert(v);
    return values;
}
