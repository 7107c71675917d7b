// The settings line's pieces, computed from plain settings.
#include <gtest/gtest.h>

#include "model/choices.h"
#include "model/summary.h"
#include "named_rows.h"

namespace {

using ::PrintTo;  // a failing row prints its name

// The panel at start-up.
TSheetSettings startUp() {
    TSheetSettings s;
    s.margins = true;
    // The six choice fields take the defaults that their own tables name, so a changed default is
    // not followed silently: the fixed text in AtStartUpIsTheKnownLine stops matching.
    s.lines = DefaultChoice(kLineChoices);
    s.figures = DefaultChoice(kFigureChoices);
    s.board = DefaultChoice(kBoardChoices);
    s.step = DefaultChoice(kStepChoices);
    s.barColor = DefaultChoice(kBarColorChoices);
    s.unit = DefaultChoice(kUnitChoices);
    s.scaleMin = 0;
    s.scaleMax = 200;
    s.lengthMin = 0;
    s.lengthMax = 200;
    s.start = 0;
    s.spread = 0;
    return s;
}

TEST(Summary, AtStartUpIsTheKnownLine) {
    // Comparing the whole line pins the order of the pieces and their uneven separators too: most
    // end in a comma and a space, but the board and the spread end in a bare comma, and the unit
    // ends the line with nothing after it.
    EXPECT_EQ(SummaryOf(startUp()).Joined(),
              QStringLiteral("両端の余白:あり, 線:1mmごと, 目盛の数字・記号:1cmごと、連続, "
                             "目盛の範囲:0～200mm, 盤の色:clBtnFace,最小値:0, "
                             "棒の長さの最大値:200, 刻み:2mm, 棒の始点:0±0mm,棒の色:黒, "
                             "単位:センチメートル"));
}

struct PieceRow {
    std::string name;
    // A plain function pointer, so the lambdas in the table must not capture anything; each value
    // is written inside its lambda.
    void (*change)(TSheetSettings&);
    // Picks the one member of the summary that the row checks. A row says nothing about the other
    // pieces.
    QString TSettingsSummary::*piece;
    // The full piece, with its label and any trailing separator, since the pieces are joined as
    // they stand.
    QString text;
};

class SummaryPiece : public testing::TestWithParam<PieceRow> {};

TEST_P(SummaryPiece, FollowsItsSetting) {
    // Each row starts from fresh start-up settings and changes one field, so rows do not depend on
    // each other or on their order.
    TSheetSettings s = startUp();
    GetParam().change(s);
    EXPECT_EQ(SummaryOf(s).*GetParam().piece, GetParam().text);
}

// Choice fields hold a choice's number, not its value: step 3 reads as 10mm. With -1, nothing
// chosen, the line piece is empty, while the board reads as clWhite, the same as choice 1. The
// scale range and the bar's start are each split over two pieces, so a minimum of 30 gives only
// the part before the wave dash, and a maximum of 150 gives the rest with the unit.
INSTANTIATE_TEST_SUITE_P(
    Table, SummaryPiece,
    testing::Values(PieceRow{"NoMargins", [](TSheetSettings& s) { s.margins = false; },
                             &TSettingsSummary::MarginText, QStringLiteral("両端の余白:なし, ")},
                    PieceRow{"TenMillimetreLines", [](TSheetSettings& s) { s.lines = 3; },
                             &TSettingsSummary::LineText, QStringLiteral("線:10mmごと, ")},
                    PieceRow{"NoLineChosen", [](TSheetSettings& s) { s.lines = -1; },
                             &TSettingsSummary::LineText, QString()},
                    PieceRow{"SignFigures", [](TSheetSettings& s) { s.figures = 5; },
                             &TSettingsSummary::FigureText,
                             QStringLiteral("目盛の数字・記号:記号, ")},
                    PieceRow{"ScaleMinimum", [](TSheetSettings& s) { s.scaleMin = 30; },
                             &TSettingsSummary::ScaleMinText, QStringLiteral("目盛の範囲:30")},
                    PieceRow{"ScaleMaximum", [](TSheetSettings& s) { s.scaleMax = 150; },
                             &TSettingsSummary::ScaleMaxText, QStringLiteral("～150mm, ")},
                    PieceRow{"WhiteBoard", [](TSheetSettings& s) { s.board = 1; },
                             &TSettingsSummary::BoardText, QStringLiteral("盤の色:clWhite,")},
                    PieceRow{"NoBoardChosenReadsAsWhite", [](TSheetSettings& s) { s.board = -1; },
                             &TSettingsSummary::BoardText, QStringLiteral("盤の色:clWhite,")},
                    PieceRow{"ShortestBar", [](TSheetSettings& s) { s.lengthMin = 12; },
                             &TSettingsSummary::BarMinText, QStringLiteral("最小値:12, ")},
                    PieceRow{"LongestBar", [](TSheetSettings& s) { s.lengthMax = 15; },
                             &TSettingsSummary::BarMaxText,
                             QStringLiteral("棒の長さの最大値:15, ")},
                    PieceRow{"StepTen", [](TSheetSettings& s) { s.step = 3; },
                             &TSettingsSummary::StepText, QStringLiteral("刻み:10mm, ")},
                    PieceRow{"Start", [](TSheetSettings& s) { s.start = 36; },
                             &TSettingsSummary::StartText, QStringLiteral("棒の始点:36")},
                    PieceRow{"Spread", [](TSheetSettings& s) { s.spread = 4; },
                             &TSettingsSummary::SpreadText, QStringLiteral("±4mm,")},
                    PieceRow{"RedBar", [](TSheetSettings& s) { s.barColor = 0; },
                             &TSettingsSummary::BarColorText, QStringLiteral("棒の色:赤, ")},
                    PieceRow{"CentimetresAndMillimetres", [](TSheetSettings& s) { s.unit = 2; },
                             &TSettingsSummary::UnitText, QStringLiteral("単位:cm")},
                    PieceRow{"NoUnit", [](TSheetSettings& s) { s.unit = 3; },
                             &TSettingsSummary::UnitText, QStringLiteral("単位:なし")}),
    rowName<PieceRow>);

}  // namespace
