// Settings files on the window: a file read into the panel through its controls gives exactly
// its settings with the handlers' corrections, the settings line and the rulers; a file with an
// error changes nothing and says where; what is saved opens again as it was; the examples.
#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <array>
#include <random>
#include <string>
#include <vector>

#include "model/field_limits.h"
#include "model/setting_table.h"
#include "named_rows.h"
#include "problem_cells.h"
#include "settings_support.h"
#include "worksheet/settings_io.h"

namespace {

using ::PrintTo;  // a failing row prints its name
using settings_test::LookOf;
using settings_test::RulerLook;

std::string str(const QString& text) {
    return text.toStdString();
}

// The panel after the first start.
TSheetSettings startUp() {
    return {true, 0, 0, 0, 1, 3, 0, 0, 200, 0, 200, 0, 0};
}

struct Panel {
    TSheetSettings settings;
    // Its field order: margins, lines, figures, board, step, bar, unit, scale-min, scale-max,
    // length-min, length-max, start, spread.
    bool operator==(const Panel& other) const { return describe() == other.describe(); }
    std::string describe() const {
        const TSheetSettings& s = settings;
        return "margins " + std::to_string(s.margins) + ", lines " + std::to_string(s.lines) +
               ", figures " + std::to_string(s.figures) + ", board " + std::to_string(s.board) +
               ", step " + std::to_string(s.step) + ", bar " + std::to_string(s.barColor) +
               ", unit " + std::to_string(s.unit) + ", scale " + std::to_string(s.scaleMin) + ".." +
               std::to_string(s.scaleMax) + ", lengths " + std::to_string(s.lengthMin) + ".." +
               std::to_string(s.lengthMax) + ", start " + std::to_string(s.start) + " +" +
               std::to_string(s.spread);
    }
};

void PrintTo(const Panel& p, std::ostream* os) {
    *os << p.describe();
}

Panel panelOf(const TFormOxtavel& form) {
    return {form.CurrentSettings()};
}

// Everything a file may touch, to prove that a refused one touched nothing.
struct Everything {
    Panel panel;
    QString line;
    std::vector<RulerLook> rulers;
    QStringList problems;
    int longestBarCeiling;
    bool operator==(const Everything&) const = default;
};

Everything everythingOf(const TFormOxtavel& form) {
    Everything e{panelOf(form),
                 form.LabelHyoudai1->Caption(),
                 {},
                 problemCells(form),
                 form.SpinEditMMMax->MaxValue()};
    for (const TMeasure* ruler : form.Rulers()) e.rulers.push_back(LookOf(*ruler));
    return e;
}

// The settings line reads what the controls hold, piece by piece, and the sheet shows it.
void expectLineFollowsTheControls(const TFormOxtavel& form) {
    EXPECT_EQ(form.SettingsSummary().Joined(), settings_test::ExpectedSummary(form));
    EXPECT_EQ(form.LabelHyoudai1->Caption(), form.SettingsSummary().Joined());
}

// What clicks leave beside the values: the step on the spin buttons and the longest bar's
// ceiling at the scale's maximum.
void expectFieldsFollowTheSettings(const TFormOxtavel& form) {
    const int step =
        std::array{1, 2, 5, 10}[std::size_t(form.RadioGroupDivisionRandom->ItemIndex())];
    for (const TSpinEdit* edit :
         {form.SpinEditMMMin, form.SpinEditMMMax, form.SpinEditStandard, form.SpinEditWidth})
        EXPECT_EQ(edit->Increment(), step);
    EXPECT_EQ(form.SpinEditMMMax->MaxValue(), form.SpinEditMeasureMax->Value());
}

class SettingsFiles : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        m_form.SetRandomSeed(4711);
    }

    QString fileWith(const QByteArray& text, const QString& name = QStringLiteral("a.oxtavel")) {
        const QString path = m_dir.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
        return path;
    }

    QTemporaryDir m_dir;
    TFormOxtavel m_form;
};

// ---------------------------------------------------------------------------------------------
// A file read into a window as it is after start-up

struct ReadRow {
    std::string name;
    QByteArray text;
    TSheetSettings panel;
};

class ReadFile : public SettingsFiles, public testing::WithParamInterface<ReadRow> {};

TEST_P(ReadFile, GivesThePanelAndTheLineThatClicksWould) {
    const QString error = ApplySettingsFile(m_form, fileWith(GetParam().text));
    ASSERT_EQ(error, QString()) << str(error);
    EXPECT_EQ(panelOf(m_form), Panel{GetParam().panel});
    expectLineFollowsTheControls(m_form);
    expectFieldsFollowTheSettings(m_form);
}

TSheetSettings startUpWith(void (*change)(TSheetSettings&)) {
    TSheetSettings s = startUp();
    change(s);
    return s;
}

