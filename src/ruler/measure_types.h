#pragma once

#include <cstdint>

// The ruler's enumerated properties: plain values, usable without the widget.

// Which figures or sign marks label the scale.
enum class TTypeCharacterCM : std::uint8_t {
    cmNone,
    cm01Continue,
    cm01New,
    cm05Continue,
    cm05New,
    cm10,
    cmSign
};
// Which unit caption is drawn under the scale's end.
enum class TTypeUnitKind : std::uint8_t { ukNone, ukJapanese, ukEnglish };
// Whether figures may stand at the scale's two ends.
enum class TTypeFigureBothEnds : std::uint8_t { fbeNone, fbeRightOnly, fbeExist };
// Whether 100 mm ticks are drawn at the scale's two ends.
enum class TTypeScaleBothEnds : std::uint8_t { sbeNone, sbeRightOnly, sbeExist };
// The finest tick interval.
enum class TTypeScaleInterval : std::uint8_t { si01, si02, si05, si10 };
