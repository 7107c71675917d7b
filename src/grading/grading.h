#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include "model/class_list.h"
#include "model/set_mark.h"
#include "scan/scan_page.h"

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

// What the reader made of an answer's writing. None: not read.
enum class TSuggestion : std::uint8_t { None, Correct, End, Wrong, Unsure, Empty };
struct TAnswerReading {
    // Digits as read; the two parts of "cm, mm" separated by one space; empty for none.
    QString text;
    double confidence = 0;  // 0–1
    TSuggestion suggestion = TSuggestion::None;
    friend bool operator==(const TAnswerReading&, const TAnswerReading&) = default;
};

// One pupil's sheet as graded.
struct TGradedSheet {
    TSetMark mark;       // the page's mark (a pupil's page, never a key): code, k/N, unit, problems
    QString file;        // the scan file holding the page, absolute path
    int pageInFile = 1;  // 1, 2, …
    int scanIndex = 0;   // the page's index among the scan's pages (TScanResult::pages)
    // The answers whose writing areas surely hold no ink (無回答). They start as Wrong; the
    // teacher may change that, as with any other answer.
    std::array<bool, kMarkProblems> empty{};
    // The answers the reader could not tell written from empty (要確認): faint or tiny marks and
    // nothing surely written. They start unmarked, and the teacher looks at them first.
    std::array<bool, kMarkProblems> unsure{};
    // The teacher's marks. A suggestion of the reader is not a mark until the teacher confirms it:
    // the answer stays Unmarked here, and the window shows the suggested mark, lighter.
    std::array<TMark, kMarkProblems> marks{};
    // What the reader read in each answer, and the mark it suggests (see SuggestedMark).
    std::array<TAnswerReading, kMarkProblems> readings{};
    // True: the answer's mark is a suggestion the teacher confirmed; false with a mark: the
    // teacher's own key (or 無回答 as the ink judgement found it).
    std::array<bool, kMarkProblems> confirmed{};
    // Placed by the teacher: the page's code could not be read, so its bars are not known (all
    // 0 in mark) and no correct answer is shown; the teacher marks from the writing alone.
    bool byHand = false;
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
    // The class list the sets were printed for (empty: none): sheet k of a set is the k-th
    // pupil's (PupilOfSheet), and results name the pupil.
    std::vector<TPupil> pupils;
    friend bool operator==(const TGrading&, const TGrading&) = default;
};

// Why a class list cannot be the one the grading's sets were printed for (Japanese): a set with
// another number of sheets than the list has pupils, since sheet k went to the k-th pupil. Empty
// when it can.
QString ClassListMismatch(const TGrading& grading, const std::vector<TPupil>& pupils);

// A sheet as results name it: with a class list the pupil ("12 髙橋 一郎"), else empty.
QString SheetPupilText(const TGrading& grading, int sheet);

// A new grading of scan, read from files: every pupil's page once (keys, blank and unreadable
// pages and a sheet's second reading are left out), answers surely without ink marked Wrong and
// the others Unmarked (those the reader was unsure of flagged), and each file's fingerprint taken
// now, once per file however often named.
TGrading MakeGrading(const TScanResult& scan, const QStringList& files);

// The path a scan file is known by: the file's canonical path (links and "..", "." resolved)
// when it exists, else its clean absolute path. Two spellings of one file give one path.
QString ScanFileIdentity(const QString& path);
// The files named, each once, as ScanFileIdentity gives them, in the order first named.
QStringList UniqueScanFiles(const QStringList& files);

// A grading with the pupils' pages of a scan added. scan holds the pages of every file of the
// grading (each sheet found again by its file and page; its scanIndex updated) and may hold
// more; a pupil's page of a sheet not yet graded is added, one of a sheet already graded is a
// duplicate and left out. Marks stay as they were; the sheets are sorted again (set codes as
// first met, then sheet number); files not yet in the grading are fingerprinted now.
struct TGradingAddition {
    TGrading grading;
    std::vector<int> added;       // indexes of scan's pages added as sheets
    std::vector<int> duplicates;  // indexes of pupils' pages of sheets already graded
    // Pupils' pages that cannot be graded with the rest, each with why (Japanese): a page of a
    // set whose sheets already graded have another sheet count, unit or height (the set's code
    // printed again with other settings), or a page of a file that can no longer be read.
    std::vector<std::pair<int, QString>> leftOut;
    QString error;  // Japanese: a sheet of the grading whose page the scan does not hold
};
TGradingAddition AddScanToGrading(const TGrading& grading, const TScanResult& scan,
                                  const QStringList& files);

// A sheet of a set that no scan held: 未提出.
struct TMissingSheet {
    QString code;
    int sheet = 1;
    int sheets = 1;
    friend bool operator==(const TMissingSheet&, const TMissingSheet&) = default;
};
// Every set's sheets 1 … N (N from its graded sheets' marks) not in the grading, by set as first
// met, then number.
std::vector<TMissingSheet> MissingSheets(const TGrading& grading);

// Registers a page whose code could not be read as the given sheet, by its corner squares alone,
// and cuts out its writing (the scan room's ReadScanPageAs; tests pass a fake).
using TReadPageAs =
    std::function<TScanPage(const QImage& image, const TSetMark& mark, const TLayoutProvider&)>;

// The mark a page assigned by hand to sheet k of a set is read with: the set's code, sheet
// count, unit and sheet height from its sheets in the grading, the bars unknown (0). None when
// the set is not in the grading or k is not one of its 未提出 sheets.
std::optional<TSetMark> HandMark(const TGrading& grading, const QString& code, int sheet);