std::vector<ReadRow> readRows() {
    std::vector<ReadRow> rows = {
        {"EveryKey",
         "[oxtavel]\nversion = 1\nmargins = no\nlines = 5\nfigures = signs\nscale-min = 20\n"
         "scale-max = 300\nboard = white\nlength-min = 30\nlength-max = 250\nstep = 10\n"
         "start = 40\nspread = 10\nbar = red\nunit = cm-mm\n",
         {false, 2, 5, 1, 3, 0, 2, 20, 300, 30, 250, 40, 10}},
        {"MissingKeysKeepTheirValues", "bar = blue\n",
         startUpWith([](TSheetSettings& s) { s.barColor = 1; })},
        // Numbers at their limits, and the corrections that clicks would make.
        {"ScaleMinimumAtItsLimitLeavesTheShortestBar", "scale-min = 200\n",
         startUpWith([](TSheetSettings& s) { s.scaleMin = 200; })},
        {"ScaleMaximumAtItsLimit", "scale-max = 1000\n",
         startUpWith([](TSheetSettings& s) { s.scaleMax = 1000; })},
        {"ALowerScaleMaximumTakesTheLongestBarAlong", "scale-max = 100\n",
         startUpWith([](TSheetSettings& s) {
             s.scaleMax = 100;
             s.lengthMax = 100;
         })},
        {"ScaleMaximumAtZero", "scale-max = 0\n", startUpWith([](TSheetSettings& s) {
             s.scaleMax = 0;
             s.lengthMax = 0;
         })},
        {"ALongestBarBeyondTheScaleStopsAtIt", "length-max = 500\n", startUp()},
        {"ALongestBarWithARaisedScale", "scale-max = 500\nlength-max = 500\n",
         startUpWith([](TSheetSettings& s) {
             s.scaleMax = 500;
             s.lengthMax = 500;
         })},
        // The shortest bar a step below the longest, as a click on it leaves it.
        {"LengthsWithinAStepOfEachOther", "length-min = 199\n",
         startUpWith([](TSheetSettings& s) { s.lengthMin = 197; })},
        {"ShortestBarAtItsLimit", "length-min = 200\n",
         startUpWith([](TSheetSettings& s) { s.lengthMin = 198; })},
        {"ShortestBarBelowTheScaleMinimum", "scale-min = 50\nlength-min = 20\n",
         startUpWith([](TSheetSettings& s) {
             s.scaleMin = 50;
             s.lengthMin = 20;
         })},
        {"AStepAloneKeepsTheLengths", "step = 10\n",
         startUpWith([](TSheetSettings& s) { s.step = 3; })},
        // No wider than the start, as a click on it leaves it.
        {"SpreadAboveTheStartComesDownToIt", "spread = 30\n", startUp()},
        {"StartAndSpreadAtTheirLimits", "start = 100\nspread = 100\n",
         startUpWith([](TSheetSettings& s) {
             s.start = 100;
             s.spread = 100;
         })},
        {"MarginsOff", "margins = no\n", startUpWith([](TSheetSettings& s) { s.margins = false; })},
        {"MarginsOn", "margins = yes\n", startUp()},
    };
    // Every value of every choice, in the panel's order of items.
    struct Choice {
        const char* key;
        int TSheetSettings::*member;
        std::vector<const char*> values;
    };
    const Choice choices[] = {
        {"lines", &TSheetSettings::lines, {"1", "2", "5", "10"}},
        {"figures",
         &TSheetSettings::figures,
         {"1cm-continue", "1cm-new", "5cm-continue", "5cm-new", "10cm", "signs", "none"}},
        {"board", &TSheetSettings::board, {"grey", "white"}},
        {"step", &TSheetSettings::step, {"1", "2", "5", "10"}},
        {"bar", &TSheetSettings::barColor, {"red", "blue", "silver", "black", "grey"}},
        {"unit", &TSheetSettings::unit, {"centimetre", "cm", "cm-mm", "none"}},
    };
    for (const Choice& choice : choices)
        for (std::size_t item = 0; item < choice.values.size(); ++item) {
            std::string name = std::string("Choice_") + choice.key + "_" + choice.values[item];
            for (char& c : name)
                if (c == '-') c = '_';
            TSheetSettings s = startUp();
            s.*choice.member = int(item);
            rows.push_back(
                {name, QByteArray(choice.key) + " = " + QByteArray(choice.values[item]), s});
        }
    return rows;
}

INSTANTIATE_TEST_SUITE_P(Table, ReadFile, testing::ValuesIn(readRows()), rowName<ReadRow>);

TEST_F(SettingsFiles, EveryKeyGivesTheLineAndRulersItNames) {
    const QString error =
        ApplySettingsText(m_form,
                          "margins = no\nlines = 5\nfigures = signs\nscale-min = 20\n"
                          "scale-max = 300\nboard = white\nlength-min = 30\nlength-max = 250\n"
                          "step = 10\nstart = 40\nspread = 10\nbar = red\nunit = cm-mm\n",
                          QStringLiteral("test"));
    ASSERT_EQ(error, QString());
    // Each piece as its handler writes it.
    EXPECT_EQ(m_form.LabelHyoudai1->Caption(),
              QStringLiteral("両端の余白:なし, 線:5mmごと, 目盛の数字・記号:記号, "
                             "目盛の範囲:20～300mm, 盤の色:clWhite,最小値:30, "
                             "棒の長さの最大値:250, 刻み:10mm, 棒の始点:40±10mm,棒の色:赤, "
                             "単位:cm"));
    RulerLook look{TTypeCharacterCM::cmSign,
                   TTypeScaleInterval::si05,
                   TTypeUnitKind::ukEnglish,
                   {},
                   {},
                   0,
                   0,
                   0,
                   0,
                   clRed,
                   clWhite,
                   20,
                   300};
    settings_test::SetEnds(look, false);
    for (const TMeasure* ruler : m_form.Rulers()) EXPECT_EQ(LookOf(*ruler), look);
    EXPECT_EQ(m_form.Label00->Caption(), QStringLiteral("長さはいくらでしょう。"));
}

