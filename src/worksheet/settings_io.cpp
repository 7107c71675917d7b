#include "worksheet/settings_io.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "controls/check_box.h"
#include "controls/radio_group.h"
#include "controls/spin_edit.h"
#include "worksheet/form_oxtavel.h"

namespace {

QString readFailure(const QString& path, const QString& reason) {
    return QStringLiteral("%1を読めませんでした: %2").arg(SettingsFileSource(path), reason);
}

void write(TFormOxtavel& form, const TPanelWrite& w) {
    switch (w.field) {
        case TPanelField::Lines:
            form.RadioGroupLine->SetItemIndex(w.value);
            break;
        case TPanelField::Figures:
            form.RadioGroupBoardCharacter->SetItemIndex(w.value);
            break;
        case TPanelField::Margins:
            form.CheckBoxMarginHorizontal->SetChecked(w.value != 0);
            break;
        case TPanelField::Board:
            form.RadioGroupBackGroundColor->SetItemIndex(w.value);
            break;
        case TPanelField::BarColor:
            form.RadioGroupBarColor->SetItemIndex(w.value);
            break;
        case TPanelField::Unit:
            form.RadioGroupUnit->SetItemIndex(w.value);
            break;
        case TPanelField::Step:
            form.RadioGroupDivisionRandom->SetItemIndex(w.value);
            break;
        case TPanelField::ScaleMax:
            form.SpinEditMeasureMax->SetValue(w.value);
            break;
        case TPanelField::ScaleMin:
            form.SpinEditMeasureMin->SetValue(w.value);
            break;
        case TPanelField::LengthMin:
            form.SpinEditMMMin->SetValue(w.value);
            break;
        case TPanelField::LengthMax:
            form.SpinEditMMMax->SetValue(w.value);
            break;
        case TPanelField::Start:
            form.SpinEditStandard->SetValue(w.value);
            break;
        case TPanelField::Spread:
            form.SpinEditWidth->SetValue(w.value);
            break;
    }
}

}  // namespace

QString SettingsFileFilter() {
    return QStringLiteral("Oxtavel の設定 (*.%1 *.ini);;すべてのファイル (*)").arg(kSettingsSuffix);
}

QString SettingsFileSource(const QString& path) {
    return QStringLiteral("設定ファイル「%1」")
        .arg(QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath()));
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

void ApplySettingsChange(TFormOxtavel& form, const TSettingsChange& change) {
    for (TSpinEdit* edit : form.SpinEdits())
        if (edit->HasPendingText()) edit->Commit();
    for (const TPanelWrite& w : PanelWrites(form.CurrentSettings(), change)) write(form, w);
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
