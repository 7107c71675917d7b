#pragma once

#include <QFont>
#include <QRect>
#include <QString>
#include <array>

class QPainter;

// Where the marks of an answer key and a set's footer go on a sheet, in designed pixels: what
// the output room needs to know of a sheet beyond painting it.
struct TSheetPlaces {
    // The key's heading takes the place of the date-and-name line.
    QPoint heading;
    QFont headingFont;
    // The date-and-name line's name field, after "名前" to the line's end (its top to its
    // baseline), and the line's font without its underline: where a class list's name goes.
    QRectF nameField;
    QFont nameFont;
    // The font of the small texts a set adds, the key's note on a common mistake and the footer;
    // their sizes are the output room's.
    QFont smallFont;
    struct Problem {
        int length = 0;  // the bar's length and start, millimetres
        int start = 0;
        // The bar's first and last pixel columns and the rows its end lines span down across the
        // scale; columns outside [0, clip) are off the ruler and not marked.
        int firstColumn = 0;
        int lastColumn = 0;
        int clipLeft = 0;
        int clipRight = 0;
        int top = 0;
        int bottom = 0;
        // The answer blank: its top-left corner, caption, font and lowest row.
        QPoint blank;
        QString blankCaption;
        QFont blankFont;
        int blankBottom = 0;
    };
    std::array<Problem, 6> problems;
    int unit = 0;  // the row of the answer unit's choice table
    // The footer starts right of this column and must end left of that one, on this row's top.
    int footerLeft = 0;
    int footerRight = 0;
    int footerTop = 0;
};

// Whatever paints a sheet and draws a set's sheet k: the window's sheet, as the output room sees
// it. All painting is in designed pixels.
class TSheetSource {
public:
    virtual ~TSheetSource() = default;
    // The title of a PDF file or a print job.
    virtual QString DocumentTitle() const = 0;
    // The sheet: one rectangle that holds every part of it.
    virtual QRect SheetRect() const = 0;
    // The pupil's sheet as it is printed.
    virtual void PaintSheet(QPainter& painter) const = 0;
    // The sheet without its date-and-name line, beneath an answer key's marks.
    virtual void PaintKeyBase(QPainter& painter) const = 0;
    virtual TSheetPlaces SheetPlaces() const = 0;
    // Puts sheet `sheet` of the set `code` on the sheet: the same problems for the same code,
    // sheet and settings, whenever and wherever they are drawn.
    virtual void DrawSetSheet(const QString& code, int sheet) = 0;
    // Around a set: the source keeps what it shows before, and afterwards shows new problems
    // (made) or the kept ones again.
    virtual void BeginSet() = 0;
    virtual void EndSet(bool made) = 0;
};