// The box has the last word on the rulers' ends, whichever figures come with it.
struct EndsRow {
    std::string name;
    QByteArray text;
    bool margins;
};

class RulerEnds : public SettingsFiles, public testing::WithParamInterface<EndsRow> {};

TEST_P(RulerEnds, FollowTheMarginsOfTheFile) {
    ASSERT_EQ(ApplySettingsText(m_form, GetParam().text, QStringLiteral("test")), QString());
    for (const TMeasure* ruler : m_form.Rulers()) {
        RulerLook expected = LookOf(*ruler);
        settings_test::SetEnds(expected, GetParam().margins);
        EXPECT_EQ(LookOf(*ruler), expected);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, RulerEnds,
    testing::Values(EndsRow{"SignsWithMargins", "figures = signs\nmargins = yes\n", true},
                    EndsRow{"FiguresWithoutMargins", "figures = 1cm-new\nmargins = no\n", false},
                    EndsRow{"SignsAloneAsTheirClickWould", "figures = none\n", false},
                    EndsRow{"NoMarginsAlone", "margins = no\n", false}),
    rowName<EndsRow>);

TEST_F(SettingsFiles, MissingKeysKeepWhatTheTeacherHadChosen) {
    m_form.RadioGroupBarColor->SetItemIndex(1);
    m_form.RadioGroupDivisionRandom->SetItemIndex(2);
    m_form.SpinEditMMMin->SetValue(20);
    m_form.SpinEditStandard->SetValue(30);
    m_form.SpinEditWidth->SetValue(10);
    m_form.RadioGroupBoardCharacter->SetItemIndex(4);
    TSheetSettings expected = m_form.CurrentSettings();
    ASSERT_EQ(expected.lengthMin, 20);

    ASSERT_EQ(ApplySettingsText(m_form, "unit = cm\nlines = 2\n", QStringLiteral("test")),
              QString());
    expected.unit = 1;
    expected.lines = 1;
    EXPECT_EQ(panelOf(m_form), Panel{expected});
    expectLineFollowsTheControls(m_form);
}

TEST_F(SettingsFiles, TypedTextNotYetCommittedCountsBeforeTheFile) {
    m_form.show();
    m_form.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&m_form));
    settings_test::TypeInto(m_form.SpinEditStandard, QStringLiteral("35"));
    ASSERT_TRUE(m_form.SpinEditStandard->HasPendingText());
    ASSERT_EQ(ApplySettingsText(m_form, "bar = red\n", QStringLiteral("test")), QString());
    EXPECT_FALSE(m_form.SpinEditStandard->HasPendingText());
    EXPECT_EQ(m_form.SpinEditStandard->Value(), 35);
    expectLineFollowsTheControls(m_form);
}

// ---------------------------------------------------------------------------------------------
// Files that are refused: the error names the file, the line and the key; nothing changes

struct RefusedRow {
    std::string name;
    QByteArray text;
    QString where;  // after the file's name
};

class RefusedFile : public SettingsFiles, public testing::WithParamInterface<RefusedRow> {};

TEST_P(RefusedFile, ChangesNothingAndSaysWhere) {
    m_form.RadioGroupBarColor->SetItemIndex(0);
    m_form.SpinEditStandard->SetValue(20);
    const Everything before = everythingOf(m_form);
    const QString path = fileWith(GetParam().text);
    const QString error = ApplySettingsFile(m_form, path);
    EXPECT_EQ(error, QStringLiteral("設定ファイル「%1」").arg(QDir::toNativeSeparators(path)) +
                         GetParam().where);
    EXPECT_EQ(everythingOf(m_form), before);
}

