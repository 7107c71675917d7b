#pragma once

// The scan tests' own class-set sheets and their scans, made as a school copier makes them, with
// QPainter and QTransform alone: a sheet is drawn in millimetres at a hand-made layout (QR code,
// corner squares, six rulers, writing areas with their underlines and unit texts), digits are
// written into some areas in a handwriting font, and the copier draws it turned, scaled and
// shifted at its resolution, adds noise and compresses it.

#include <QFont>
#include <QImage>
#include <QPainterPath>
#include <QPointF>
#include <QRectF>
#include <QSize>
#include <QString>
#include <QTransform>
#include <array>
#include <optional>
#include <ostream>
#include <vector>

#include "model/set_mark.h"
#include "model/set_page_layout.h"

class QPainter;

// A mark prints as its text, so that a failing comparison says what was read.
inline void PrintTo(const TSetMark& mark, std::ostream* os) {
    *os << SetMarkText(mark).toStdString();
}

namespace test_sheets {

// A4 landscape, millimetres.
inline constexpr QSizeF kPaper{297, 210};

// The hand-made layout for a unit (a row of kUnitChoices): two writing areas per answer for
// "cm, mm", one otherwise.
TSetPageLayout layoutForUnit(int unit);
// The layout provider the tests give the reader.
std::optional<TSetPageLayout> layoutFor(const TSetMark& mark);

// The row of kUnitChoices with this key.
int unitRow(QStringView key);

// A mark of set `code`, sheet k of n, with six fixed problems.
TSetMark markOf(const QString& code, int sheet, int sheets, int unit, bool key = false);

// What is printed and written on one sheet of paper.
struct Sheet {
    enum class Print {
        Marked,       // a class-set page: its QR code and the corner squares
        Unmarked,     // the same sheet printed without marks (a plain worksheet)
        ForeignCode,  // the sheet with someone else's QR code where ours would be
        OnlyCode,     // the QR code without the corner squares
        Nothing       // the back of a sheet: blank paper
    };
    Print print = Print::Marked;
    TSetMark mark;
    QString codeText;  // ForeignCode: the code's text; Marked and OnlyCode: empty for the mark's
    // The pupil's digits: for each answer, one text per writing area; empty for none.
    std::array<std::vector<QString>, kMarkProblems> written;
    int pencil = 70;        // the writing's grey level
    int hiddenSquare = -1;  // a corner square left out (a pupil's thumb, the copier's edge)
};

// A sheet of mark with digits written in the areas named by `pattern` (one character per
// answer: 'w' written, '.' empty; an answer with two areas writes in both or neither).
Sheet writtenSheet(const TSetMark& mark, const char* pattern);

// Where one written text lies on the paper: the outline of its ink, millimetres.
QRectF writtenInk(const TSetPageLayout& layout, int answer, int area, const QString& text);

// The handwriting face the tests write digits in (DkgHandwriting, installed with the project's
// dependencies).
QFont handwriting();

// Draws the sheet on painter, whose units are millimetres on the paper.
void drawSheet(QPainter& painter, const Sheet& sheet);

// How the copier scans a sheet.
struct Copier {
    double dpi = 200;
    double angle = 0;  // degrees, clockwise; about 180 for a sheet fed upside down
    double scale = 1;
    QPointF shift;          // millimetres
    bool sideways = false;  // a portrait image of the landscape sheet (angle about ±90)
    double noise = 0;       // standard deviation of the grey noise, grey levels
    int jpegQuality = -1;   // -1: no JPEG
    bool colour = false;    // RGB rather than grey
    unsigned seed = 1;      // of the noise
};

// The image the copier makes, and the transform from the paper's millimetres to its pixels.
QSize scanSize(const Copier& copier);
QTransform paperToScan(const Copier& copier);
QImage scan(const Sheet& sheet, const Copier& copier);

// The copier on a page the program printed: a page image of pageDpi dots per inch (a rendered
// PDF page, in any orientation), copied as scan() copies a sheet. The copy has the page's paper
// at the copier's resolution, turned a quarter when sideways; the page's centre goes to the
// copy's centre, shifted, and the page turns and scales about it. pageToCopy takes the page
// image's pixels to the copy's.
QSize copySize(QSize pageSize, double pageDpi, const Copier& copier);
QTransform pageToCopy(QSize pageSize, double pageDpi, const Copier& copier);
QImage copyPage(const QImage& page, double pageDpi, const Copier& copier);

// Writes text in the handwriting face, in pencil of this grey level, centred in a writing area of
// the layout (as writtenInk says) onto a page image whose pixels paperToPage gives for the
// paper's millimetres.
void writeDigits(QImage& page, const QTransform& paperToPage, const TSetPageLayout& layout,
                 int answer, int area, const QString& text, int pencil = 70);

// How a pupil's digits look: the handwriting face, and how close together (QFont's percentage
// letter spacing: 100 as the face sets them, less and they touch).
struct Hand {
    QString face = QStringLiteral("Breip");
    double spacing = 100;
    QFont font() const;
};

// Writes text over blank (millimetres on the paper: a caption's gap, its bottom the blank's line)
// as pupils write, in font (at any pixel size), varied by seed: 6 to 12 mm tall, sitting on the
// line, across it (2 mm below) or above it; filling the blank and 2 mm past both sides (wide,
// sprawling digits), or from 2 mm past one side to the other, squeezed smaller and narrower
// when long; in pencil of grey `pencil` (-1: one of 60 to 159, as pencils scan); `big` digits
// are 14 to 16 mm tall, taller than the room above the blank. painter's units are millimetres on
// the paper. Returns the ink's bounding box, millimetres.
QRectF writeAsPupil(QPainter& painter, const QRectF& blank, const QString& text, int seed,
                    const QFont& font, int pencil = -1, bool big = false);
// As writeAsPupil, the writing's outline given (in any units, the text's natural shape).
QRectF writeOutlineAsPupil(QPainter& painter, const QRectF& blank, const QPainterPath& outline,
                           int seed, int pencil = -1, bool big = false);

}  // namespace test_sheets
