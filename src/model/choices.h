#pragma once

#include <QStringList>
#include <QStringView>
#include <cstddef>

#include "ruler/color.h"
#include "ruler/measure_types.h"

// One table per choice of the settings panel, one row per item, in the panel's order: the
// item's name in a settings file, its caption, what it writes on the rulers, its piece of the
// settings line, and whether it is chosen at start-up. The layout, the handlers, the settings
// line, settings files and start-up all read these tables.
//
// A row's key is how a settings file names it (model/settings_file.h): plain English words and
// numbers, unique within the table, never changed once files are kept with them.

// The end margins (the panel's check box): checked first, unchecked second.
struct TMarginChoice {
    QStringView key;
    QStringView caption;  // for a settings file's header; the box itself has one caption
    bool checked;
    QStringView summary;
    bool isDefault;
};
inline constexpr TMarginChoice kMarginChoices[] = {
    {u"yes", u"あり", true, u"両端の余白:あり, ", true},
    {u"no", u"なし", false, u"両端の余白:なし, ", false},
};

// The finest tick interval.
struct TLineChoice {
    QStringView key;
    QStringView caption;
    TTypeScaleInterval interval;
    QStringView summary;
    bool isDefault;
};
inline constexpr TLineChoice kLineChoices[] = {
    {u"1", u" 1mm", TTypeScaleInterval::si01, u"線:1mmごと, ", true},
    {u"2", u" 2mm", TTypeScaleInterval::si02, u"線:2mmごと, ", false},
    {u"5", u" 5mm", TTypeScaleInterval::si05, u"線:5mmごと, ", false},
    {u"10", u"10mm", TTypeScaleInterval::si10, u"線:10mmごと, ", false},
};

// Figures or sign marks. Signs and no figures use the ruler's whole width; figures need the
// end margins. The settings line quotes the caption.
struct TFigureChoice {
    QStringView key;
    QStringView caption;
    TTypeCharacterCM mode;
    bool needsEndMargins;
    bool isDefault;
};
inline constexpr TFigureChoice kFigureChoices[] = {
    {u"1cm-continue", u"1cmごと、連続", TTypeCharacterCM::cm01Continue, true, true},
    {u"1cm-new", u"1cmごと、更新", TTypeCharacterCM::cm01New, true, false},
    {u"5cm-continue", u"5cmごと、連続", TTypeCharacterCM::cm05Continue, true, false},
    {u"5cm-new", u"5cmごと、更新", TTypeCharacterCM::cm05New, true, false},
    {u"10cm", u"10cmごと", TTypeCharacterCM::cm10, true, false},
    {u"signs", u"記号", TTypeCharacterCM::cmSign, false, false},
    {u"none", u"なし", TTypeCharacterCM::cmNone, false, false},
};
inline constexpr QStringView kFigureSummaryHead = u"目盛の数字・記号:";
inline constexpr QStringView kFigureSummaryTail = u", ";

// The board's colour.
struct TBoardChoice {
    QStringView key;
    QStringView caption;
    TColor color;
    QStringView summary;
    bool isDefault;
};
inline constexpr TBoardChoice kBoardChoices[] = {
    {u"grey", u"淡灰", clBtnFace, u"盤の色:clBtnFace,", true},
    {u"white", u"白", clWhite, u"盤の色:clWhite,", false},
};

// The step of bar lengths and start points (millimetres).
struct TStepChoice {
    QStringView key;
    QStringView caption;
    int step;
    QStringView summary;
    bool isDefault;
};
inline constexpr TStepChoice kStepChoices[] = {
    {u"1", u" 1mm", 1, u"刻み:1mm, ", false},
    {u"2", u" 2mm", 2, u"刻み:2mm, ", true},
    {u"5", u" 5mm", 5, u"刻み:5mm, ", false},
    {u"10", u"10mm", 10, u"刻み:10mm, ", false},
};

// The bar's colour.
struct TBarColorChoice {
    QStringView key;
    QStringView caption;
    TColor color;
    QStringView summary;
    bool isDefault;
};
inline constexpr TBarColorChoice kBarColorChoices[] = {
    {u"red", u"赤", clRed, u"棒の色:赤, ", false},
    {u"blue", u"青", clBlue, u"棒の色:青, ", false},
    {u"silver", u"銀", clSilver, u"棒の色:銀, ", false},
    {u"black", u"黒", clBlack, u"棒の色:黒, ", true},
    {u"grey", u"灰", clGray, u"棒の色:灰, ", false},
};

// The unit of the answer blanks, with the texts of the sheet that go with it.
struct TUnitChoice {
    QStringView key;
    QStringView caption;
    TTypeUnitKind kind;
    QStringView answerBlank;
    QStringView summary;
    QStringView reading;  // the reading aid above the title
    QStringView title;
    bool isDefault;
};
inline constexpr TUnitChoice kUnitChoices[] = {
    {u"centimetre", u"センチメートル", TTypeUnitKind::ukJapanese, u"        センチメートル",
     u"単位:センチメートル", u" な ん", u"何センチメートルでしょう。", true},
    {u"cm", u"cm", TTypeUnitKind::ukEnglish, u"                    cm", u"単位:cm", u" な ん",
     u"何cmでしょう。", false},
    {u"cm-mm", u"cm, mm", TTypeUnitKind::ukEnglish, u"        cm     \u3000  mm", u"単位:cm",
     u" な が", u"長さはいくらでしょう。", false},
    {u"none", u"なし", TTypeUnitKind::ukNone, u"答             \u3000    ", u"単位:なし", u" な が",
     u"長さはいくらでしょう。", false},
};

// The row at index, or none for an index outside the table (a radio group with no item
// chosen has index -1).
template <typename Row, std::size_t N>
constexpr const Row* ChoiceAt(const Row (&table)[N], int index) {
    return index >= 0 && std::size_t(index) < N ? &table[index] : nullptr;
}

// The index of the table's default row.
template <typename Row, std::size_t N>
constexpr int DefaultChoice(const Row (&table)[N]) {
    for (std::size_t i = 0; i < N; ++i)
        if (table[i].isDefault) return int(i);
    return 0;
}

// The captions of a table's rows, in order, for the radio group that shows them.
template <typename Row, std::size_t N>
QStringList ChoiceCaptions(const Row (&table)[N]) {
    QStringList captions;
    for (const Row& row : table) captions << row.caption.toString();
    return captions;
}