// Adds page (read by a TReadPageAs with a HandMark, found at scanIndex in the scan) as a sheet
// assigned by hand: answers without ink marked Wrong, the others Unmarked. An empty text, or why
// not (Japanese): the page's sheet is graded already or not 未提出.
QString AddHandAssignedSheet(TGrading& grading, const TScanPage& page, int scanIndex);

// Reads again the pages of the sheets assigned by hand (the image from the scan file, then
// readAs with the sheet's mark) and puts them into scan in place of the unreadable pages there,
// so that their cut-outs are shown. Pages that cannot be had stay as they were.
void RestoreHandAssignedPages(TScanResult& scan, const TGrading& grading, const TReadPageAs& readAs,
                              const TLayoutProvider& layoutFor);

// Size and SHA-256 of a file as it is now; an unreadable fingerprint (size -1) for anything but a
// regular file (a device such as /dev/zero, a pipe, a folder), which is never read.
TScanFileFingerprint FingerprintOf(const QString& path);
// The same, reading at most maxBytes bytes: a file longer than that gets its true size and no
// hash, which tells it from any fingerprint of maxBytes - 1 bytes or less.
TScanFileFingerprint FingerprintOf(const QString& path, qint64 maxBytes);

// An empty text when every scan file is as it was when grading began; otherwise what changed,
// naming the file, and what to do (Japanese). Each file is read only when it is a regular file,
// and only up to its recorded size and one byte more.
QString CheckScanUnchanged(const TGrading& grading);

// The number of answers marked Correct: the sheet's score out of kMarkProblems.
int Score(const TGradedSheet& sheet);
// How many of the sheet's answers were marked EndReading.
int EndReadingCount(const TGradedSheet& sheet);
// The answers not yet marked, in the whole grading.
int UnmarkedCount(const TGrading& grading);

// How a mark reads in a table: ○, ×, まちがい例, 無回答 (an empty answer marked Wrong), 要確認
// (an answer the reader was unsure of, not yet marked), or an empty text for an answer not yet
// marked.
QString MarkText(TMark mark, bool empty, bool unsure = false);
// The answers the reader was unsure of and the teacher has not marked yet, in the whole grading.
int UnsureCount(const TGrading& grading);

// Suggested marks. The program suggests, the teacher decides: a suggestion stays out of the marks
// (and so out of scores, reports and returned pages) until the teacher confirms it, and any mark
// the teacher gives an answer wins over it.

// The mark a suggestion stands for: Correct ○, End まちがい例, Wrong ×, Empty × (無回答); none
// (Unmarked) for Unsure, which the teacher looks at, and for None.
TMark SuggestedMark(TSuggestion suggestion);
// The mark the reader suggests for the sheet's answer to question (0 … kMarkProblems - 1), whether
// or not the teacher has marked it; Unmarked for none, and for an answer the ink judgement could
// not tell written from empty (要確認), which the teacher looks at first whatever was read.
TMark SuggestedMark(const TGradedSheet& sheet, int question);
// The suggested mark of an answer not yet marked, waiting to be confirmed; Unmarked otherwise.
TMark PendingSuggestion(const TGradedSheet& sheet, int question);
// Whether the answer comes first in its question for the teacher to look at: not yet marked, and
// the ink judgement (要確認) or the reader (TSuggestion::Unsure) was unsure of it.
bool NeedsLook(const TGradedSheet& sheet, int question);

// The teacher's own mark for the answer (Unmarked takes the mark away): never a confirmed
// suggestion, whatever was suggested.
void SetTeacherMark(TGradedSheet& sheet, int question, TMark mark);
// Confirms every suggestion of question waiting in the grading (PendingSuggestion): the mark
// becomes the suggested one, flagged confirmed. Answers marked already and those without a
// suggested mark (TSuggestion::Unsure, 要確認) stay as they are. The number confirmed.
int ConfirmSuggestions(TGrading& grading, int question);
// Answers not yet marked with a suggested mark waiting, in the whole grading or in one question.
int SuggestedCount(const TGrading& grading);
int SuggestedCount(const TGrading& grading, int question);
// Marks that are confirmed suggestions, in the whole grading.
int ConfirmedCount(const TGrading& grading);
// Whether the reader read any answer of the grading.
bool HasReadings(const TGrading& grading);

// The reader's readings of a scan's pages, indexed by the page's index among the scan's pages
// (TScanResult::pages, as TGradedSheet::scanIndex); a page not read has no readings (None).
using TPageReadings = std::array<TAnswerReading, kMarkProblems>;
// Puts readings into the grading's sheets by their scanIndex; a sheet beyond readings, and an
// answer read None, keep what they had (a grading resumed from its file keeps its readings). An
// answer whose suggestion the teacher confirmed keeps the reading confirmed. A confidence is kept
// within 0–1. A page placed by hand has no known bars, so nothing can be judged right or wrong:
// its readings keep their text and suggest no mark (Unsure) unless the answer is empty. Marks are
// never changed. The number of answers whose reading changed.
int ApplyReadings(TGrading& grading, const std::vector<TPageReadings>& readings);

// How a reading reads in a cell: 「12.6」, the two parts of "cm, mm" as 「12」「6」; empty for no
// text.
QString ReadingText(const TAnswerReading& reading);

// The correct answer as a pupil writes it in the unit (row of kUnitChoices), the unit included:
// センチメートル "12.4センチメートル", cm "12.4cm", cm, mm "12cm4mm", なし "12cm4mm" (as the key
// writes it, "4mm" under a centimetre).
QString AnswerWithUnit(int lengthMm, int unit);

// The texts a pupil who reads the scale at the bar's end writes in the blank's gaps, in the
// unit's form (as AnswerTexts); none for a bar that starts at 0, whose end reading is right.
QStringList EndReadingTexts(const TMarkProblem& problem, int unit);
