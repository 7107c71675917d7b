#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <array>
#include <vector>

#include "model/set_mark.h"

struct TScanResult;

// The grading of a scanned class set: one entry per pupil's sheet with the teacher's mark for
// each of its six answers, and the fingerprints of the scan files it was made from, so that a
// grading kept in a file is never applied to a scan that has changed since.

// The teacher's mark for one answer.
enum class TMark {
    Unmarked,   // not yet marked
    Correct,    // ○
    Wrong,      // ×
    EndReading  // × : the pupil read the scale at the bar's end (まちがい例)
};

// One pupil's sheet as graded.
struct TGradedSheet {
    TSetMark mark;       // the page's mark (a pupil's page, never a key): code, k/N, unit, problems
    QString file;        // the scan file holding the page, absolute path
    int pageInFile = 1;  // 1, 2, …
    int scanIndex = 0;   // the page's index among the scan's pages (TScanResult::pages)
    // The answers whose writing areas hold no ink (無回答). They start as Wrong; the teacher may
    // change that, as with any other answer.
    std::array<bool, kMarkProblems> empty{};
    std::array<TMark, kMarkProblems> marks{};
    friend bool operator==(const TGradedSheet&, const TGradedSheet&) = default;
};

// A scan file as it was when grading began: enough to tell that it was replaced or edited.
struct TScanFileFingerprint {
    QString path;       // absolute
    qint64 size = -1;   // bytes; -1 for a file that could not be read
    QByteArray sha256;  // lower-case hexadecimal; empty for a file that could not be read
    friend bool operator==(const TScanFileFingerprint&, const TScanFileFingerprint&) = default;
};

struct TGrading {
    std::vector<TScanFileFingerprint> scanFiles;  // in the scan's order
    std::vector<TGradedSheet> sheets;             // by set code as first met, then sheet number
    friend bool operator==(const TGrading&, const TGrading&) = default;
};

// A new grading of scan, read from files: every pupil's page once (keys, blank and unreadable
// pages and a sheet's second reading are left out), answers without ink marked Wrong and the
// others Unmarked, and each file's fingerprint taken now.
TGrading MakeGrading(const TScanResult& scan, const QStringList& files);

// Size and SHA-256 of a file as it is now.
TScanFileFingerprint FingerprintOf(const QString& path);

// An empty text when every scan file is as it was when grading began; otherwise what changed,
// naming the file, and what to do (Japanese).
QString CheckScanUnchanged(const TGrading& grading);

// The number of answers marked Correct: the sheet's score out of kMarkProblems.
int Score(const TGradedSheet& sheet);
// How many of the sheet's answers were marked EndReading.
int EndReadingCount(const TGradedSheet& sheet);
// The answers not yet marked, in the whole grading.
int UnmarkedCount(const TGrading& grading);

// How a mark reads in a table: ○, ×, まちがい例, 無回答 (an empty answer marked Wrong), or an
// empty text for an answer not yet marked.
QString MarkText(TMark mark, bool empty);

// The correct answer as a pupil writes it in the unit (row of kUnitChoices), the unit included:
// センチメートル "12.4センチメートル", cm "12.4cm", cm, mm "12cm4mm", なし "12cm4mm" (as the key
// writes it, "4mm" under a centimetre).
QString AnswerWithUnit(int lengthMm, int unit);

// The texts a pupil who reads the scale at the bar's end writes in the blank's gaps, in the
// unit's form (as AnswerTexts); none for a bar that starts at 0, whose end reading is right.
QStringList EndReadingTexts(const TMarkProblem& problem, int unit);
