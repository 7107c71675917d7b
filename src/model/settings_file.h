#pragma once

#include <QByteArray>
#include <QString>
#include <optional>
#include <vector>

#include "model/settings.h"

// Settings files: the panel's settings as a small UTF-8 text a teacher can keep, read and edit.
//
//     # comment lines start with # or ;
//     [oxtavel]
//     version = 1
//     margins = yes
//     figures = 1cm-continue
//     ...
//
// One "key = value" line per setting of the setting table (model/setting_table.h), named in
// English after the panel: margins, lines, figures, scale-min, scale-max, board, length-min,
// length-max, step, start, spread, bar, unit. Choices take their row's key (choices.h); numbers
// are whole millimetres within the fields' limits (field_limits.h). Keys and words are read as
// all typed text is (FoldTypedText, model/user_text.h): in any case and in full-width
// characters, as a Japanese input method types them. Blank lines, spaces around "=" and a UTF-8
// byte order mark are allowed; the [oxtavel] section line and the version line may be left out.
// A key that is missing keeps the panel's value. It is the INI format, so QSettings reads the
// same keys and values.
//
// A file is applied through the panel's own controls, as clicks, in the stages of the setting
// table (model/setting_table.h), so that every handler and correction runs and the panel ends
// where clicks could have taken it:
//   1. lines, figures, then margins. The box is clicked last, twice when it already shows the
//      file's value, so the rulers' end margins follow margins even where the figure choice
//      alone would have set them otherwise.
//   2. board, bar, unit.
//   3. When the file gives step or any of the ranges: step; scale-max to its limit and
//      length-max to the same; scale-min to 0; length-min; scale-max to length-max; scale-max;
//      scale-min. The passes through the limit, 0 and length-max put both lengths exactly where
//      the file says: the panel's own corrections (the shortest bar no shorter than the scale's
//      minimum and a step below the longest, the longest no longer than the scale) leave them
//      there, and give way only where the file's values contradict each other (length-max
//      above scale-max becomes scale-max). They also give the rulers the scale the fields show,
//      whatever scale earlier clicks had left on them.
//   4. When the file gives start or spread: start to the larger of the two, spread, start.
//   5. Unless the file gives every number: the corrections of the lengths and of the spread run
//      once more on the values the file gives, as clicks on them would. A write runs a field's
//      correction only when it changes the field, so each field is written away and back:
//      with step or length-max, the longest bar to the scale's maximum and back; with step or
//      length-min (above 0), the shortest bar to 0 before that and back after it, with the
//      scale's minimum at 0 meanwhile (so a shortest bar below it stays, as in stage 3); with
//      spread, the spread to 0 and back. So the shortest bar ends a step below the longest and
//      the spread no wider than the start, as clicks leave them: without this stage
//      "length-min = 199" beside a longest bar of 200 with a 2 mm step kept 199, where a click
//      ends at 197, because stage 3 writes the shortest bar while the longest is at its limit.
// A file that gives every number (as SaveSettingsFile writes them) is a panel as it was saved:
// stages 1 to 4 put it back exactly, whatever the panel held before, even where the saved
// panel's lengths or spread lie closer than its own corrections allow (a teacher reaches such a
// panel by moving the scale's minimum or the start after the lengths or the spread). A file
// with an error applies nothing.

inline constexpr int kSettingsFileVersion = 1;
// A settings file is a few hundred bytes; anything much larger was chosen by mistake.
inline constexpr qint64 kMaxSettingsFileBytes = 64 * 1024;

// A change to the panel: the settings a file gives. Each one is the chosen row of its choice
// table (choices.h), the box's state or a number in millimetres; one member per setting of
// model/setting_table.h.
struct TSettingsChange {
#define OXTAVEL_CHANGE_MEMBER(Id, member, Type, initial, piece) std::optional<Type> member;
    OXTAVEL_SETTINGS(OXTAVEL_CHANGE_MEMBER)
#undef OXTAVEL_CHANGE_MEMBER

    bool isEmpty() const;
    // The settings of later replace these; the others stay.
    void mergeFrom(const TSettingsChange& later);
    // The settings s with this change's settings in place of theirs.
    TSheetSettings appliedTo(TSheetSettings s) const;
    // Whether it gives every number of the panel, as a saved file does (see above).
    bool givesEveryNumber() const;
    bool operator==(const TSettingsChange&) const = default;
};

// Every setting of s.
TSettingsChange ChangeOf(const TSheetSettings& s);

// What is wrong and where: the line (from 1; 0 for the file as a whole or a --set argument)
// and the key on it (empty when the line names none), and a message for the teacher.
struct TSettingsError {
    int line = 0;
    QString key;
    QString message;
    bool operator==(const TSettingsError&) const = default;
};

// One "key = value" line as written (key and value trimmed), with its line number.
struct TSettingsEntry {
    QString key;
    QString value;
    int line = 0;
    bool operator==(const TSettingsEntry&) const = default;
};

struct TSettingsEntries {
    std::vector<TSettingsEntry> entries;
    std::optional<TSettingsError> error;
};

struct TSettingsParse {
    TSettingsChange change;
    std::optional<TSettingsError> error;
    bool ok() const { return !error; }
};

// The lines of a file's bytes, in order: comments, blank lines and the section line left out.
// Errors: text that is no UTF-8, a section other than [oxtavel], a line without "=" or key.
TSettingsEntries ReadSettingsEntries(const QByteArray& bytes);
// Checks every entry: known keys, each once, known values, numbers within their limits, a
// version this program reads. The first error found, by line, is the one reported.
TSettingsParse ChangeFromEntries(const std::vector<TSettingsEntry>& entries);
// Both, and a file with no setting at all is an error too.
TSettingsParse ParseSettingsFile(const QByteArray& bytes);
// One "key=value" of the command line, with the same rules as a line of a file.
TSettingsParse ParseSettingAssignment(const QString& assignment);

// The whole text of a settings file for s: a header that says what each key means, which
// values it takes and the order in which a file is applied, then the section, the version and
// every setting.
QString SettingsFileText(const TSheetSettings& s);

// The error as one line for the teacher, after what was read (e.g. 設定ファイル「…」).
QString SettingsErrorText(const QString& source, const TSettingsError& error);

// The controls a file is applied through, named after their settings, and one write to one of
// them: the row index of a radio group, 1 or 0 for the box, a number for a spin edit.
using TPanelField = TSettingId;
struct TPanelWrite {
    TPanelField field;
    int value;
    bool operator==(const TPanelWrite&) const = default;
};

// The writes, in order, of stages 1 to 4 that apply change to a panel that holds current (see
// the order above).
std::vector<TPanelWrite> PanelWrites(const TSheetSettings& current, const TSettingsChange& change);
// The writes of stage 5, after those.
std::vector<TPanelWrite> CorrectingWrites(const TSheetSettings& current,
                                          const TSettingsChange& change);
// All of them: what applying change to a panel that holds current writes, in order.
std::vector<TPanelWrite> ApplyingWrites(const TSheetSettings& current,
                                        const TSettingsChange& change);
