#pragma once

#include <QDate>
#include <QString>
#include <array>
#include <vector>

#include "grading/grading.h"
#include "output/file_writer.h"

// The class's report: what the grading says about the whole class, on one A4 page.

// A sheet with answers marked まちがい例 (the reading at the bar's end).
struct TEndReadingSheet {
    int entry = 0;               // index in the grading's sheets
    std::vector<int> questions;  // 0 … kMarkProblems - 1
    friend bool operator==(const TEndReadingSheet&, const TEndReadingSheet&) = default;
};

struct TClassFigures {
    int sheets = 0;
    std::array<int, kMarkProblems> correct{};          // sheets with the answer marked ○
    std::array<int, kMarkProblems + 1> scoreSheets{};  // sheets with each score 0 … 6
    int endReadings = 0;                               // answers marked まちがい例
    int confirmedEndReadings = 0;  // of those, suggestions of the reader the teacher confirmed
    std::vector<TEndReadingSheet> endReadingSheets;  // in the grading's order
    int unmarked = 0;                                // answers not yet marked
    int unsure = 0;  // of those, the answers the reader could not tell written from empty (要確認)
    int suggested = 0;  // of those, the answers with a suggested mark not yet confirmed
    int confirmed = 0;  // marks that are suggestions of the reader the teacher confirmed
    std::vector<TMissingSheet> missing;  // 未提出, as MissingSheets gives them
};

// The figures count the marks alone: a suggestion of the reader counts once the teacher confirmed
// it, as the teacher's own mark does, and never before.
TClassFigures ClassFigures(const TGrading& grading);

// The share of sheets with the question (0 … 5) marked ○, in whole percent, rounded; 0 for no
// sheets.
int CorrectPercent(const TClassFigures& figures, int question);

// A sheet's name in the report: its number, and its set code before it when the grading holds
// sheets of more than one set ("7K2MQX-3"); with a class list, its pupil's number and name in
// place of the sheet's number ("12 髙橋 一郎", a name of more than ten characters shortened with
// "…").
QString SheetLabel(const TGrading& grading, int entry);

// Writes the report as one landscape A4 page, all or nothing: a heading with the set code and
// the date, each sheet's score, each question's share of ○, the answers marked まちがい例 and on
// which sheets, the sheets not handed in (未提出) by their labels, a bar chart of the scores, how
// many marks are confirmed suggestions of the reader, and how many answers are not yet marked
// (suggested or not), if any. Its work grows linearly with the sheets.
TFileResult WriteClassReportPdf(const TGrading& grading, const QString& path,
                                const QDate& date = QDate::currentDate());
