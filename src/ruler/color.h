#pragma once

#include <QColor>
#include <cstdint>

class QPalette;

// A colour as the sheet stores it: 0x00BBGGRR for an RGB colour, or a system colour
// (top bit set, low byte the system-colour index) resolved through the palette when drawn.
using TColor = std::uint32_t;

inline constexpr TColor clBlack = 0x000000;
inline constexpr TColor clWhite = 0xFFFFFF;
inline constexpr TColor clRed = 0x0000FF;
inline constexpr TColor clBlue = 0xFF0000;
inline constexpr TColor clSilver = 0xC0C0C0;
inline constexpr TColor clGray = 0x808080;
inline constexpr TColor clWindow = 0x80000005;
inline constexpr TColor clWindowText = 0x80000008;
inline constexpr TColor clBtnFace = 0x8000000F;

constexpr bool IsSystemColor(TColor c) {
    return (c & 0x80000000u) != 0;
}

// Resolves a colour for drawing; system colours come from the palette.
QColor ResolveColor(TColor c, const QPalette& palette);
