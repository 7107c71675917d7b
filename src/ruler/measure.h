#pragma once

#include <QString>
#include <QWidget>
#include <cstdint>
#include <functional>

#include "ruler/color.h"
#include "ruler/geometry.h"
#include "ruler/measure_types.h"

class Canvas;
class QPainter;

// A change notification: a callable taking the ruler as the sender.
using TNotifyEvent = std::function<void(QObject*)>;

// A horizontal millimetre ruler with a coloured bar above its scale.
//
// Every property reads its field; every write goes through a writer that ignores an
// unchanged value (except TypeUnitKind, ScaleMax and ScaleMin), clamps where the ruler's
// rules say, requests a repaint and then calls NotifyChange, so OnChange runs inside the
// write. Lengths are millimetres of the scale; widths, lengths of ticks and margins are
// pixels on the 96-dpi design grid.
class TMeasure : public QWidget {
    Q_OBJECT

public:
    explicit TMeasure(QWidget* owner = nullptr);

    // Colours.
    TColor Color() const { return m_Color; }
    void SetColor(TColor v);
    bool ParentColor() const { return m_ParentColor; }
    void SetParentColor(bool v);
    TColor BarColor() const { return m_BarColor; }
    void SetBarColor(TColor v) { setPlain(m_BarColor, v); }
    TColor BoardColor() const { return m_BoardColor; }
    void SetBoardColor(TColor v) { setPlain(m_BoardColor, v); }

    // The bar, in millimetres of the scale.
    std::int32_t BarLength() const { return m_BarLength; }
    void SetBarLength(std::int32_t v);
    std::int32_t BarStartPoint() const { return m_BarStartPoint; }
    void SetBarStartPoint(std::int32_t v);
    std::uint8_t BarWidth() const { return m_BarWidth; }
    void SetBarWidth(std::uint8_t v);

    std::uint8_t FontSizeCM() const { return m_FontSizeCM; }
    void SetFontSizeCM(std::uint8_t v) { setPlain(m_FontSizeCM, v); }
    std::uint8_t MarginVertical() const { return m_MarginVertical; }
    void SetMarginVertical(std::uint8_t v) { setPlain(m_MarginVertical, v); }
    std::uint8_t MarginHorizontalRight() const { return m_MarginHorizontalRight; }
    void SetMarginHorizontalRight(std::uint8_t v) { setPlain(m_MarginHorizontalRight, v); }
    std::uint8_t MarginHorizontalLeft() const { return m_MarginHorizontalLeft; }
    void SetMarginHorizontalLeft(std::uint8_t v) { setPlain(m_MarginHorizontalLeft, v); }

    TTypeCharacterCM TypeCharacterCM() const { return m_TypeCharacterCM; }
    void SetTypeCharacterCM(TTypeCharacterCM v) { setPlain(m_TypeCharacterCM, v); }
    TTypeFigureBothEnds TypeFigureBothEnds() const { return m_TypeFigureBothEnds; }
    void SetTypeFigureBothEnds(TTypeFigureBothEnds v) { setPlain(m_TypeFigureBothEnds, v); }
    TTypeScaleBothEnds TypeScaleBothEnds() const { return m_TypeScaleBothEnds; }
    void SetTypeScaleBothEnds(TTypeScaleBothEnds v) { setPlain(m_TypeScaleBothEnds, v); }
    TTypeScaleInterval TypeScaleInterval() const { return m_TypeScaleInterval; }
    void SetTypeScaleInterval(TTypeScaleInterval v) { setPlain(m_TypeScaleInterval, v); }
    TTypeUnitKind TypeUnitKind() const { return m_TypeUnitKind; }
    void SetTypeUnitKind(TTypeUnitKind v);

    // The scale, in millimetres; ScaleMin < ScaleMax always holds.
    std::int32_t ScaleMax() const { return m_ScaleMax; }
    void SetScaleMax(std::int32_t v);
    std::int32_t ScaleMin() const { return m_ScaleMin; }
    void SetScaleMin(std::int32_t v);

    // Pen widths and tick lengths, in pixels.
    std::uint8_t WidthOutline() const { return m_WidthOutline; }
    void SetWidthOutline(std::uint8_t v) { setPlain(m_WidthOutline, v); }
    std::uint8_t WidthScale001mm() const { return m_WidthScale001mm; }
    void SetWidthScale001mm(std::uint8_t v) { setPlain(m_WidthScale001mm, v); }
    std::uint8_t WidthScale005mm() const { return m_WidthScale005mm; }
    void SetWidthScale005mm(std::uint8_t v) { setPlain(m_WidthScale005mm, v); }
    std::uint8_t WidthScale010mm() const { return m_WidthScale010mm; }
    void SetWidthScale010mm(std::uint8_t v) { setPlain(m_WidthScale010mm, v); }
    std::uint8_t WidthScale050mm() const { return m_WidthScale050mm; }
    void SetWidthScale050mm(std::uint8_t v) { setPlain(m_WidthScale050mm, v); }
    std::uint8_t WidthScale100mm() const { return m_WidthScale100mm; }
    void SetWidthScale100mm(std::uint8_t v) { setPlain(m_WidthScale100mm, v); }
    std::uint8_t LengthScale001mm() const { return m_LengthScale001mm; }
    void SetLengthScale001mm(std::uint8_t v) { setPlain(m_LengthScale001mm, v); }
    std::uint8_t LengthScale005mm() const { return m_LengthScale005mm; }
    void SetLengthScale005mm(std::uint8_t v) { setPlain(m_LengthScale005mm, v); }
    std::uint8_t LengthScale010mm() const { return m_LengthScale010mm; }
    void SetLengthScale010mm(std::uint8_t v) { setPlain(m_LengthScale010mm, v); }
    std::uint8_t LengthScale050mm() const { return m_LengthScale050mm; }
    void SetLengthScale050mm(std::uint8_t v) { setPlain(m_LengthScale050mm, v); }
    std::uint8_t LengthScale100mm() const { return m_LengthScale100mm; }
    void SetLengthScale100mm(std::uint8_t v) { setPlain(m_LengthScale100mm, v); }

