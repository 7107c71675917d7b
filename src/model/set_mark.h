#pragma once

#include <QString>
#include <QStringView>
#include <array>
#include <optional>

#include "model/field_limits.h"
#include "model/sheet_design.h"

// The mark of a class-set page: a short text, carried by the page's QR code, that holds all that
// grading needs — the set's code, the sheet's number, pupil's page or key, the answer unit and
// the six problems — so that a scan is graded without the settings or the generator, on any
// machine and by any later version.
//
// Version 2 (and version 1 before it: the same tokens) reads, tokens parted by one space:
//   OX2 7K2MQX 12/30 P2 20+35 0+120 5+60 10+45 0+100 30+25
//   │   │      │     ││ └ start+length of each bar, whole millimetres, left to right, top down
//   │   │      │     │└ the answer unit: 0 センチメートル, 1 cm, 2 cm,mm, 3 なし
//   │   │      │     └ P the pupil's page, K its key
//   │   │      └ sheet k of N
//   │   └ the set code, canonical
//   └ "OX" and the version
// A sheet taller than designed (its settings line wrapped) has one more token before the bars,
// its height in designed pixels, e.g. "H744": the page is fitted to the whole sheet, so the
// reader needs it to know where on the paper everything lies.
// Only characters of a QR code's alphanumeric mode (capitals, digits, space, $%*+-./:) are used,
// which packs 5.5 bits a character against 8 in byte mode: a typical mark of 55 characters fits
// a version-4 code (33 × 33 modules) at error correction level Q.
// The version also says where the page puts its marks (set_page_layout.h): version 1 pages had
// the QR code in the sheet's answer column, version 2 pages have it in a column beside the sheet.
// Both are read, so pages printed before still grade.

inline constexpr int kSetMarkVersion = 2;
inline constexpr int kOldestSetMarkVersion = 1;
inline constexpr int kMarkProblems = 6;

// One bar as the mark holds it, in whole millimetres of the ruler's scale.
struct TMarkProblem {
    int start = 0;
    int length = 0;
    friend bool operator==(const TMarkProblem&, const TMarkProblem&) = default;
};

struct TSetMark {
    int version = kSetMarkVersion;  // what the page was printed with
    QString code;                   // canonical set code (ParseSetCode)
    int sheet = 1;                  // 1 .. sheets
    int sheets = 1;                 // kMinSheets .. kMaxSheets
    bool key = false;               // the answer key rather than the pupil's page
    int unit = 0;                   // row of kUnitChoices
    // The sheet's height, designed pixels: as designed, or more when its settings line wraps.
    int sheetHeight = kSheetDesignSize.height();
    std::array<TMarkProblem, kMarkProblems> problems{};
    friend bool operator==(const TSetMark&, const TSetMark&) = default;
};

// The end of the largest scale the program draws (millimetres): the scale maximum's own limit.
// No printed bar reaches further.
inline constexpr int kMarkScaleEnd = kScaleMaxLimits.max;

// Whether a bar lies on the largest scale the program draws: it starts at 0 or after and ends
// (start + length) at kMarkScaleEnd at the latest.
bool MarkBarOnTheLargestScale(const TMarkProblem& problem);

// The mark's text, in the mark's version, or an empty text when a field lies outside what a mark
// can hold (a version this program does not write, a code that is not canonical, a sheet outside 1
// .. sheets, an unknown unit, a bar not on the largest scale: ending past 1000 mm).
QString SetMarkText(const TSetMark& mark);

// The mark a text holds, or none for anything that is not exactly a mark of a version this
// program reads: strict, so a misread code is refused rather than graded.
std::optional<TSetMark> ParseSetMark(QStringView text);

// The version of a text that looks like a mark ("OX" and a version number, then a space), of any
// version, so that a sheet from a later version can be told from a foreign code; none otherwise.
std::optional<int> SetMarkVersion(QStringView text);
