#pragma once

// What the grading tests share: a small scan of a class set made as a copier makes it (the scan
// tests' sheets), the layout they are read with, and gradings made by hand over small files.

#include <QRectF>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

#include "grading/grading.h"
#include "model/set_page_layout.h"
#include "test_sheets.h"

namespace grading_support {

// Marks as the tables of marks write them.
inline constexpr TMark C = TMark::Correct;
inline constexpr TMark W = TMark::Wrong;
inline constexpr TMark E = TMark::EndReading;
inline constexpr TMark U = TMark::Unmarked;

inline const QString kSetA = QStringLiteral("7K2MQX");
inline const QString kSetB = QStringLiteral("3HBZ0P");

// Where the scan tests' sheet writes its title (the longest, 長さはいくらでしょう。), millimetres.
inline constexpr QRectF kTitle{25, 18, 70, 7};

// The scan tests' layout, with the title.
std::optional<TSetPageLayout> layoutFor(const TSetMark& mark);

// One page of the copier's stack: the sheet, and the file and page it lands in.
struct ScanPage {
    test_sheets::Sheet sheet;
    int file = 0;  // index in SyntheticScan::files
    int pageInFile = 1;
};

// A stack of six small pages in three files: set A's sheet 2, set B's sheet 1 (turned upside
// down), set A's key 2 and the blank back of a sheet in one PDF; set A's sheet 1 and sheet 2
// again (written differently) as two PNG files.
struct SyntheticScan {
    QStringList files;
    std::vector<ScanPage> pages;
};
SyntheticScan writeScan(const QString& folder);

// One page scanned as a PNG file in folder, turned by angle degrees; its absolute path.
QString writeScanImage(const QString& folder, const QString& name, const test_sheets::Sheet& sheet,
                       double angle, unsigned seed = 1);

// The grading that scan must give: the sheets A1, A2 and B1 with the pages they come from.
struct ExpectedSheet {
    int page;  // index in the stack
    std::array<bool, kMarkProblems> empty;
};
std::vector<ExpectedSheet> expectedSheets();

// A small file of the given bytes in folder (a test fails when it cannot be written); its
// absolute path.
QString writeFile(const QString& folder, const QString& name, const QByteArray& bytes);

// A grading made by hand: sheets 1 … marks.size() of set code in unit `unit`, on pages 1, 2, …
// of one file "scan.pdf" (a few bytes) written in folder, each with the marks given (a row of
// six per sheet) and the answers marked Wrong taken as empty when `wrongIsEmpty`.
TGrading handMadeGrading(const QString& folder, const QString& code, int unit,
                         const std::vector<std::array<TMark, kMarkProblems>>& marks,
                         bool wrongIsEmpty = false);

}  // namespace grading_support
