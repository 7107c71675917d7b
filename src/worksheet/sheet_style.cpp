/*
 * Draws as Fusion does, except for the group box frame, which is replaced by a plain outline;
 * other primitives go on to the base style.
 */
#include "worksheet/sheet_style.h"

#include <QPainter>
#include <QStyleFactory>
#include <QStyleOption>

TSheetStyle::TSheetStyle() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) {}

void TSheetStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option,
                                QPainter* painter, const QWidget* widget) const {
    if (element != PE_FrameGroupBox) {
        QProxyStyle::drawPrimitive(element, option, painter, widget);
        return;
    }
    // A one-pixel frame in the palette's frame colour; the inside is left alone.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, false);
    painter->setPen(option->palette.color(QPalette::Mid));
    painter->setBrush(Qt::NoBrush);
    // A one-pixel outline reaches one pixel beyond the width and height given to drawRect, so both
    // are made one smaller: a box 100 wide is drawn with 99 and covers pixels 0 to 99.
    painter->drawRect(option->rect.adjusted(0, 0, -1, -1));
    painter->restore();
}
