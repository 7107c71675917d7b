// Painting of the ruler: board, edge lines, ticks, figures or sign marks, unit caption
// and bar, in that order. Coordinates are the ruler's own pixels.
#include <QPainter>
#include <algorithm>
#include <cstdint>

#include "ruler/canvas.h"
#include "ruler/fonts.h"
#include "ruler/measure.h"
#include "ruler/scale_columns.h"

namespace {

const QString kCaptionJapanese = QStringLiteral("センチメートル");
const QString kCaptionEnglish = QStringLiteral("cm");

// One tick class: the multiples of step that marks admits, drawn with one length and pen.
struct TickPass {
    bool runs;
    std::int64_t step;
    bool (*marks)(std::int64_t pos);
    std::uint8_t length;
    std::uint8_t penWidth;
};

bool mark1mm(std::int64_t p) {
    return p % 5 != 0;
}
bool mark2mm(std::int64_t p) {
    return p % 2 == 0 && p % 5 != 0;
}
bool mark5mm(std::int64_t p) {
    return p % 5 == 0 && p % 10 != 0;
}
bool mark10mm(std::int64_t p) {
    return p % 10 == 0 && p % 50 != 0;
}
bool mark50mm(std::int64_t p) {
    return p % 50 == 0 && p % 100 != 0;
}
bool mark100mm(std::int64_t p) {
    return p % 100 == 0;
}

}  // namespace

void TMeasure::PaintTo(QPainter& painter) {
    const QColor background = m_ParentColor && parentWidget()
                                  ? parentWidget()->palette().color(QPalette::Window)
                                  : ResolveColor(m_Color, palette());
    painter.fillRect(QRect(0, 0, width(), height()), background);
    Canvas canvas(painter, palette(), InstalledFace(QFont(kFacePGothic)));
    Paint(canvas);
}

void TMeasure::Paint(Canvas& canvas) {
    paintBoard(canvas);
    paintEdgeLines(canvas);
    paintTicks(canvas);
    paintFigures(canvas);
    if (m_TypeCharacterCM == TTypeCharacterCM::cmSign) paintSigns(canvas);
    paintCaption(canvas);
    paintBar(canvas);
}

// The board and its outline, from the ruler's top line down to the bottom margin.
void TMeasure::paintBoard(Canvas& c) {
    const int outline = m_WidthOutline;
    c.SetPenStyle(TPenStyle::psSolid);
    c.SetPenWidth(outline);
    c.SetPenColor(clBlack);
    c.SetBrushStyle(TBrushStyle::bsSolid);
    c.SetBrushColor(m_BoardColor);
    if (outline == 0) return;
    c.Rectangle(RoundToPixel(outline / 2.0L), RoundToPixel(RulerTopY() + outline / 2.0L),
                RoundToPixel(width() - outline / 2.0L),
                RoundToPixel(height() - m_MarginVertical - outline / 2.0L));
}

// The edge lines, with the outline's pen: the top and right edges come out two pixels thick.
void TMeasure::paintEdgeLines(Canvas& c) {
    const int outline = m_WidthOutline;
    const int top = RulerTopY();
    const int left = RoundToPixel(outline / 2.0L);
    const int right = RoundToPixel(width() - 1 - outline / 2.0L - 1);
    const int bottom = RoundToPixel(static_cast<long double>(height() - m_MarginVertical)) - 1;
    c.MoveTo(left, top);
    c.LineTo(right, top);
    c.LineTo(right, bottom);
    c.LineTo(left, bottom);
    c.LineTo(left, top);
}

