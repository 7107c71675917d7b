#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>
#include <array>

// Where the sheet's parts lie, in designed pixels from the sheet's top-left corner: the window
// builds its sheet from these, and a class-set page's layout (set_page_layout.h) is computed from
// them, so that what is drawn and what a scan reader looks for cannot drift apart.

// The sheet before a wrapped settings line adds to it.
inline constexpr QSize kSheetDesignSize(1022, 732);
// The tallest a sheet can grow with its settings line wrapped many times over.
inline constexpr int kMaxSheetDesignHeight = 2000;

// The six rulers, top down.
inline constexpr QSize kRulerDesignSize(830, 100);
inline constexpr std::array<QPoint, 6> kRulerDesignTopLeft = {
    {{32, 40}, {32, 152}, {32, 264}, {32, 376}, {32, 488}, {32, 600}}};

// The six answer blanks, top down: their captions are drawn in the fixed-pitch Gothic face
// (kBlankPixels high, underlined), whose single-byte characters are half its height wide and whose
// full-width characters its height.
inline constexpr std::array<QPoint, 6> kBlankDesignTopLeft = {
    {{868, 110}, {868, 222}, {868, 334}, {868, 446}, {868, 558}, {868, 662}}};
inline constexpr int kBlankPixels = 13;

// The title, in the proportional face kTitlePixels high; the date-and-name line starts right of
// it at kDateLineLeft.
inline constexpr QPoint kTitleDesignTopLeft(64, 11);
inline constexpr int kTitlePixels = 29;
// The widest title ("何センチメートルでしょう。" in that face) ends this far right of its left
// edge.
inline constexpr int kTitleDesignWidth = 313;
inline constexpr int kDateLineLeft = 456;

// The sheet's foot begins here: the project's name and the settings line (with a set page's
// footer), across the sheet's whole width.
inline constexpr int kFootDesignTop = 720;
