#pragma once

#include <QFont>
#include <QPalette>
#include <QRect>
#include <QString>
#include <QTransform>
#include <cstdint>
#include <optional>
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
    ~Canvas();
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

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
        QString key;  // QFont::key(), for the measures
    };
    // What a text measures in a font (design pixels): its advance, its ink around a baseline at
    // the origin, and the font's ascent.
    struct TextMeasure {
        qreal advance = 0;
        QRectF ink;
        qreal ascent = 0;
    };
    // Measures are kept across canvases, by font and text: a page draws the same few figures on
    // every ruler, and a class set the same on every page.
    static const TextMeasure& measure(const QFont& font, const QString& fontKey,
                                      const QString& text);
    const FontEntry& fontForPixels(int pixels);
    // Fills box with colour. On a PDF (a file or a printer) every change of pen and brush is
    // written out, and a page of rulers is mostly ticks: there the canvas sets them once for a
    // run of boxes of one colour instead of twice for every box.
    void fill(const QRect& box, const QColor& colour);
    // A box without a pen goes into a PDF with a matrix of its own, written out number by number
    // for each box; a run of boxes is therefore filled in the device's coordinates, with the
    // painter's transform set aside until something other than a box is drawn.
    void fillsInDevice();
    void fillsInDesign();
    // True where the text's ink, drawn top-aligned in box, stays a pixel inside it.
    static bool inkStaysInside(const TextMeasure& text, const QRect& box, TTextAlign align);
    QColor color(TColor c) const { return ResolveColor(c, m_palette); }
    int effectivePenWidth() const { return m_penWidth == 0 ? 1 : m_penWidth; }
    // The box a pen of the current width covers when drawn along [a, b) on one axis.
    void strokeSpan(int x1, int y1, int x2, int y2);

    QPainter& m_painter;
    QPalette m_palette;
    QFont m_baseFont;
    std::vector<FontEntry> m_fonts;
    bool m_keepFillState = false;
    // The brush the painter fills boxes with, without a pen; none while something else set them.
    std::optional<QColor> m_fillColour;
    // While boxes are filled in device coordinates: the transform to them, and the painter's own.
    bool m_inDevice = false;
    QTransform m_toDevice;
    QTransform m_world;
    bool m_viewTransform = false;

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
