#pragma once

#include <cstdint>
#include <random>

// What one problem may be: the teacher's limits and the rulers' scale, in millimetres.
struct ProblemLimits {
    int lengthMin = 0;
    int lengthMax = 200;
    int standardStart = 0;
    int spread = 0;
    int step = 1;
    int scaleMin = 0;
    int scaleMax = 200;
};

struct Problem {
    int length = 0;  // millimetres
    int start = 0;   // scale position, millimetres
};

// Draws one problem: a length (the minimum plus a random offset) and a start point (the
// standard start plus a random offset within the spread), each offset rounded down to the
// step. The start never lies left of the scale, and the far end never passes the scale's
// end or the length maximum, as far as the ruler's own clamps allow.
Problem DrawProblem(std::mt19937_64& generator, const ProblemLimits& limits);

// The seed of the counter-th draw from a base (the clock, or a fixed seed): the counter is
// spread over all 64 bits, so two draws with the same base still differ widely.
std::uint64_t ProblemSeed(std::uint64_t base, std::uint64_t counter);
