#pragma once

#include <QByteArray>
#include <QString>
#include <QStringView>

#include "model/settings_file.h"
#include "output/file_writer.h"

class TCheckBox;
class TFormOxtavel;
class TRadioGroup;
class TSpinEdit;

// Settings files for the window and the command line. The format, and the order in which a
// file is applied, are told in model/settings_file.h.

// The suffix the window gives a settings file it saves, and the file dialogs' filter, which
// shows .ini files too.
inline constexpr QStringView kSettingsSuffix = u"oxtavel";
QString SettingsFileFilter();

// The control on the panel that shows a setting (one of the three).
struct TSettingControl {
    TCheckBox* box = nullptr;
    TRadioGroup* group = nullptr;
    TSpinEdit* edit = nullptr;

    // The setting's value as the control shows it: the chosen row, 1 or 0 for the box, the
    // committed number.
    int Value() const;
    // A program write, which fires the control's handler when it changes the control.
    void SetValue(int value) const;
};
// Where each setting of the setting table (model/setting_table.h) is on the panel.
TSettingControl SettingControl(const TFormOxtavel& form, TSettingId id);

// How an error names a file: 設定ファイル「native absolute path」, the path as ShownText shows
// it (model/user_text.h).
QString SettingsFileSource(const QString& path);

// The change a file holds, or why it cannot be used: one line for the teacher that names the
// file and, where there is one, the line and the key.
struct TSettingsFileRead {
    TSettingsChange change;
    QString error;

    bool ok() const { return error.isEmpty(); }
};
TSettingsFileRead ReadSettingsFile(const QString& path);

// Applies change through the panel's controls as the teacher's clicks would, in the file's
// order (ApplyingWrites), so every handler and correction runs and the settings line follows. Typed
// text that was not committed yet is committed first, as before any other action of the window.
void ApplySettingsChange(TFormOxtavel& form, const TSettingsChange& change);

// Reads and checks the whole text (named source in an error), then applies it. Returns the
// error, with nothing applied, or an empty text.
[[nodiscard]] QString ApplySettingsText(TFormOxtavel& form, const QByteArray& text,
                                        const QString& source);
// The same for a file.
[[nodiscard]] QString ApplySettingsFile(TFormOxtavel& form, const QString& path);

// Writes the panel's committed settings to path, all or nothing, as the PDF files are written.
TFileResult SaveSettingsFile(const TFormOxtavel& form, const QString& path);
