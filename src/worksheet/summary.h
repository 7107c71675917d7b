#pragma once

#include <QString>

// The thirteen pieces of the settings line at the foot of the sheet, in the order they
// are joined. Each piece carries its own trailing separator where it has one.
struct TSettingsSummary {
    QString MarginText;
    QString LineText;
    QString FigureText;
    QString ScaleMinText;
    QString ScaleMaxText;
    QString BoardText;
    QString BarMinText;
    QString BarMaxText;
    QString StepText;
    QString StartText;
    QString SpreadText;
    QString BarColorText;
    QString UnitText;

    QString Joined() const {
        return MarginText + LineText + FigureText + ScaleMinText + ScaleMaxText + BoardText +
               BarMinText + BarMaxText + StepText + StartText + SpreadText + BarColorText +
               UnitText;
    }
};