INSTANTIATE_TEST_SUITE_P(
    Table, RefusedFile,
    testing::Values(
        RefusedRow{"UnknownKeyAfterGoodLines", "step = 10\nbar = blue\ncolour = red\n",
                   QStringLiteral("の3行目（colour）: 「colour」という設定はありません。使える"
                                  "設定は margins, lines, figures, scale-min, scale-max, board, "
                                  "length-min, length-max, step, start, spread, bar, unit です。")},
        RefusedRow{"UnknownValue", "step = 10\nunit = inch\n",
                   QStringLiteral("の2行目（unit）: 「inch」は unit の値として使えません。使える"
                                  "値は centimetre, cm, cm-mm, none です。")},
        RefusedRow{"NumberOutsideItsField", "scale-min = 20\nstart = 101\n",
                   QStringLiteral("の2行目（start）: 101 は範囲の外です。start には 0 から 100 "
                                  "までの整数（mm）を書きます。")},
        RefusedRow{"EmptyFile", "",
                   QStringLiteral(": 設定が一つも書かれていません。使える設定は margins, lines, "
                                  "figures, scale-min, scale-max, board, length-min, length-max, "
                                  "step, start, spread, bar, unit です。")},
        RefusedRow{"NoUtf8", "bar = blue\n\x83\x8c\x83\x43\n",
                   QStringLiteral("の2行目: UTF-8 の文字として読めないところがあります。設定"
                                  "ファイルは UTF-8 で保存してください。")}),
    rowName<RefusedRow>);

TEST_F(SettingsFiles, AFolderIsRefusedAndChangesNothing) {
    const Everything before = everythingOf(m_form);
    EXPECT_EQ(ApplySettingsFile(m_form, m_dir.path()),
              QStringLiteral("設定ファイル「%1」はフォルダです。設定ファイルを選んでください。")
                  .arg(QDir::toNativeSeparators(m_dir.path())));
    EXPECT_EQ(everythingOf(m_form), before);
}

TEST_F(SettingsFiles, AMissingFileIsRefusedWithTheSystemsReason) {
    const Everything before = everythingOf(m_form);
    const QString path = m_dir.filePath(QStringLiteral("gone.oxtavel"));
    const QString error = ApplySettingsFile(m_form, path);
    const QString head = QStringLiteral("設定ファイル「%1」を読めませんでした: ")
                             .arg(QDir::toNativeSeparators(path));
    EXPECT_TRUE(error.startsWith(head)) << str(error);
    EXPECT_GT(error.size(), head.size()) << "no reason given";
    EXPECT_EQ(everythingOf(m_form), before);
}

TEST_F(SettingsFiles, AFileFarTooLargeIsRefused) {
    const Everything before = everythingOf(m_form);
    const QString path = fileWith(QByteArray("# padding\n").repeated(7000) + "bar = red\n");
    EXPECT_EQ(ApplySettingsFile(m_form, path),
              QStringLiteral("設定ファイル「%1」は設定ファイルにしては大きすぎます（64 KB まで）。"
                             "選んだファイルを確かめてください。")
                  .arg(QDir::toNativeSeparators(path)));
    EXPECT_EQ(everythingOf(m_form), before);
}

// ---------------------------------------------------------------------------------------------
// Save, then open: the same panel, line and rulers

// The rulers the panel's settings give: each ruler as the source had it, with the ends the box
// says and the scale the fields say. A ruler keeps its scale ordered: a minimum at or above the
// maximum (the least maximum being 1) sits just below it. (A window can hold other ends and
// scales for a while: the figure choice sets the ends too, and a ruler's scale minimum stays
// where its maximum pushed it until the minimum field changes again. A file records the panel,
// and opening it clicks the box and the scale fields.)
RulerLook panelsLook(const TMeasure& sourceRuler, const TSheetSettings& s) {
    RulerLook look = LookOf(sourceRuler);
    settings_test::SetEnds(look, s.margins);
    look.scaleMax = std::max(s.scaleMax, 1);
    look.scaleMin = std::min(s.scaleMin, look.scaleMax - 1);
    return look;
}

class RoundTrip : public SettingsFiles {
protected:
    // Saves source, opens the file in target and compares everything the file carries.
    void saveAndOpen(const TFormOxtavel& source, TFormOxtavel& target, bool sameRulers) {
        const QString path = m_dir.filePath(QStringLiteral("round.oxtavel"));
        const TFileResult saved = SaveSettingsFile(source, path);
        ASSERT_TRUE(saved.written()) << str(saved.reason);
        ASSERT_EQ(ApplySettingsFile(target, path), QString());
        EXPECT_EQ(panelOf(target), panelOf(source));
        EXPECT_EQ(target.LabelHyoudai1->Caption(), source.LabelHyoudai1->Caption());
        expectLineFollowsTheControls(target);
        expectFieldsFollowTheSettings(target);
        const auto sourceRulers = source.Rulers();
        const auto targetRulers = target.Rulers();
        for (std::size_t i = 0; i < 6; ++i) {
            if (sameRulers)
                EXPECT_EQ(LookOf(*targetRulers[i]), LookOf(*sourceRulers[i])) << "Measure" << i + 1;
            else
                EXPECT_EQ(LookOf(*targetRulers[i]),
                          panelsLook(*sourceRulers[i], source.CurrentSettings()))
                    << "Measure" << i + 1;
        }
    }
};

struct ClickedRow {
    std::string name;
    void (*click)(TFormOxtavel&);
};

class SavedAfterClicks : public RoundTrip, public testing::WithParamInterface<ClickedRow> {};

TEST_P(SavedAfterClicks, OpensAsTheSamePanelLineAndRulers) {
    TFormOxtavel source;
    GetParam().click(source);
    SCOPED_TRACE(panelOf(source).describe());
    saveAndOpen(source, m_form, true);
}