    const TNotifyEvent& OnChange() const { return m_OnChange; }
    void SetOnChange(TNotifyEvent v) { m_OnChange = std::move(v); }

    // Bounds in the parent's pixels. These writers run the resize rule when the size
    // changes; a layout being loaded uses QWidget::setGeometry, which does not.
    int Left() const { return x(); }
    void SetLeft(int v);
    int Top() const { return y(); }
    void SetTop(int v);
    int Width() const { return width(); }
    void SetWidth(int v);
    int Height() const { return height(); }
    void SetHeight(int v);

    // The last text drawn and its rectangle; after a paint, the unit caption's.
    const TRect& TextRect() const { return m_TextRect; }
    const QString& DrawnText() const { return m_DrawnText; }

    // Geometry.
    long double ScaleToX(std::int32_t pos) const;
    int RulerTopY() const { return m_MarginVertical + m_BarWidth; }
    ScaleMapping Mapping() const;

    // Draws the whole ruler. The painter's coordinates are the ruler's own pixels;
    // the same call draws on screen, into an image and onto a printer's page.
    void PaintTo(QPainter& painter);

    // Calls OnChange with this ruler as the sender, if it is assigned.
    virtual void NotifyChange();

protected:
    void paintEvent(QPaintEvent* event) override;
    // The resize rule: a height below 100 is raised to 100.
    virtual void Resize();
    virtual void Paint(Canvas& canvas);

private:
    template <typename T>
    void setPlain(T& field, T v) {
        if (field == v) return;
        field = v;
        changed();
    }
    void changed();
    void setSize(int w, int h);

    // One tick in column x (TickX of its position), length pixels down from the scale's top.
    // The steps of Paint, in order.
    void paintBoard(Canvas& canvas);
    void paintEdgeLines(Canvas& canvas);
    void paintTicks(Canvas& canvas);
    void paintFigures(Canvas& canvas);
    void paintSigns(Canvas& canvas);
    void drawSignCircle(Canvas& canvas, int x, int y, int radius, bool filled);
    void paintCaption(Canvas& canvas);
    void paintBar(Canvas& canvas);
    bool admittedAtEnd(std::int32_t pos) const;
    static QString figureText(TTypeCharacterCM mode, std::int32_t pos);

    TColor m_Color = clWindow;
    bool m_ParentColor = true;
    std::uint8_t m_FontSizeCM = 8;
    std::uint8_t m_LengthScale001mm = 6;
    std::uint8_t m_LengthScale005mm = 9;
    std::uint8_t m_LengthScale010mm = 14;
    std::uint8_t m_LengthScale050mm = 21;
    std::uint8_t m_LengthScale100mm = 30;
    TColor m_BoardColor = clBtnFace;
    TColor m_BarColor = clBlack;
    std::int32_t m_BarLength = 100;
    std::int32_t m_BarStartPoint = 0;
    std::uint8_t m_BarWidth = 10;
    std::uint8_t m_MarginHorizontalRight = 15;
    std::uint8_t m_MarginHorizontalLeft = 15;
    std::uint8_t m_MarginVertical = 5;
    std::int32_t m_ScaleMin = 0;
    std::int32_t m_ScaleMax = 200;
    TTypeCharacterCM m_TypeCharacterCM = TTypeCharacterCM::cm01Continue;
    TTypeFigureBothEnds m_TypeFigureBothEnds = TTypeFigureBothEnds::fbeExist;
    TTypeScaleInterval m_TypeScaleInterval = TTypeScaleInterval::si01;
    TTypeScaleBothEnds m_TypeScaleBothEnds = TTypeScaleBothEnds::sbeExist;
    TTypeUnitKind m_TypeUnitKind = TTypeUnitKind::ukJapanese;
    std::uint8_t m_WidthOutline = 1;
    std::uint8_t m_WidthScale001mm = 1;
    std::uint8_t m_WidthScale005mm = 1;
    std::uint8_t m_WidthScale010mm = 1;
    std::uint8_t m_WidthScale050mm = 1;
    std::uint8_t m_WidthScale100mm = 1;
    TRect m_TextRect;
    QString m_DrawnText;
    TNotifyEvent m_OnChange;
};
