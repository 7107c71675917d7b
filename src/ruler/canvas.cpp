#include "ruler/canvas.h"

#include <QFontMetricsF>
#include <QPainter>
#include <algorithm>

Canvas::Canvas(QPainter& painter, const QPalette& palette, const QFont& baseFont)
    : m_painter(painter), m_palette(palette), m_baseFont(baseFont) {
    m_painter.setRenderHint(QPainter::Antialiasing, false);
    m_painter.setRenderHint(QPainter::TextAntialiasing, true);
}

void Canvas::MoveTo(int x, int y) {
    m_x = x;
    m_y = y;
}

void Canvas::strokeSpan(int x1, int y1, int x2, int y2) {
    // [x1, x2) x [y1, y2) is the path's own pixels; the pen widens it around the path.
    const int w = effectivePenWidth();
    const int half = w / 2;
    if (x2 - x1 == 1) {
        x1 -= half;
        x2 = x1 + w;
    }
    if (y2 - y1 == 1) {
        y1 -= half;
        y2 = y1 + w;
    }
    m_painter.fillRect(QRect(x1, y1, x2 - x1, y2 - y1), color(m_penColor));
}

void Canvas::LineTo(int x, int y) {
    const int x0 = m_x;
    const int y0 = m_y;
    m_x = x;
    m_y = y;
    if (m_penStyle == TPenStyle::psClear || (x == x0 && y == y0)) return;
    if (y == y0) {
        // The end point is not drawn, whichever way the line runs.
        if (x > x0)
            strokeSpan(x0, y0, x, y0 + 1);
        else
            strokeSpan(x + 1, y0, x0 + 1, y0 + 1);
    } else if (x == x0) {
        if (y > y0)
            strokeSpan(x0, y0, x0 + 1, y);
        else
            strokeSpan(x0, y + 1, x0 + 1, y0 + 1);
    } else {
        QPen pen(color(m_penColor), effectivePenWidth(), Qt::SolidLine, Qt::FlatCap);
        m_painter.setPen(pen);
        m_painter.drawLine(QPointF(x0 + 0.5, y0 + 0.5), QPointF(x + 0.5, y + 0.5));
    }
}

void Canvas::Rectangle(int x1, int y1, int x2, int y2) {
    if (x2 < x1) std::swap(x1, x2);
    if (y2 < y1) std::swap(y1, y2);
    if (x2 == x1 || y2 == y1) return;
    if (m_brushStyle == TBrushStyle::bsSolid)
        m_painter.fillRect(QRect(x1, y1, x2 - x1, y2 - y1), color(m_brushColor));
    if (m_penStyle == TPenStyle::psClear) return;
    const int w = effectivePenWidth();
    const int half = w / 2;
    const int left = x1 - half;
    const int top = y1 - half;
    const int right = x2 - 1 - half + w;  // exclusive
    const int bottom = y2 - 1 - half + w;
    const QColor pen = color(m_penColor);
    m_painter.fillRect(QRect(left, top, right - left, w), pen);
    m_painter.fillRect(QRect(left, y2 - 1 - half, right - left, w), pen);
    m_painter.fillRect(QRect(left, top, w, bottom - top), pen);
    m_painter.fillRect(QRect(x2 - 1 - half, top, w, bottom - top), pen);
}

void Canvas::Ellipse(int x1, int y1, int x2, int y2) {
    if (x2 < x1) std::swap(x1, x2);
    if (y2 < y1) std::swap(y1, y2);
    if (x2 - x1 < 1 || y2 - y1 < 1) return;
    if (m_penStyle == TPenStyle::psClear)
        m_painter.setPen(Qt::NoPen);
    else
        m_painter.setPen(QPen(color(m_penColor), effectivePenWidth()));
    if (m_brushStyle == TBrushStyle::bsSolid)
        m_painter.setBrush(color(m_brushColor));
    else
        m_painter.setBrush(Qt::NoBrush);
    // The outline runs through the centres of the box's outer pixels, so the shape covers
    // the columns x1 .. x2 - 1 and the rows y1 .. y2 - 1.
    m_painter.drawEllipse(QRectF(x1 + 0.5, y1 + 0.5, x2 - x1 - 1, y2 - y1 - 1));
}

const QFont& Canvas::fontForPixels(int pixels) {
    for (const FontEntry& e : m_fonts)
        if (e.pixelSize == pixels) return e.font;
    QFont f = m_baseFont;
    f.setPixelSize(pixels);
    m_fonts.push_back({pixels, f});
    return m_fonts.back().font;
}

bool Canvas::inkStaysInside(const QFont& font, const QString& text, qreal advance, const QRect& box,
                            TTextAlign align) const {
    if (advance > box.width()) return false;  // condensed: keep the clip
    const QFontMetricsF metrics(font);
    const qreal left = align == TTextAlign::Center  ? box.left() + (box.width() - advance) / 2
                       : align == TTextAlign::Right ? box.left() + box.width() - advance
                                                    : box.left();
    // The glyphs' ink, placed as drawText places a top-aligned line.
    const QRectF ink = metrics.boundingRect(text).translated(left, box.top() + metrics.ascent());
    const QRectF inside = QRectF(box).adjusted(1, 1, -1, -1);
    return inside.contains(ink);
}

void Canvas::DrawTextInRect(const TRect& r, const QString& text, TTextAlign align) {
    const int width = r.Right - r.Left;
    const int height = r.Bottom - r.Top;
    const int pixels = PointsToPixels(m_fontSize);
    if (text.isEmpty() || width <= 0 || height <= 0 || pixels <= 0) return;
    const QFont& font = fontForPixels(pixels);
    const qreal advance = QFontMetricsF(font).horizontalAdvance(text);

    const QRect box(r.Left, r.Top, width, height);
    m_painter.save();
    // Clipping matters only where ink would leave the box; where it stays a pixel inside, the
    // clip changes nothing, and leaving it out spares a printer or PDF a clip path per text.
    if (!inkStaysInside(font, text, advance, box, align))
        m_painter.setClipRect(box, Qt::IntersectClip);
    m_painter.setFont(font);
    m_painter.setPen(color(m_fontColor));
    constexpr int kFlags = Qt::AlignTop | Qt::TextSingleLine | Qt::TextDontClip;
    if (advance > width) {
        // Too wide for its box: condense it to the box's width instead of cutting a glyph.
        m_painter.translate(r.Left, 0);
        m_painter.scale(width / advance, 1.0);
        m_painter.drawText(QRectF(0, r.Top, advance, height), kFlags | Qt::AlignLeft, text);
    } else {
        const int h = align == TTextAlign::Center  ? Qt::AlignHCenter
                      : align == TTextAlign::Right ? Qt::AlignRight
                                                   : Qt::AlignLeft;
        m_painter.drawText(QRectF(r.Left, r.Top, width, height), kFlags | h, text);
    }
    m_painter.restore();
}
