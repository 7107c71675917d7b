#pragma once

#include <QString>
#include <QStringView>
#include <optional>
#include <vector>

#include "model/class_list.h"

// A class set: many sheets drawn in one go, with or without their answer keys.

inline constexpr int kMinSheets = 1;
inline constexpr int kMaxSheets = 100;
inline constexpr int kDefaultSheets = 30;

// Where the answer keys go: なし / 各シートの次 / 最後にまとめて / 解答だけ.
enum class TAnswerPlacement { None, Each, End, Only };

// The command line's names for them: none, each, end, only.
std::optional<TAnswerPlacement> AnswerPlacementFromName(QStringView name);
QString AnswerPlacementName(TAnswerPlacement placement);

// A class set to make: how many sheets, where the keys go, and the set's code (canonical, see
// ParseSetCode), from which every sheet is drawn.
struct TClassSetRequest {
    int sheets = kDefaultSheets;
    TAnswerPlacement answers = TAnswerPlacement::Each;
    QString code;
    // A QR code and four squares on every page, for reading the set back from a scan.
    bool scanMarks = true;
    // The class list the set is printed for (empty: none): sheet k is the k-th pupil's, with
    // their name on the sheet and its key and their attendance number in the footer. The list
    // is never in the QR code: the set's code alone draws the problems.
    std::vector<TPupil> pupils;
};

// The pupil sheet k (1 …) of a set printed for pupils goes to; none beyond the list.
const TPupil* PupilOfSheet(const std::vector<TPupil>& pupils, int sheet);

// One page of a set: sheet number 1 .. N, the pupil's page or its key.
struct TSetPage {
    int sheet = 1;
    bool key = false;
    friend bool operator==(const TSetPage&, const TSetPage&) = default;
};

// The pages of a set of `sheets` sheets in printing order: None — the sheets; Each — each sheet
// followed by its key; End — all sheets, then all keys; Only — the keys.
std::vector<TSetPage> SetPageOrder(int sheets, TAnswerPlacement placement);

// The line at a page's foot that names the sheet and its set: "No. 3/30  セット 7K2MQX"; with
// the attendance number of the pupil it is printed for (1 …; 0: none),
// "No. 3/30（出席番号 12）  セット 7K2MQX".
QString SetPageFooter(int sheet, int sheets, const QString& code, int attendanceNumber = 0);