// The ticks, shortest class first so that longer ticks are drawn over shorter ones.
void TMeasure::paintTicks(Canvas& c) {
    c.SetPenColor(clBlack);
    c.SetPenStyle(TPenStyle::psSolid);
    const auto interval = m_TypeScaleInterval;
    const TickPass passes[] = {
        {interval == TTypeScaleInterval::si01, 1, mark1mm, m_LengthScale001mm, m_WidthScale001mm},
        {interval == TTypeScaleInterval::si02, 2, mark2mm, m_LengthScale001mm, m_WidthScale001mm},
        {interval == TTypeScaleInterval::si01 || interval == TTypeScaleInterval::si05, 5, mark5mm,
         m_LengthScale005mm, m_WidthScale005mm},
        {true, 10, mark10mm, m_LengthScale010mm, m_WidthScale010mm},
        {true, 50, mark50mm, m_LengthScale050mm, m_WidthScale050mm},
        {true, 100, mark100mm, m_LengthScale100mm, m_WidthScale100mm},
    };
    const int top = RulerTopY();
    for (const TickPass& pass : passes) {
        if (!pass.runs) continue;
        c.SetPenWidth(pass.penWidth);
        const bool is100mm = pass.marks == mark100mm;
        const auto wanted = [&](std::int64_t pos) {
            if (!pass.marks(pos)) return false;
            // The ends rule concerns the 100 mm class only.
            const auto ends = m_TypeScaleBothEnds;
            if (is100mm && pos == m_ScaleMin && ends != TTypeScaleBothEnds::sbeExist) return false;
            if (is100mm && pos == m_ScaleMax && ends == TTypeScaleBothEnds::sbeNone) return false;
            return true;
        };
        // Only ticks whose column (TickX) lies within a pen's width of the ruler can show.
        const Columns columns(Mapping(), -pass.penWidth / 2.0L);
        const int reach = pass.penWidth + 1;
        SweepColumns(columns, columns.within(-reach, width() + reach), pass.step, wanted,
                     [&](std::int64_t, int x) {
                         c.MoveTo(x, top);
                         c.LineTo(x, top + pass.length);
                     });
    }
}

// The unit caption, right-aligned against the scale's end; the ruler remembers it as the last
// text drawn, even where no caption shows.
void TMeasure::paintCaption(Canvas& c) {
    c.SetPenColor(m_BarColor);
    c.SetBrushColor(m_BarColor);
    c.SetBrushStyle(TBrushStyle::bsClear);
    c.SetFontSize(m_FontSizeCM);
    m_DrawnText = m_TypeUnitKind == TTypeUnitKind::ukJapanese ? kCaptionJapanese : kCaptionEnglish;
    m_TextRect = CaptionRect(width(), m_MarginHorizontalRight, m_FontSizeCM, RulerTopY(),
                             m_LengthScale100mm);
    if (m_TypeUnitKind != TTypeUnitKind::ukNone)
        c.DrawTextInRect(m_TextRect, m_DrawnText, TTextAlign::Right);
}

// The bar, last and over everything; it is not limited to the scale.
void TMeasure::paintBar(Canvas& c) {
    c.SetPenColor(m_BarColor);
    c.SetPenWidth(1);
    c.SetBrushColor(m_BarColor);
    c.SetBrushStyle(TBrushStyle::bsSolid);
    // A start left outside a moved scale can put the bar's ends far off the control; only its
    // columns on the control can show, and keeping to them keeps the canvas's sums in 32 bits.
    const TRect bar =
        BarRect(Mapping(), m_BarStartPoint, m_BarLength, m_MarginVertical, RulerTopY());
    const int w = width();
    const auto onControl = [w](std::int32_t x) { return std::clamp(x, -1, w + 1); };
    c.Rectangle(onControl(bar.Left), bar.Top, onControl(bar.Right), bar.Bottom);
}

bool TMeasure::admittedAtEnd(std::int32_t pos) const {
    switch (m_TypeFigureBothEnds) {
        case TTypeFigureBothEnds::fbeNone:
            return pos != m_ScaleMin && pos != m_ScaleMax;
        case TTypeFigureBothEnds::fbeRightOnly:
            return pos != m_ScaleMin;
        case TTypeFigureBothEnds::fbeExist:
            return true;
    }
    return true;
}

QString TMeasure::figureText(TTypeCharacterCM mode, std::int32_t pos) {
    const std::int32_t cm = pos / 10;
    const std::int32_t digit = cm % 10;
    switch (mode) {
        case TTypeCharacterCM::cm01Continue:
            return QString::number(cm);
        case TTypeCharacterCM::cm01New:
            return QString::number(digit == 0 ? cm : digit);
        case TTypeCharacterCM::cm05Continue:
            return pos % 50 == 0 ? QString::number(cm) : QString();
        case TTypeCharacterCM::cm05New:
            return pos % 50 == 0 ? QString::number(digit == 0 ? cm : digit) : QString();
        case TTypeCharacterCM::cm10:
            return pos % 100 == 0 ? QString::number(cm) : QString();
        case TTypeCharacterCM::cmNone:
        case TTypeCharacterCM::cmSign:
            return QString();
    }
    return QString();
}

