#include "model/problems.h"

#include <algorithm>
#include <cstdint>

#include "ruler/bar_rules.h"

namespace {

// Random(n): uniform in 0 .. n - 1; an empty range (n <= 0) gives 0.
int randomBelow(std::mt19937_64& generator, long long n) {
    if (n <= 1) return 0;
    std::uniform_int_distribution<long long> distribution(0, n - 1);
    return int(distribution(generator));
}

// SplitMix64: spreads a counter over all 64 bits so that consecutive seeds differ widely.
std::uint64_t mix(std::uint64_t x) {
    x += 0x9E3779B97F4A7C15ull;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
    return x ^ (x >> 31);
}

std::int32_t toInt32(long long v) {
    return std::int32_t(std::clamp<long long>(v, INT32_MIN, INT32_MAX));
}

}  // namespace

Problem DrawProblem(std::mt19937_64& generator, const ProblemLimits& l) {
    const long long s = std::max(l.step, 1);
    // Bars start on the scale and end on it and within the length maximum.
    const long long startBase = std::max<long long>(l.standardStart, l.scaleMin);
    const long long endMax = std::min<long long>(l.lengthMax, l.scaleMax);
    const long long n = endMax - l.lengthMin + 1 - startBase - l.spread;
    const long long r = randomBelow(generator, n);
    long long length = l.lengthMin + (r / s) * s;
    const long long q = randomBelow(generator, static_cast<long long>(l.spread) + 1);
    long long start = startBase + (q / s) * s;

    // Where the range is too narrow for both, the far end wins over the shortest length.
    if (start + length > endMax) length = std::max<long long>(endMax - start, 0);
    Problem p;
    p.length = ClampBarLength(toInt32(length), l.scaleMin, l.scaleMax);
    // A ruler raises a length below its scale minimum; move the start back if that helps.
    if (start + p.length > endMax) start = std::max<long long>(endMax - p.length, l.scaleMin);
    p.start = ClampBarStart(toInt32(start), l.scaleMin, l.scaleMax);
    return p;
}

std::uint64_t ProblemSeed(std::uint64_t base, std::uint64_t counter) {
    return base ^ mix(counter);
}
