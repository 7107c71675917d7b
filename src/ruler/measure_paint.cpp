// Painting of the ruler: board, edge lines, ticks, figures or sign marks, unit caption
// and bar, in that order. Coordinates are the ruler's own pixels.
#include <QPainter>

#include "ruler/canvas.h"
#include "ruler/fonts.h"
#include "ruler/measure.h"

namespace {

const QString kCaptionJapanese = QStringLiteral("センチメートル");
const QString kCaptionEnglish = QStringLiteral("cm");

// One tick class: which positions it marks and with which length and pen.
struct TickPass {
    bool runs;
    bool (*marks)(std::int32_t pos);
    std::uint8_t length;
    std::uint8_t penWidth;
};

bool mark1mm(std::int32_t p) { return p % 5 != 0; }
bool mark2mm(std::int32_t p) { return p % 2 == 0 && p % 5 != 0; }
bool mark5mm(std::int32_t p) { return p % 5 == 0 && p % 10 != 0; }
bool mark10mm(std::int32_t p) { return p % 10 == 0 && p % 50 != 0; }
bool mark50mm(std::int32_t p) { return p % 50 == 0 && p % 100 != 0; }
bool mark100mm(std::int32_t p) { return p % 100 == 0; }

}  // namespace

void TMeasure::PaintTo(QPainter& painter) {
    const QColor background = m_ParentColor && parentWidget()
                                  ? parentWidget()->palette().color(QPalette::Window)
                                  : ResolveColor(m_Color, palette());
    painter.fillRect(QRect(0, 0, width(), height()), background);
    QFont face(kFacePGothic);
    Canvas canvas(painter, palette(), face);
    Paint(canvas);
}

void TMeasure::drawTick(Canvas& canvas, std::int32_t pos, int length, int penWidth) {
    const int x = TickX(Mapping(), pos, penWidth);
    canvas.MoveTo(x, RulerTopY());
    canvas.LineTo(x, RulerTopY() + length);
}

void TMeasure::Paint(Canvas& c) {
    const int w = width();
    const int h = height();
    const int mv = m_MarginVertical;
    const int wo = m_WidthOutline;
    const int fs = m_FontSizeCM;
    const int top = RulerTopY();

    // Board and its outline.
    c.SetPenStyle(TPenStyle::psSolid);
    c.SetPenWidth(wo);
    c.SetPenColor(clBlack);
    c.SetBrushStyle(TBrushStyle::bsSolid);
    c.SetBrushColor(m_BoardColor);
    if (wo != 0)
        c.Rectangle(RoundToPixel(wo / 2.0L), RoundToPixel(top + wo / 2.0L),
                    RoundToPixel(w - wo / 2.0L), RoundToPixel(h - mv - wo / 2.0L));

    // Edge lines: the top and right edges come out two pixels thick with the outline.
    const int xL = RoundToPixel(wo / 2.0L);
    const int xR = RoundToPixel(w - 1 - wo / 2.0L - 1);
    const int yB = RoundToPixel(static_cast<long double>(h - mv)) - 1;
    c.MoveTo(xL, top);
    c.LineTo(xR, top);
    c.LineTo(xR, yB);
    c.LineTo(xL, yB);
    c.LineTo(xL, top);

    // Ticks, shortest class first so that longer ticks are drawn over shorter ones.
    c.SetPenColor(clBlack);
    c.SetPenStyle(TPenStyle::psSolid);
    const auto interval = m_TypeScaleInterval;
    const TickPass passes[] = {
        {interval == TTypeScaleInterval::si01, mark1mm, m_LengthScale001mm, m_WidthScale001mm},
        {interval == TTypeScaleInterval::si02, mark2mm, m_LengthScale001mm, m_WidthScale001mm},
        {interval == TTypeScaleInterval::si01 || interval == TTypeScaleInterval::si05, mark5mm,
         m_LengthScale005mm, m_WidthScale005mm},
        {true, mark10mm, m_LengthScale010mm, m_WidthScale010mm},
        {true, mark50mm, m_LengthScale050mm, m_WidthScale050mm},
        {true, mark100mm, m_LengthScale100mm, m_WidthScale100mm},
    };
    for (const TickPass& pass : passes) {
        c.SetPenWidth(pass.penWidth);
        if (!pass.runs) continue;
        const bool is100mm = pass.marks == mark100mm;
        for (std::int64_t p = m_ScaleMin; p <= m_ScaleMax; ++p) {
            const auto pos = std::int32_t(p);
            if (!pass.marks(pos)) continue;
            if (is100mm) {
                // The ends rule concerns the 100 mm class only.
                const auto ends = m_TypeScaleBothEnds;
                if (pos == m_ScaleMin && ends != TTypeScaleBothEnds::sbeExist) continue;
                if (pos == m_ScaleMax && ends == TTypeScaleBothEnds::sbeNone) continue;
            }
            drawTick(c, pos, pass.length, pass.penWidth);
        }
    }

    // Figure set-up; pen width and brush colour carry over from the ticks and the board.
    c.SetPenColor(clBlack);
    c.SetPenStyle(TPenStyle::psSolid);
    c.SetBrushStyle(TBrushStyle::bsClear);
    c.SetFontColor(clWindowText);
    paintFigures(c);
    if (m_TypeCharacterCM == TTypeCharacterCM::cmSign) paintSigns(c);

    // Unit caption, right-aligned against the scale's end.
    c.SetPenColor(m_BarColor);
    c.SetBrushColor(m_BarColor);
    c.SetBrushStyle(TBrushStyle::bsClear);
    c.SetFontSize(fs);
    m_DrawnText = m_TypeUnitKind == TTypeUnitKind::ukJapanese ? kCaptionJapanese : kCaptionEnglish;
    m_TextRect = CaptionRect(w, m_MarginHorizontalRight, fs, top, m_LengthScale100mm);
    if (m_TypeUnitKind != TTypeUnitKind::ukNone)
        c.DrawTextInRect(m_TextRect, m_DrawnText, TTextAlign::Right);

    // The bar, last and over everything; it is not limited to the scale.
    c.SetPenColor(m_BarColor);
    c.SetPenWidth(1);
    c.SetBrushColor(m_BarColor);
    c.SetBrushStyle(TBrushStyle::bsSolid);
    const TRect bar = BarRect(Mapping(), m_BarStartPoint, m_BarLength, mv, top);
    c.Rectangle(bar.Left, bar.Top, bar.Right, bar.Bottom);
}

