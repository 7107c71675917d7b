#pragma once

#include <cstdint>

// How a ruler keeps its bar on its scale (positions and lengths in millimetres). The ruler's
// writers apply these rules; whoever draws problems for a ruler uses the same ones to know in
// advance what the ruler will show.

// A length is held within the scale's range of positions.
constexpr std::int32_t ClampBarLength(std::int32_t length, std::int32_t scaleMin,
                                      std::int32_t scaleMax) {
    if (length > scaleMax) length = scaleMax;
    if (length < scaleMin) length = scaleMin;
    return length;
}

// A start point past the scale's end moves to one millimetre before it; one before the scale's
// start moves to the start. (The scale's end always lies above its start.)
constexpr std::int32_t ClampBarStart(std::int32_t start, std::int32_t scaleMin,
                                     std::int32_t scaleMax) {
    if (start > scaleMax) start = scaleMax - 1;
    if (start < scaleMin) start = scaleMin;
    return start;
}