INSTANTIATE_TEST_SUITE_P(
    Table, SavedAfterClicks,
    testing::Values(ClickedRow{"MillimetresWithAMovingStart",
                               [](TFormOxtavel& f) {
                                   f.RadioGroupDivisionRandom->SetItemIndex(0);
                                   f.SpinEditMMMin->SetValue(15);
                                   f.SpinEditMMMax->SetValue(150);
                                   f.SpinEditStandard->SetValue(20);
                                   f.SpinEditWidth->SetValue(10);
                                   f.RadioGroupUnit->SetItemIndex(2);
                                   f.RadioGroupBarColor->SetItemIndex(1);
                               }},
                    ClickedRow{"NoMarginsTenCentimetreFiguresWhiteBoard",
                               [](TFormOxtavel& f) {
                                   f.RadioGroupBoardCharacter->SetItemIndex(4);
                                   f.CheckBoxMarginHorizontal->SetChecked(false);
                                   f.RadioGroupBackGroundColor->SetItemIndex(1);
                                   f.RadioGroupLine->SetItemIndex(3);
                               }},
                    ClickedRow{"SpreadLeftAboveALoweredStart",
                               [](TFormOxtavel& f) {
                                   f.SpinEditStandard->SetValue(50);
                                   f.SpinEditWidth->SetValue(30);
                                   f.SpinEditStandard->SetValue(10);
                               }},
                    ClickedRow{"ShortestBarLeftBelowARaisedScaleMinimum",
                               [](TFormOxtavel& f) {
                                   f.SpinEditMMMin->SetValue(10);
                                   f.SpinEditMeasureMin->SetValue(50);
                               }},
                    ClickedRow{"LongestBarLeftBelowARaisedScaleMaximum",
                               [](TFormOxtavel& f) {
                                   f.SpinEditMeasureMax->SetValue(100);
                                   f.SpinEditMeasureMax->SetValue(300);
                               }},
                    ClickedRow{"LengthsCloserThanAStepNextToARaisedScaleMinimum",
                               [](TFormOxtavel& f) {
                                   f.RadioGroupDivisionRandom->SetItemIndex(3);
                                   f.SpinEditMMMax->SetValue(105);
                                   f.SpinEditMeasureMin->SetValue(100);
                                   f.SpinEditMMMin->SetValue(100);
                                   f.SpinEditMeasureMin->SetValue(0);
                               }},
                    ClickedRow{"ShortestBarAboveALongestBarCutByTheScale",
                               [](TFormOxtavel& f) {
                                   f.SpinEditMMMin->SetValue(150);
                                   f.SpinEditMeasureMax->SetValue(100);
                               }},
                    ClickedRow{"ScaleMaximumAtZero",
                               [](TFormOxtavel& f) { f.SpinEditMeasureMax->SetValue(0); }}),
    rowName<ClickedRow>);

// The box and the figures disagree: the file keeps the box's word, the panel and the line.
TEST_F(RoundTrip, SignsChosenWithTheBoxCheckedOpenWithTheBoxsMargins) {
    TFormOxtavel source;
    source.RadioGroupBoardCharacter->SetItemIndex(5);
    ASSERT_TRUE(source.CheckBoxMarginHorizontal->Checked());
    ASSERT_EQ(source.Measure1->MarginHorizontalLeft(), 0);
    saveAndOpen(source, m_form, false);
    EXPECT_EQ(m_form.Measure1->MarginHorizontalLeft(), 15);
}

// A teacher's random use of the panel, saved, then opened both in a new window and in a window
// used otherwise: the file puts every panel back, whatever the window held before.
class RandomPanels : public RoundTrip {
protected:
    int between(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(m_rng); }

    void useAtRandom(TFormOxtavel& form, int actions) {
        for (int i = 0; i < actions; ++i) {
            const int kind = between(0, 12);
            switch (kind) {
                case 0:
                    form.CheckBoxMarginHorizontal->SetChecked(between(0, 1) == 1);
                    break;
                case 1:
                case 2:
                case 3: {
                    TRadioGroup* groups[] = {form.RadioGroupLine,
                                             form.RadioGroupBoardCharacter,
                                             form.RadioGroupBackGroundColor,
                                             form.RadioGroupBarColor,
                                             form.RadioGroupUnit,
                                             form.RadioGroupDivisionRandom};
                    TRadioGroup* group = groups[between(0, 5)];
                    group->SetItemIndex(between(0, group->Count() - 1));
                    break;
                }
                default: {
                    // The values typing commits (clamped into the field's limits) and more.
                    TSpinEdit* edit = form.SpinEdits()[std::size_t(between(0, 5))];
                    const int value = between(0, 3) == 0 ? between(-20, 1100)
                                      : between(0, 1) == 0
                                          ? between(edit->MinValue(), edit->MaxValue())
                                          : between(0, 30) * 5;
                    edit->SetValue(value);
                    break;
                }
            }
        }
    }

    std::mt19937 m_rng{20250317};
};

