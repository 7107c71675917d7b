#pragma once

#include <QProxyStyle>

// Fusion, except that group boxes are a plain frame on the window's own colour: the
// settings panel's boxes sit on the white sheet and stay white inside, instead of Fusion's
// tinted panel.
class TSheetStyle : public QProxyStyle {
    Q_OBJECT

public:
    TSheetStyle();

    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget = nullptr) const override;
};
