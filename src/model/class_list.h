#pragma once

#include <QByteArray>
#include <QString>
#include <optional>
#include <vector>

// A class list (名簿): the pupils of a class by attendance number (出席番号) and name, as schools
// keep them, mostly saved from Excel as CSV. Sheet k of a class set goes to the k-th pupil.

inline constexpr int kMaxAttendanceNumber = 100;
inline constexpr int kMaxPupilNameChars = 30;
// A class list is a few kilobytes; anything near this is no class list.
inline constexpr qsizetype kMaxClassListBytes = 1 << 20;

struct TPupil {
    int number = 0;  // 出席番号, 1 … kMaxAttendanceNumber
    QString name;    // may be empty: the line is kept as a number alone
    QString kana;    // ふりがな, when the list has that column
    friend bool operator==(const TPupil&, const TPupil&) = default;
};

struct TClassList {
    std::vector<TPupil> pupils;  // in the file's order
    // The file's encoding as it was told: "UTF-8" (with or without a byte order mark) or
    // "CP932" (Shift_JIS as Windows writes it).
    QString encoding;
    friend bool operator==(const TClassList&, const TClassList&) = default;
};

// The outcome of reading a class list: the list, or why not (one message, with the line it
// concerns: "3 行目: …"). Nothing is half read.
struct TClassListRead {
    std::optional<TClassList> list;
    QString error;
};

// Reads a class list's bytes: CSV whose columns are 出席番号, 名前 and, optionally, ふりがな (any
// further column is left aside), fields quoted as Excel quotes them, lines ending in CR LF or LF;
// a first line whose first field is no number is a header. The encoding is told, never guessed:
// a byte order mark or bytes that are UTF-8 throughout are UTF-8, else bytes that are CP932
// throughout are CP932, else the list is refused with the first line that is neither. Empty
// lines are skipped. Refused: a binary file, a number that is not one of 1 … 100 or comes twice,
// a name longer than 30 characters or holding a control character, a list with no pupil.
TClassListRead ParseClassList(const QByteArray& bytes);

// Why pupils cannot be a class list as ParseClassList gives one (a number out of 1 … 100 or
// given twice, a name or ふりがな too long or holding a control character, no pupil), naming the
// pupil; empty when they can. For a list kept in another file, read back.
QString ClassListFault(const std::vector<TPupil>& pupils);

// A pupil as results name them: "12 髙橋 一郎", or the number alone for a pupil without a name.
QString PupilText(const TPupil& pupil);

// Reads the class list file at path (at most kMaxClassListBytes), as ParseClassList; a message
// names the file.
TClassListRead ReadClassListFile(const QString& path);