TEST_F(RandomPanels, SavedThenOpenedAreTheSame) {
    constexpr int kRounds = 150;
    TFormOxtavel source;
    TFormOxtavel used;
    for (int round = 0; round < kRounds; ++round) {
        useAtRandom(source, between(1, 25));
        useAtRandom(used, between(0, 25));
        SCOPED_TRACE("round " + std::to_string(round) + ": " + panelOf(source).describe());
        saveAndOpen(source, used, false);
        if (round % 30 == 0) {
            TFormOxtavel fresh;
            saveAndOpen(source, fresh, false);
        }
        if (HasFailure()) break;
    }
}

// ---------------------------------------------------------------------------------------------
// Saving

TEST_F(SettingsFiles, SavingWritesTheCommittedSettingsWholeOverAnEarlierFile) {
    m_form.RadioGroupUnit->SetItemIndex(3);
    m_form.SpinEditMeasureMax->SetValue(150);
    const QString path = fileWith("the teacher's earlier settings\n");
    const TFileResult saved = SaveSettingsFile(m_form, path);
    ASSERT_TRUE(saved.written()) << str(saved.reason);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), SettingsFileText(m_form.CurrentSettings()).toUtf8());
    EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden),
              QStringList{QStringLiteral("a.oxtavel")});
}

struct SaveFailureRow {
    std::string name;
    QString path;  // "%1" stands for the test's folder
};

class SaveFailure : public SettingsFiles, public testing::WithParamInterface<SaveFailureRow> {};

TEST_P(SaveFailure, IsReportedWithTheSystemsReasonAndLeavesNothing) {
    const QString path =
        GetParam().path.contains(u'%') ? GetParam().path.arg(m_dir.path()) : GetParam().path;
    const TFileResult saved = SaveSettingsFile(m_form, path);
    EXPECT_EQ(saved.status, TFileResult::Status::Failed);
    EXPECT_FALSE(saved.reason.isEmpty());
    EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{});
}

INSTANTIATE_TEST_SUITE_P(
    Table, SaveFailure,
    testing::Values(SaveFailureRow{"FullDisk", QStringLiteral("/dev/full")},
                    SaveFailureRow{"MissingFolder", QStringLiteral("%1/no/such/folder/a.oxtavel")},
                    SaveFailureRow{"AFolder", QStringLiteral("%1")}),
    rowName<SaveFailureRow>);

// ---------------------------------------------------------------------------------------------
// One source for the limits: the panel's fields and the files

TEST_F(SettingsFiles, FieldsHaveTheLimitsThatFilesAreCheckedAgainst) {
    const struct {
        const char* name;
        const TSpinEdit* edit;
        TFieldLimits limits;
    } fields[] = {
        {"scale-max", m_form.SpinEditMeasureMax, kScaleMaxLimits},
        {"scale-min", m_form.SpinEditMeasureMin, kScaleMinLimits},
        {"length-min", m_form.SpinEditMMMin, kLengthMinLimits},
        {"start", m_form.SpinEditStandard, kStartLimits},
        {"spread", m_form.SpinEditWidth, kSpreadLimits},
    };
    for (const auto& f : fields) {
        EXPECT_EQ(f.edit->MinValue(), f.limits.min) << f.name;
        EXPECT_EQ(f.edit->MaxValue(), f.limits.max) << f.name;
    }
    // The longest bar's field reaches as far as the scale's maximum can.
    EXPECT_EQ(m_form.SpinEditMMMax->MinValue(), kLengthMaxLimits.min);
    m_form.SpinEditMeasureMax->SetValue(kScaleMaxLimits.max);
    EXPECT_EQ(m_form.SpinEditMMMax->MaxValue(), kLengthMaxLimits.max);
}

// ---------------------------------------------------------------------------------------------
// The examples that come with the program

struct ExampleRow {
    std::string name;
    QString file;
    TSheetSettings panel;
    int lengthStep;  // every bar's length is a multiple of it
    int firstStart;  // the range of the bars' start points
    int lastStart;
};

class Example : public SettingsFiles, public testing::WithParamInterface<ExampleRow> {};

