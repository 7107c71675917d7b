#include "ruler/canvas.h"

#include <QFontMetricsF>
#include <QHash>
#include <QPaintEngine>
#include <QPainter>
#include <algorithm>

namespace {

// More measures than a class set of any settings needs; beyond it the cache starts afresh.
constexpr qsizetype kMeasuresKept = 4096;

}  // namespace

Canvas::Canvas(QPainter& painter, const QPalette& palette, const QFont& baseFont)
    : m_painter(painter), m_palette(palette), m_baseFont(baseFont) {
    m_painter.setRenderHint(QPainter::Antialiasing, false);
    m_painter.setRenderHint(QPainter::TextAntialiasing, true);
    const QPaintEngine* engine = m_painter.paintEngine();
    m_keepFillState = engine && engine->type() == QPaintEngine::Pdf;
}

Canvas::~Canvas() {
    fillsInDesign();
}

void Canvas::fillsInDevice() {
    if (m_inDevice) return;
    const QTransform toDevice = m_painter.deviceTransform();
    // Turned or sheared: the boxes would not stay boxes.
    if (toDevice.type() > QTransform::TxScale) return;
    m_toDevice = toDevice;
    m_world = m_painter.worldTransform();
    m_viewTransform = m_painter.viewTransformEnabled();
    m_painter.setViewTransformEnabled(false);
    m_painter.setWorldTransform(QTransform());
    m_inDevice = true;
}

void Canvas::fillsInDesign() {
    if (!m_inDevice) return;
    m_painter.setWorldTransform(m_world);
    m_painter.setViewTransformEnabled(m_viewTransform);
    m_inDevice = false;
}

void Canvas::fill(const QRect& box, const QColor& colour) {
    if (!m_keepFillState) {
        m_painter.fillRect(box, colour);
        return;
    }
    // The same box as fillRect draws, without the change of pen and brush to and fro around it.
    if (m_fillColour != colour) {
        m_painter.setPen(Qt::NoPen);
        m_painter.setBrush(colour);
        m_fillColour = colour;
    }
    fillsInDevice();
    if (m_inDevice)
        m_painter.drawRect(m_toDevice.mapRect(QRectF(box)));
    else
        m_painter.drawRect(box);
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
    fill(QRect(x1, y1, x2 - x1, y2 - y1), color(m_penColor));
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
        fillsInDesign();
        m_fillColour.reset();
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
        fill(QRect(x1, y1, x2 - x1, y2 - y1), color(m_brushColor));
    if (m_penStyle == TPenStyle::psClear) return;
    const int w = effectivePenWidth();
    const int half = w / 2;
    const int left = x1 - half;
    const int top = y1 - half;
    const int right = x2 - 1 - half + w;  // exclusive
    const int bottom = y2 - 1 - half + w;
    const QColor pen = color(m_penColor);
    fill(QRect(left, top, right - left, w), pen);
    fill(QRect(left, y2 - 1 - half, right - left, w), pen);
    fill(QRect(left, top, w, bottom - top), pen);
    fill(QRect(x2 - 1 - half, top, w, bottom - top), pen);
}

void Canvas::Ellipse(int x1, int y1, int x2, int y2) {
    if (x2 < x1) std::swap(x1, x2);
    if (y2 < y1) std::swap(y1, y2);
    if (x2 - x1 < 1 || y2 - y1 < 1) return;
    fillsInDesign();
    m_fillColour.reset();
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

const Canvas::FontEntry& Canvas::fontForPixels(int pixels) {
    for (const FontEntry& e : m_fonts)
        if (e.pixelSize == pixels) return e;
    QFont f = m_baseFont;
    f.setPixelSize(pixels);
    m_fonts.push_back({pixels, f, f.key()});
    return m_fonts.back();
}

const Canvas::TextMeasure& Canvas::measure(const QFont& font, const QString& fontKey,
                                           const QString& text) {
    // One cache a thread: a page may be drawn into an image on a worker thread too.
    thread_local QHash<QString, TextMeasure> measures;
    const QString key = fontKey + QChar(u'\n') + text;
    auto found = measures.constFind(key);
    if (found != measures.constEnd()) return *found;
    if (measures.size() >= kMeasuresKept) measures.clear();
    const QFontMetricsF metrics(font);
    TextMeasure m;
    m.advance = metrics.horizontalAdvance(text);
    // The glyphs' own outlines: the line's box (boundingRect) reaches up to the ascent, so a
    // top-aligned text would never count as inside and every figure would get a clip.
    m.ink = metrics.tightBoundingRect(text);
    m.ascent = metrics.ascent();
    return *measures.insert(key, m);
}

bool Canvas::inkStaysInside(const TextMeasure& text, const QRect& box, TTextAlign align) {
    if (text.advance > box.width()) return false;  // condensed: keep the clip
    const qreal left = align == TTextAlign::Center  ? box.left() + (box.width() - text.advance) / 2
                       : align == TTextAlign::Right ? box.left() + box.width() - text.advance
                                                    : box.left();
    // The glyphs' ink, placed as drawText places a top-aligned line.
    const QRectF ink = text.ink.translated(left, box.top() + text.ascent);
    const QRectF inside = QRectF(box).adjusted(1, 1, -1, -1);
    return inside.contains(ink);
}

void Canvas::DrawTextInRect(const TRect& r, const QString& text, TTextAlign align) {
    const int width = r.Right - r.Left;
    const int height = r.Bottom - r.Top;
    const int pixels = PointsToPixels(m_fontSize);
    if (text.isEmpty() || width <= 0 || height <= 0 || pixels <= 0) return;
    fillsInDesign();
    m_fillColour.reset();
    const FontEntry& entry = fontForPixels(pixels);
    const TextMeasure& measured = measure(entry.font, entry.key, text);
    const qreal advance = measured.advance;

    const QRect box(r.Left, r.Top, width, height);
    // Clipping matters only where ink would leave the box; where it stays a pixel inside, the
    // clip changes nothing, and leaving it out spares a printer or PDF a clip path per text.
    const bool clipped = !inkStaysInside(measured, box, align);
    const bool condensed = advance > width;
    // The painter's state is kept around a text only where the text changes more of it than
    // its font and pen: on a PDF every restore writes the whole state out again.
    if (clipped || condensed) m_painter.save();
    if (clipped) m_painter.setClipRect(box, Qt::IntersectClip);
    m_painter.setFont(entry.font);
    m_painter.setPen(color(m_fontColor));
    constexpr int kFlags = Qt::AlignTop | Qt::TextSingleLine | Qt::TextDontClip;
    if (condensed) {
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
    if (clipped || condensed) m_painter.restore();
}
