/*
 * Carries settings between files and the panel's controls. Reading goes from the path to bytes to
 * a parsed change, and a failure at any of these steps comes back as a text with an empty change.
 * Applying commits typed text, then writes values through the controls, so their handlers run as
 * for a click. Parsing is finished before the first control is touched, so a refused file leaves
 * the panel as it was. Saving goes the other way, from the form's current settings to a text
 * written as UTF-8.
 */
#include "worksheet/settings_io.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "controls/check_box.h"
#include "controls/radio_group.h"
#include "controls/spin_edit.h"
#include "model/user_text.h"
#include "worksheet/form_oxtavel.h"

namespace {

// Both texts go in with one arg call, so a path that contains %2 is not mistaken for the place of
// the reason.
QString readFailure(const QString& path, const QString& reason) {
    return QStringLiteral("%1を読めませんでした: %2").arg(SettingsFileSource(path), reason);
}

// A path stands whole in a message, so that the teacher finds the file; a path longer than any
// the system accepts (characters) is cut all the same.
constexpr int kShownPathChars = 4096;

}  // namespace

// One of the three pointers must be set: with neither box nor group the edit is dereferenced
// untested.
int TSettingControl::Value() const {
    if (box) return box->Checked() ? 1 : 0;
    if (group) return group->ItemIndex();
    return edit->Value();
}

void TSettingControl::SetValue(int value) const {
    if (box)
        box->SetChecked(value != 0);
    else if (group)
        group->SetItemIndex(value);
    else
        edit->SetValue(value);
}

// The braces fill box, group and edit by position, so the leading nullptrs choose the kind of
// control. The switch has no default, which lets the compiler warn when a new setting id has no
// case here.
TSettingControl SettingControl(const TFormOxtavel& form, TSettingId id) {
    switch (id) {
        case TSettingId::Margins:
            return {form.CheckBoxMarginHorizontal};
        case TSettingId::Lines:
            return {nullptr, form.RadioGroupLine};
        case TSettingId::Figures:
            return {nullptr, form.RadioGroupBoardCharacter};
        case TSettingId::Board:
            return {nullptr, form.RadioGroupBackGroundColor};
        case TSettingId::Step:
            return {nullptr, form.RadioGroupDivisionRandom};
        case TSettingId::BarColor:
            return {nullptr, form.RadioGroupBarColor};
        case TSettingId::Unit:
            return {nullptr, form.RadioGroupUnit};
        case TSettingId::ScaleMin:
            return {nullptr, nullptr, form.SpinEditMeasureMin};
        case TSettingId::ScaleMax:
            return {nullptr, nullptr, form.SpinEditMeasureMax};
        case TSettingId::LengthMin:
            return {nullptr, nullptr, form.SpinEditMMMin};
        case TSettingId::LengthMax:
            return {nullptr, nullptr, form.SpinEditMMMax};
        case TSettingId::Start:
            return {nullptr, nullptr, form.SpinEditStandard};
        case TSettingId::Spread:
            return {nullptr, nullptr, form.SpinEditWidth};
    }
    Q_UNREACHABLE();
}

QString SettingsFileFilter() {
    return QStringLiteral("Oxtavel の設定 (*.%1 *.ini);;すべてのファイル (*)").arg(kSettingsSuffix);
}

QString SettingsFileSource(const QString& path) {
    return QStringLiteral("設定ファイル「%1」")
        .arg(ShownText(QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath()),
                       kShownPathChars));
}

TSettingsFileRead ReadSettingsFile(const QString& path) {
    if (path.isEmpty()) return {{}, QStringLiteral("設定ファイルの名前がありません。")};
    if (QFileInfo(path).isDir())
        return {{},
                QStringLiteral("%1はフォルダです。設定ファイルを選んでください。")
                    .arg(SettingsFileSource(path))};
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {{}, readFailure(path, file.errorString())};
    // One byte more than a settings file may have tells a file too large, even a device's.
    const QByteArray bytes = file.read(kMaxSettingsFileBytes + 1);
    // Tested after the read, because a read that fails part way still returns bytes, and a cut-off
    // file could parse as a shorter, valid one.
    if (file.error() != QFileDevice::NoError) return {{}, readFailure(path, file.errorString())};
    if (bytes.size() > kMaxSettingsFileBytes)
        return {{},
                QStringLiteral("%1は設定ファイルにしては大きすぎます（%2 KB まで）。"
                               "選んだファイルを確かめてください。")
                    .arg(SettingsFileSource(path))
                    .arg(kMaxSettingsFileBytes / 1024)};
    const TSettingsParse parsed = ParseSettingsFile(bytes);
    if (!parsed.ok()) return {{}, SettingsErrorText(SettingsFileSource(path), *parsed.error)};
    return {parsed.change, QString()};
}

// Pending text is committed before CurrentSettings() is asked; otherwise the writes would be
// worked out from numbers the teacher has already typed over.
void ApplySettingsChange(TFormOxtavel& form, const TSettingsChange& change) {
    for (TSpinEdit* edit : form.SpinEdits())
        if (edit->HasPendingText()) edit->Commit();
    // The list of writes is worked out once, before the first SetValue. Handlers that correct
    // other controls during the loop do not change what is still to be written.
    for (const TPanelWrite& w : ApplyingWrites(form.CurrentSettings(), change))
        SettingControl(form, w.field).SetValue(w.value);
}

QString ApplySettingsText(TFormOxtavel& form, const QByteArray& text, const QString& source) {
    const TSettingsParse parsed = ParseSettingsFile(text);
    if (!parsed.ok()) return SettingsErrorText(source, *parsed.error);
    ApplySettingsChange(form, parsed.change);
    return QString();
}

QString ApplySettingsFile(TFormOxtavel& form, const QString& path) {
    const TSettingsFileRead read = ReadSettingsFile(path);
    if (!read.ok()) return read.error;
    ApplySettingsChange(form, read.change);
    return QString();
}

TFileResult SaveSettingsFile(const TFormOxtavel& form, const QString& path) {
    return WriteWholeFile(path, SettingsFileText(form.CurrentSettings()).toUtf8());
}
