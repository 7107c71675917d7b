#pragma once

#include <QString>
#include <QStringList>
#include <optional>

#include "grading/grading.h"
#include "output/file_writer.h"

// The grading file: a grading kept beside its scan, so that a teacher can stop and go on later,
// on this machine or another. It is JSON, UTF-8, indented, and reads like this:
//
//   {
//       "format": "oxtavel-grading",
//       "version": 1,
//       "scanFiles": [
//           { "path": "scan.pdf", "size": 2483114, "sha256": "9f86d081884c7d65…" }
//       ],
//       "sheets": [
//           {
//               "code": "7K2MQX", "sheet": 1, "sheets": 30, "unit": "cm", "sheetHeight": 744,
//               "markVersion": 2, "file": "scan.pdf", "pageInFile": 1, "scanIndex": 0,
//               "byHand": true,
//               "answers": [
//                   { "start": 20, "length": 35, "empty": false, "mark": "correct" },
//                   { "start": 0, "length": 126, "empty": false, "mark": "correct",
//                     "reading": "12.6", "confidence": 0.97, "suggestion": "correct",
//                     "confirmed": true },
//                   … six answers, top down …
//               ]
//           },
//           … one entry per pupil's sheet …
//       ],
//       "classList": [
//           { "number": 12, "name": "髙橋 一郎", "kana": "たかはし いちろう" },
//           … the class list's pupils in its order …
//       ]
//   }
//
// - "format" and "version" name the file; a later version is refused with a request to update
//   the program rather than read in part.
// - "scanFiles": the scan's files in the order read, each with its size in bytes and the SHA-256
//   of its contents (64 lower-case hexadecimal digits); size -1 and an empty "sha256" for a file
//   that could not be read. A path is relative to the grading file's folder, so the two may move
//   together, written as this program writes it ("scan.pdf", "late/scan2.png", "../x.pdf"); it
//   names a file, and one beginning with ":" is a file of that name, never one of Qt's resources.
// - "sheets": the pupils' sheets by set code as first met, then by sheet number. "code" is the
//   set code in capitals, "sheet" its number k of "sheets" (1–100), "unit" the answer unit as a
//   settings file names it (centimetre, cm, cm-mm, none), "sheetHeight" the printed sheet's
//   height in designed pixels as its mark gives it (732–2000; more than 732 where the settings
//   line wrapped, and the sheet was printed smaller); "markVersion" the version of the page's
//   mark, which says where its marks and writing areas lie (1 when missing: files written before
//   it was kept); "file" is one of "scanFiles", with the page's number in it (1, 2, …) and its
//   index among all the scan's pages. "byHand" is there,
//   true, only for a page the teacher placed because its code could not be read: its bars are
//   not known and are written as 0+0.
// - "answers": the six bars as printed, start and length in whole millimetres (0–1000), the bar
//   ending (start + length) on the largest scale, by 1000; "empty" when the pupil wrote nothing
//   there (無回答); "mark" one of "unmarked", "correct", "wrong", "end-reading" (まちがい例: the
//   reading at the bar's end); "unsure" is there, true, only for an answer the reader could not
//   tell written from empty (要確認; never with "empty").
//   Where the reader read the pupil's digits: "reading" the digits as read (the two parts of
//   "cm, mm" separated by one space; empty for none), "confidence" how sure it was (0–1) and
//   "suggestion" the mark it suggests, one of "correct", "end" (まちがい例), "wrong", "unsure"
//   (the teacher looks) and "empty" (無回答) — the three together. "confirmed" is there, true,
//   only where the teacher confirmed the suggestion, and "mark" is then the suggested mark; an
//   answer marked without it was marked by the teacher's own key.
// - "classList" is there only for a grading of sets printed for a class list: its pupils in the
//   list's order, sheet k the k-th pupil's; "number" the attendance number (1–100, each once),
//   "name" (may be empty) and "kana" (ふりがな, when the list had it) at most 30 characters each.
// Every field but "classList", "byHand", "markVersion", "unsure", "reading", "confidence",
// "suggestion" and "confirmed" must be there, with its type, once; no other field may be. A sheet
// appears once, from a page of its own of a file that was read; the sheets of a set share their
// "sheets", "unit" and "sheetHeight". The sheets of a set need not all be there: those missing are
// 未提出.

// The grading file of a scan: beside the first scan file, named after it ("scan.pdf" →
// "scan.pdf.grading.json"); empty for no files.
QString GradingFilePath(const QStringList& scanFiles);

// The grading file's text.
QByteArray GradingJson(const TGrading& grading, const QString& gradingFilePath);

// Writes the grading to path all or nothing.
TFileResult WriteGradingFile(const QString& path, const TGrading& grading);

// The most a grading file may hold (bytes). A grading of a few hundred sheets is a few hundred
// kilobytes; anything far larger is some other file chosen by mistake, and is refused before it
// is read into memory.
inline constexpr qint64 kMaxGradingFileBytes = 16 * 1024 * 1024;

// A grading file's bytes, read whole into no more memory than they take, or why not (Japanese,
// naming the file): not a regular file, unreadable, or larger than kMaxGradingFileBytes. A path
// is a file's path, even one beginning with ":" (never one of Qt's built-in resources).
struct TGradingFileBytes {
    std::optional<QByteArray> bytes;
    QString error;
};
TGradingFileBytes ReadGradingFileBytes(const QString& path);

// A grading file read, or why it cannot be: the whole file or nothing.
struct TGradingRead {
    std::optional<TGrading> grading;
    QString error;  // Japanese: the file, what is wrong and where, and what to do
};
TGradingRead ReadGradingFile(const QString& path);
