#include "model/summary.h"

#include "model/choices.h"

namespace {
template <typename Row, std::size_t N>
QString summaryAt(const Row (&table)[N], int index) {
    const Row* row = ChoiceAt(table, index);
    return row ? row->summary.toString() : QString();
}
}  // namespace

QString MarginPiece(const TSheetSettings& s) {
    return kMarginChoices[s.margins ? 0 : 1].summary.toString();
}
QString LinePiece(const TSheetSettings& s) {
    return summaryAt(kLineChoices, s.lines);
}
QString FigurePiece(const TSheetSettings& s) {
    const TFigureChoice* row = ChoiceAt(kFigureChoices, s.figures);
    if (!row) return QString();
    return kFigureSummaryHead.toString() + row->caption.toString() + kFigureSummaryTail.toString();
}
QString ScaleMinPiece(const TSheetSettings& s) {
    return QStringLiteral("目盛の範囲:") + QString::number(s.scaleMin);
}
QString ScaleMaxPiece(const TSheetSettings& s) {
    return QStringLiteral("～") + QString::number(s.scaleMax) + QStringLiteral("mm, ");
}
QString BoardPiece(const TSheetSettings& s) {
    return kBoardChoices[s.board == 0 ? 0 : 1].summary.toString();
}
QString BarMinPiece(const TSheetSettings& s) {
    return QStringLiteral("最小値:") + QString::number(s.lengthMin) + QStringLiteral(", ");
}
QString BarMaxPiece(const TSheetSettings& s) {
    return QStringLiteral("棒の長さの最大値:") + QString::number(s.lengthMax) +
           QStringLiteral(", ");
}
QString StepPiece(const TSheetSettings& s) {
    return summaryAt(kStepChoices, s.step);
}
QString StartPiece(const TSheetSettings& s) {
    return QStringLiteral("棒の始点:") + QString::number(s.start);
}
QString SpreadPiece(const TSheetSettings& s) {
    return QStringLiteral("±") + QString::number(s.spread) + QStringLiteral("mm,");
}
QString BarColorPiece(const TSheetSettings& s) {
    return summaryAt(kBarColorChoices, s.barColor);
}
QString UnitPiece(const TSheetSettings& s) {
    return summaryAt(kUnitChoices, s.unit);
}

TSettingsSummary SummaryOf(const TSheetSettings& s) {
    TSettingsSummary summary;
    summary.MarginText = MarginPiece(s);
    summary.LineText = LinePiece(s);
    summary.FigureText = FigurePiece(s);
    summary.ScaleMinText = ScaleMinPiece(s);
    summary.ScaleMaxText = ScaleMaxPiece(s);
    summary.BoardText = BoardPiece(s);
    summary.BarMinText = BarMinPiece(s);
    summary.BarMaxText = BarMaxPiece(s);
    summary.StepText = StepPiece(s);
    summary.StartText = StartPiece(s);
    summary.SpreadText = SpreadPiece(s);
    summary.BarColorText = BarColorPiece(s);
    summary.UnitText = UnitPiece(s);
    return summary;
}
