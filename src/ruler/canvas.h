#pragma once

#include <QFont>
#include <QPalette>
#include <QRect>
#include <QString>
#include <cstdint>
#include <vector>

#include "ruler/color.h"
#include "ruler/geometry.h"

class QPainter;

enum class TPenStyle : std::uint8_t { psSolid, psClear };
enum class TBrushStyle : std::uint8_t { bsSolid, bsClear };

// Text placement inside a rectangle; the text's top is always at the rectangle's top.
enum class TTextAlign : std::uint8_t { Left, Center, Right };

// A drawing surface with the semantics the ruler was designed for, over a QPainter whose
// coordinates are design pixels:
// - a pen width of 0 draws 1 pixel; a wider pen is centred on its path;
// - LineTo does not draw its end point;
// - Rectangle and Ellipse exclude the right column and the bottom row of their box;
// - a clear brush leaves interiors alone and text never has a background box;
// - text is clipped to its rectangle, and a text wider than the rectangle is condensed
//   horizontally just enough to fit.
// Lines and rectangles are filled as axis-aligned boxes, so they stay exact at 1x and scale
// as vectors onto a printer.
class Canvas {
public:
    Canvas(QPainter& painter, const QPalette& palette, const QFont& baseFont);

    void SetPenColor(TColor c) { m_penColor = c; }
    void SetPenWidth(int w) { m_penWidth = w; }
    void SetPenStyle(TPenStyle s) { m_penStyle = s; }
    void SetBrushColor(TColor c) { m_brushColor = c; }
    void SetBrushStyle(TBrushStyle s) { m_brushStyle = s; }
    void SetFontSize(int points) { m_fontSize = points; }
    void SetFontColor(TColor c) { m_fontColor = c; }

    int PenWidth() const { return m_penWidth; }
    int FontSize() const { return m_fontSize; }

    void MoveTo(int x, int y);
    void LineTo(int x, int y);
    void Rectangle(int x1, int y1, int x2, int y2);
    void Ellipse(int x1, int y1, int x2, int y2);
    void DrawTextInRect(const TRect& r, const QString& text, TTextAlign align);

private:
    struct FontEntry {
        int pixelSize;
        QFont font;
    };
    const QFont& fontForPixels(int pixels);
    // True where the text's ink, drawn top-aligned in box, stays a pixel inside it.
    bool inkStaysInside(const QFont& font, const QString& text, qreal advance, const QRect& box,
                        TTextAlign align) const;
    QColor color(TColor c) const { return ResolveColor(c, m_palette); }
    int effectivePenWidth() const { return m_penWidth == 0 ? 1 : m_penWidth; }
    // The box a pen of the current width covers when drawn along [a, b) on one axis.
    void strokeSpan(int x1, int y1, int x2, int y2);

    QPainter& m_painter;
    QPalette m_palette;
    QFont m_baseFont;
    std::vector<FontEntry> m_fonts;

    TColor m_penColor = clBlack;
    int m_penWidth = 1;
    TPenStyle m_penStyle = TPenStyle::psSolid;
    TColor m_brushColor = clWhite;
    TBrushStyle m_brushStyle = TBrushStyle::bsSolid;
    int m_fontSize = 8;
    TColor m_fontColor = clWindowText;
    int m_x = 0;
    int m_y = 0;
};