TEST_P(Example, OpensAsTheClassNeedsAndDrawsSuchBars) {
    const ExampleRow& row = GetParam();
    const QString error =
        ApplySettingsFile(m_form, QStringLiteral(OXTAVEL_EXAMPLES_DIR "/") + row.file);
    ASSERT_EQ(error, QString()) << str(error);
    EXPECT_EQ(panelOf(m_form), Panel{row.panel});
    expectLineFollowsTheControls(m_form);
    for (int draw = 0; draw < 50; ++draw) {
        m_form.Renew(nullptr);
        for (const TMeasure* ruler : m_form.Rulers()) {
            EXPECT_EQ(ruler->BarLength() % row.lengthStep, 0) << ruler->BarLength();
            EXPECT_GE(ruler->BarLength(), row.panel.lengthMin);
            EXPECT_GE(ruler->BarStartPoint(), row.firstStart);
            EXPECT_LE(ruler->BarStartPoint(), row.lastStart);
            EXPECT_LE(ruler->BarStartPoint() + ruler->BarLength(), row.panel.lengthMax);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, Example,
    testing::Values(
        // Second grade: whole centimetres from 3 to 15, from the scale's zero, answers in cm.
        ExampleRow{"SecondGradeWholeCentimetres",
                   QStringLiteral("grade2-whole-centimetres.oxtavel"),
                   {true, 0, 0, 0, 3, 0, 1, 0, 200, 30, 150, 0, 0},
                   10,
                   0,
                   0},
        // Third grade: millimetres, bars starting between 2 and 3 cm, answers in cm and mm.
        ExampleRow{"ThirdGradeMillimetresWithAMovingStart",
                   QStringLiteral("grade3-millimetres-moving-start.oxtavel"),
                   {true, 0, 0, 0, 0, 1, 2, 0, 200, 15, 150, 20, 10},
                   1,
                   20,
                   30}),
    rowName<ExampleRow>);

// ---------------------------------------------------------------------------------------------
// The setting table drives reading, applying, the settings line and saving: every key and value
// it holds, written in a file, ends as a click on its control ends, and comes back when saved.

struct TableValueRow {
    std::string name;
    TSettingId id;
    QString line;  // "key = value", as the table writes it
    int value;     // what a click writes to the control
};

std::vector<TableValueRow> everyValueOfTheTable() {
    std::vector<TableValueRow> rows;
    for (const TSettingRow& row : SettingTable()) {
        std::vector<std::pair<QString, int>> values;
        if (row.field == TSettingField::Number) {
            const TFieldLimits& l = row.limits;
            for (const int v : {l.min, (l.min + l.max) / 2 + 1, l.max})
                values.push_back({QString::number(v), v});
        } else {
            for (const TSettingWord& word : row.words) values.push_back({word.key, word.value});
        }
        for (const auto& [text, value] : values) {
            std::string name = str(row.key.toString() + u'_' + text);
            for (char& c : name)
                if (c == '-') c = '_';
            rows.push_back(
                {name, row.id, row.key.toString() + QStringLiteral(" = ") + text, value});
        }
    }
    return rows;
}

class TableValue : public SettingsFiles, public testing::WithParamInterface<TableValueRow> {};

TEST_P(TableValue, ReadAppliedAndSavedEndsAsAClickAndOpensAgain) {
    const TableValueRow& row = GetParam();
    ASSERT_EQ(ApplySettingsText(m_form, row.line.toUtf8(), QStringLiteral("test")), QString());

    TFormOxtavel clicked;
    SettingControl(clicked, row.id).SetValue(row.value);
    EXPECT_EQ(panelOf(m_form), panelOf(clicked));
    EXPECT_EQ(m_form.LabelHyoudai1->Caption(), clicked.LabelHyoudai1->Caption());
    EXPECT_EQ(SummaryPiece(m_form.SettingsSummary(), row.id),
              PieceOf(row.id, m_form.CurrentSettings()));
    expectLineFollowsTheControls(m_form);

    const QString path = m_dir.filePath(QStringLiteral("saved.oxtavel"));
    const TFileResult saved = SaveSettingsFile(m_form, path);
    ASSERT_TRUE(saved.written()) << str(saved.reason);
    TFormOxtavel opened;
    ASSERT_EQ(ApplySettingsFile(opened, path), QString());
    EXPECT_EQ(panelOf(opened), panelOf(m_form));
    EXPECT_EQ(opened.LabelHyoudai1->Caption(), m_form.LabelHyoudai1->Caption());
}

INSTANTIATE_TEST_SUITE_P(Table, TableValue, testing::ValuesIn(everyValueOfTheTable()),
                         rowName<TableValueRow>);

// ---------------------------------------------------------------------------------------------
// --set and a file that gives part of the panel end where the same clicks end; a file the
// program saved opens as it was saved, even where clicks took its lengths or spread closer than
// their corrections allow.

struct Click {
    TSettingId id;
    int value;
};

struct EndsAsClicksRow {
    std::string name;
    QStringList sets;           // --set arguments, in order; none: the file the clicks saved
    std::vector<Click> clicks;  // on a window after start-up
    TSheetSettings panel;       // where both end
};

class EndsAsClicks : public SettingsFiles, public testing::WithParamInterface<EndsAsClicksRow> {};

TEST_P(EndsAsClicks, WithThePanelAndLineOfTheClicks) {
    const EndsAsClicksRow& row = GetParam();
    TFormOxtavel clicked;
    for (const Click& click : row.clicks) SettingControl(clicked, click.id).SetValue(click.value);
    ASSERT_EQ(panelOf(clicked), Panel{row.panel}) << "the clicks end elsewhere";

    if (row.sets.isEmpty()) {
        const QString path = m_dir.filePath(QStringLiteral("clicked.oxtavel"));
        ASSERT_TRUE(SaveSettingsFile(clicked, path).written());
        ASSERT_EQ(ApplySettingsFile(m_form, path), QString());
    } else {
        TSettingsChange change;
        for (const QString& set : row.sets) {
            const TSettingsParse parsed = ParseSettingAssignment(set);
            ASSERT_TRUE(parsed.ok()) << str(set);
            change.mergeFrom(parsed.change);
        }
        ApplySettingsChange(m_form, change);
    }
    EXPECT_EQ(panelOf(m_form), Panel{row.panel});
    EXPECT_EQ(m_form.LabelHyoudai1->Caption(), clicked.LabelHyoudai1->Caption());
    expectLineFollowsTheControls(m_form);
    expectFieldsFollowTheSettings(m_form);
}

using Id = TSettingId;

INSTANTIATE_TEST_SUITE_P(
    Table, EndsAsClicks,
    testing::Values(
        // With a 2 mm step the shortest bar ends a step below the longest.
        EndsAsClicksRow{"ShortestWithinAStepOfTheLongest",
                        {QStringLiteral("length-min=199"), QStringLiteral("length-max=200")},
                        {{Id::LengthMin, 199}, {Id::LengthMax, 200}},
                        startUpWith([](TSheetSettings& s) { s.lengthMin = 197; })},
        EndsAsClicksRow{"LongestFirstThenTheShortest",
                        {QStringLiteral("length-max=10"), QStringLiteral("length-min=9")},
                        {{Id::LengthMax, 10}, {Id::LengthMin, 9}},
                        startUpWith([](TSheetSettings& s) {
                            s.lengthMin = 7;
                            s.lengthMax = 10;
                        })},
        EndsAsClicksRow{"AWiderStepThenTheShortest",
                        {QStringLiteral("step=10"), QStringLiteral("length-min=195")},
                        {{Id::Step, 3}, {Id::LengthMin, 195}},
                        startUpWith([](TSheetSettings& s) {
                            s.step = 3;
                            s.lengthMin = 185;
                        })},
        EndsAsClicksRow{"BothAtTheCeiling",
                        {QStringLiteral("length-min=200"), QStringLiteral("length-max=200")},
                        {{Id::LengthMin, 200}, {Id::LengthMax, 200}},
                        startUpWith([](TSheetSettings& s) { s.lengthMin = 198; })},
        EndsAsClicksRow{"FullWidthTypingOfTheShortest",
                        {QStringLiteral("ＬＥＮＧＴＨ－ＭＩＮ＝１９９")},
                        {{Id::LengthMin, 199}},
                        startUpWith([](TSheetSettings& s) { s.lengthMin = 197; })},
        EndsAsClicksRow{"ALongestBarShorterThanAStep",
                        {QStringLiteral("length-max=1")},
                        {{Id::LengthMax, 1}},
                        startUpWith([](TSheetSettings& s) { s.lengthMax = 3; })},
        EndsAsClicksRow{"ALowerScaleThenTheShortest",
                        {QStringLiteral("scale-max=100"), QStringLiteral("length-min=99")},
                        {{Id::ScaleMax, 100}, {Id::LengthMin, 99}},
                        startUpWith([](TSheetSettings& s) {
                            s.scaleMax = 100;
                            s.lengthMax = 100;
                            s.lengthMin = 97;
                        })},
        // The scale's minimum is set last: a shortest bar given below it stays.
        EndsAsClicksRow{"TheScaleMinimumAfterTheShortestBar",
                        {QStringLiteral("scale-min=50"), QStringLiteral("length-min=20")},
                        {{Id::LengthMin, 20}, {Id::ScaleMin, 50}},
                        startUpWith([](TSheetSettings& s) {
                            s.scaleMin = 50;
                            s.lengthMin = 20;
                        })},
        EndsAsClicksRow{"ASpreadWiderThanTheStart",
                        {QStringLiteral("spread=30")},
                        {{Id::Spread, 30}},
                        startUp()},
        EndsAsClicksRow{"StartThenSpread",
                        {QStringLiteral("start=10"), QStringLiteral("spread=30")},
                        {{Id::Start, 10}, {Id::Spread, 30}},
                        startUpWith([](TSheetSettings& s) {
                            s.start = 10;
                            s.spread = 10;
                        })},
        // Files the program saved. The scale's minimum, raised while the shortest bar was
        // typed, let it stay within a step of the longest.
        EndsAsClicksRow{"SavedLengthsWithinAStepBesideALoweredScaleMinimum",
                        {},
                        {{Id::ScaleMin, 199}, {Id::LengthMin, 199}, {Id::ScaleMin, 0}},
                        startUpWith([](TSheetSettings& s) { s.lengthMin = 199; })},
        EndsAsClicksRow{"SavedShortestBarAboveALongestCutByTheScale",
                        {},
                        {{Id::LengthMin, 150}, {Id::ScaleMax, 100}},
                        startUpWith([](TSheetSettings& s) {
                            s.lengthMin = 150;
                            s.scaleMax = 100;
                            s.lengthMax = 100;
                        })},
        EndsAsClicksRow{"SavedSpreadWiderThanALoweredStart",
                        {},
                        {{Id::Start, 50}, {Id::Spread, 30}, {Id::Start, 10}},
                        startUpWith([](TSheetSettings& s) {
                            s.start = 10;
                            s.spread = 30;
                        })}),
    rowName<EndsAsClicksRow>);

}  // namespace
