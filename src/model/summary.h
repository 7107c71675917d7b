#pragma once

#include <QString>

#include "model/settings.h"

// The settings line at the foot of the sheet: one piece per setting (model/setting_table.h),
// joined in the table's order. Each piece carries its own trailing separator where it has one.
struct TSettingsSummary {
#define OXTAVEL_SETTING_PIECE(Id, member, Type, initial, piece) QString piece;
    OXTAVEL_SETTINGS(OXTAVEL_SETTING_PIECE)
#undef OXTAVEL_SETTING_PIECE

    QString Joined() const;
};

// The piece of one setting as the settings give it. A choice with no row chosen gives an empty
// piece, except the board, whose every row but the first reads as white.
QString PieceOf(TSettingId id, const TSheetSettings& s);
// Puts that piece into summary, as the setting's handler does.
void UpdatePiece(TSettingsSummary& summary, TSettingId id, const TSheetSettings& s);

// Every piece.
TSettingsSummary SummaryOf(const TSheetSettings& s);
