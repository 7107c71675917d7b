#pragma once

#include <QString>

#include "model/settings.h"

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

// Each piece as the settings give it. A choice with no row chosen gives an empty piece, except
// the board, whose every row but the first reads as white.
QString MarginPiece(const TSheetSettings& s);
QString LinePiece(const TSheetSettings& s);
QString FigurePiece(const TSheetSettings& s);
QString ScaleMinPiece(const TSheetSettings& s);
QString ScaleMaxPiece(const TSheetSettings& s);
QString BoardPiece(const TSheetSettings& s);
QString BarMinPiece(const TSheetSettings& s);
QString BarMaxPiece(const TSheetSettings& s);
QString StepPiece(const TSheetSettings& s);
QString StartPiece(const TSheetSettings& s);
QString SpreadPiece(const TSheetSettings& s);
QString BarColorPiece(const TSheetSettings& s);
QString UnitPiece(const TSheetSettings& s);

// All thirteen pieces.
TSettingsSummary SummaryOf(const TSheetSettings& s);