// The figures under the 100 mm ticks' ends, in black.
void TMeasure::paintFigures(Canvas& c) {
    c.SetPenColor(clBlack);
    c.SetPenStyle(TPenStyle::psSolid);
    c.SetBrushStyle(TBrushStyle::bsClear);
    c.SetFontColor(clWindowText);
    const int f = m_FontSizeCM;
    const int base = RulerTopY() + m_LengthScale100mm;
    const ScaleMapping mapping = Mapping();
    // Only multiples of 10 mm can carry a figure, and in some modes only every 50 or 100 mm.
    std::int64_t step = 10;
    switch (m_TypeCharacterCM) {
        case TTypeCharacterCM::cm01Continue:
        case TTypeCharacterCM::cm01New:
            break;
        case TTypeCharacterCM::cm05Continue:
        case TTypeCharacterCM::cm05New:
            step = 50;
            break;
        case TTypeCharacterCM::cm10:
            step = 100;
            break;
        case TTypeCharacterCM::cmNone:
        case TTypeCharacterCM::cmSign:
            return;
    }
    // A figure's rectangle starts f pixels left of its position and is under 3 f + 2 pixels
    // wide, so only figures whose left edge lies in that reach of the ruler can show.
    const Columns lefts(mapping, -f);
    const auto wanted = [this](std::int64_t pos) { return admittedAtEnd(std::int32_t(pos)); };
    SweepColumns(lefts, lefts.within(-(3 * f + 2), width() + 1), step, wanted,
                 [&](std::int64_t p, int) {
                     const auto pos = std::int32_t(p);
                     m_TextRect = FigureRect(mapping, pos, f, base);
                     m_DrawnText = figureText(m_TypeCharacterCM, pos);
                     c.SetFontSize(FigureFontSize(pos, f));
                     c.DrawTextInRect(m_TextRect, m_DrawnText, TTextAlign::Center);
                 });
}

void TMeasure::drawSignCircle(Canvas& c, int x, int y, int radius, bool filled) {
    c.SetPenColor(clRed);
    c.SetPenStyle(TPenStyle::psSolid);
    c.SetBrushColor(clRed);
    c.SetBrushStyle(filled ? TBrushStyle::bsSolid : TBrushStyle::bsClear);
    c.Ellipse(x - radius, y - radius, x + radius, y + radius);
}

void TMeasure::paintSigns(Canvas& c) {
    const int pen = m_WidthScale100mm;
    c.SetPenWidth(pen);
    const int base = RulerTopY() + m_LengthScale100mm;
    const int l = m_LengthScale010mm;
    const int r = RoundToPixel(m_LengthScale001mm / 2.0L);
    const ScaleMapping mapping = Mapping();
    // The 10 cm sign reaches l + r pixels and a pen's width either side of its column.
    const int reach = l + r + pen + 2;
    const Columns columns(mapping, -pen / 2.0L);
    // Whole 10 cm at either end of the scale carry no sign.
    const auto wanted = [this](std::int64_t pos) {
        return pos % 100 != 0 || (pos != m_ScaleMin && pos != m_ScaleMax);
    };
    SweepColumns(columns, columns.within(-reach, width() + reach), 50, wanted,
                 [&](std::int64_t p, int) {
                     const auto pos = std::int32_t(p);
                     const long double x = ::ScaleToX(mapping, pos) - pen / 2.0L;
                     const auto at = [x](int k) { return RoundToPixel(x + k); };
                     drawSignCircle(c, at(0), base, r, true);
                     if (pos % 100 != 0) return;
                     // The ten-centimetre sign: five dots, a ring and a cross.
                     drawSignCircle(c, at(0), base + l, r, true);
                     drawSignCircle(c, at(0), base + 2 * l, r, true);
                     drawSignCircle(c, at(-l), base + l, r, true);
                     drawSignCircle(c, at(l), base + l, r, true);
                     drawSignCircle(c, at(0), base + l, l, false);
                     c.MoveTo(at(0), base);
                     c.LineTo(at(0), base + 2 * l);
                     c.MoveTo(at(l), base + l);
                     c.LineTo(at(-l), base + l);
                 });
}
