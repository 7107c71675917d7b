#pragma once

#include <QString>
#include <QStringView>
#include <optional>
#include <vector>

#include "model/field_limits.h"

// Every setting of the panel is declared here once. The list below makes the members of the
// plain settings (TSheetSettings), of a change to them (TSettingsChange) and of the settings line
// (TSettingsSummary); the setting's row in SettingTable() holds everything else about it. Reading
// and writing settings files, the panel's settings, applying a file and the settings line all
// go through the two. A new setting is one line here, one row in setting_table.cpp, and its
// control on the panel: the control with its handler, its place in SettingControl
// (worksheet/settings_io.cpp) and, for a choice, its start-up row (FormCreate). A number that
// the panel corrects against others is placed with them in PanelWrites (settings_file.cpp).
//
// X(Id, member, Type, value a TSheetSettings starts with, member in TSettingsSummary), in the
// order of the members of TSheetSettings.
#define OXTAVEL_SETTINGS(X)                     \
    X(Margins, margins, bool, true, MarginText) \
    X(Lines, lines, int, 0, LineText)           \
    X(Figures, figures, int, 0, FigureText)     \
    X(Board, board, int, 0, BoardText)          \
    X(Step, step, int, 0, StepText)             \
    X(BarColor, barColor, int, 0, BarColorText) \
    X(Unit, unit, int, 0, UnitText)             \
    X(ScaleMin, scaleMin, int, 0, ScaleMinText) \
    X(ScaleMax, scaleMax, int, 0, ScaleMaxText) \
    X(LengthMin, lengthMin, int, 0, BarMinText) \
    X(LengthMax, lengthMax, int, 0, BarMaxText) \
    X(Start, start, int, 0, StartText)          \
    X(Spread, spread, int, 0, SpreadText)

enum class TSettingId {
#define OXTAVEL_SETTING_ID(Id, member, Type, initial, piece) Id,
    OXTAVEL_SETTINGS(OXTAVEL_SETTING_ID)
#undef OXTAVEL_SETTING_ID
};

struct TSheetSettings;
struct TSettingsChange;
struct TSettingsSummary;

// How the panel shows a setting, and so what a settings file writes for it.
enum class TSettingField {
    Choice,    // a radio group: the value is the chosen row of its choice table (-1 for none)
    CheckBox,  // the value is 1 for checked, 0 for not
    Number,    // a spin edit: whole millimetres within the row's limits
};

// One value of a choice or of the box as a settings file writes it, with the panel's caption.
struct TSettingWord {
    QString key;
    QString caption;
    int value;
};

// The stages in which a settings file is applied to the panel (settings_file.h tells why).
enum class TApplyStage {
    Look = 1,        // ticks, figures, then the end margins
    Colours = 2,     // board, bar and the answers' unit
    Ranges = 3,      // the step and the scale's and lengths' ranges, placed together
    StartPoint = 4,  // the start point and its spread, placed together
};

struct TSettingRow {
    TSettingId id;
    QStringView key;    // in a settings file: plain English, never changed once files are kept
    QStringView label;  // where it is on the panel, for a file's header
    TSettingField field;
    std::vector<TSettingWord> words;  // Choice and CheckBox: every value, in the panel's order
    TFieldLimits limits;              // Number
    // The setting's piece of the settings line for its value. A piece carries its own trailing
    // separator where it has one.
    QString (*piece)(int value);
    TApplyStage stage;
    int place;  // the order within its stage of the first write to its control
};

// Every setting, in the order of the panel and of the settings line, which is the order a file
// lists them.
const std::vector<TSettingRow>& SettingTable();
const TSettingRow& SettingRow(TSettingId id);
// The setting whose file key is key, in any case; none for a key no setting has.
const TSettingRow* SettingNamed(QStringView key);
// The word for value, or none (a choice with no row chosen).
const TSettingWord* WordOf(const TSettingRow& row, int value);

// A setting's value as a number (a choice's row, the box as 1 or 0, millimetres), read from and
// written to the structures the list makes.
int SettingValue(const TSheetSettings& s, TSettingId id);
void SetSettingValue(TSheetSettings& s, TSettingId id, int value);
std::optional<int> ChangeValue(const TSettingsChange& c, TSettingId id);
void SetChangeValue(TSettingsChange& c, TSettingId id, std::optional<int> value);
QString& SummaryPiece(TSettingsSummary& summary, TSettingId id);
const QString& SummaryPiece(const TSettingsSummary& summary, TSettingId id);
