/*
 * Builds the settings line from the setting table: a piece is the row's own function applied to
 * that setting's value, and filling and joining both walk the table, so its rows decide the order.
 */
#include "model/summary.h"

QString TSettingsSummary::Joined() const {
    QString line;
    for (const TSettingRow& row : SettingTable()) line += SummaryPiece(*this, row.id);
    return line;
}

QString PieceOf(TSettingId id, const TSheetSettings& s) {
    return SettingRow(id).piece(SettingValue(s, id));
}

void UpdatePiece(TSettingsSummary& summary, TSettingId id, const TSheetSettings& s) {
    SummaryPiece(summary, id) = PieceOf(id, s);
}

TSettingsSummary SummaryOf(const TSheetSettings& s) {
    TSettingsSummary summary;
    for (const TSettingRow& row : SettingTable()) UpdatePiece(summary, row.id, s);
    return summary;
}