bool TMeasure::admittedAtEnd(std::int32_t pos) const {
    switch (m_TypeFigureBothEnds) {
        case TTypeFigureBothEnds::fbeNone: return pos != m_ScaleMin && pos != m_ScaleMax;
        case TTypeFigureBothEnds::fbeRightOnly: return pos != m_ScaleMin;
        case TTypeFigureBothEnds::fbeExist: return true;
    }
    return true;
}

QString TMeasure::figureText(TTypeCharacterCM mode, std::int32_t pos) {
    const std::int32_t cm = pos / 10;
    const std::int32_t digit = cm % 10;
    switch (mode) {
        case TTypeCharacterCM::cm01Continue: return QString::number(cm);
        case TTypeCharacterCM::cm01New: return QString::number(digit == 0 ? cm : digit);
        case TTypeCharacterCM::cm05Continue:
            return pos % 50 == 0 ? QString::number(cm) : QString();
        case TTypeCharacterCM::cm05New:
            return pos % 50 == 0 ? QString::number(digit == 0 ? cm : digit) : QString();
        case TTypeCharacterCM::cm10: return pos % 100 == 0 ? QString::number(cm) : QString();
        case TTypeCharacterCM::cmNone:
        case TTypeCharacterCM::cmSign: return QString();
    }
    return QString();
}

void TMeasure::paintFigures(Canvas& c) {
    const int f = m_FontSizeCM;
    const int base = RulerTopY() + m_LengthScale100mm;
    const ScaleMapping mapping = Mapping();
    // Only multiples of 10 mm can carry a figure; start at the first one in the scale.
    std::int64_t first = m_ScaleMin - m_ScaleMin % 10;
    if (first < m_ScaleMin) first += 10;
    for (std::int64_t p = first; p <= m_ScaleMax; p += 10) {
        const auto pos = std::int32_t(p);
        const bool admitted = admittedAtEnd(pos);
        if (admitted) m_TextRect = FigureRect(mapping, pos, f, base);
        const QString text = figureText(m_TypeCharacterCM, pos);
        if (text.isEmpty()) continue;
        m_DrawnText = text;
        if (!admitted) continue;
        c.SetFontSize(FigureFontSize(pos, f));
        c.DrawTextInRect(m_TextRect, m_DrawnText, TTextAlign::Center);
    }
    if (m_ScaleMax >= m_ScaleMin) c.SetFontSize(FigureFontSize(m_ScaleMax, f));
}

void TMeasure::drawSignCircle(Canvas& c, int x, int y, int radius, bool filled) {
    c.SetPenColor(clRed);
    c.SetPenStyle(TPenStyle::psSolid);
    c.SetBrushColor(clRed);
    c.SetBrushStyle(filled ? TBrushStyle::bsSolid : TBrushStyle::bsClear);
    c.Ellipse(x - radius, y - radius, x + radius, y + radius);
}

void TMeasure::paintSigns(Canvas& c) {
    c.SetPenWidth(m_WidthScale100mm);
    const int base = RulerTopY() + m_LengthScale100mm;
    const int l = m_LengthScale010mm;
    const int r = RoundToPixel(m_LengthScale001mm / 2.0L);
    const ScaleMapping mapping = Mapping();
    std::int64_t first = m_ScaleMin - m_ScaleMin % 50;
    if (first < m_ScaleMin) first += 50;
    for (std::int64_t p = first; p <= m_ScaleMax; p += 50) {
        const auto pos = std::int32_t(p);
        const long double x = ::ScaleToX(mapping, pos) - m_WidthScale100mm / 2.0L;
        const auto at = [x](int k) { return RoundToPixel(x + k); };
        if (pos % 100 != 0) {
            drawSignCircle(c, at(0), base, r, true);
        } else if (pos != m_ScaleMin && pos != m_ScaleMax) {
            // The ten-centimetre sign: five dots, a ring and a cross.
            drawSignCircle(c, at(0), base, r, true);
            drawSignCircle(c, at(0), base + l, r, true);
            drawSignCircle(c, at(0), base + 2 * l, r, true);
            drawSignCircle(c, at(-l), base + l, r, true);
            drawSignCircle(c, at(l), base + l, r, true);
            drawSignCircle(c, at(0), base + l, l, false);
            c.MoveTo(at(0), base);
            c.LineTo(at(0), base + 2 * l);
            c.MoveTo(at(l), base + l);
            c.LineTo(at(-l), base + l);
        }
    }
}
