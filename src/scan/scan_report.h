#pragma once

#include <QString>
#include <QStringList>

#include "scan/scan_reader.h"

// What a scan was found to hold, in words: one line a page, then a summary, the same on the
// command line and in the window.
//
// A page's line names its file as given and its page number, then what it is:
//   scan.pdf 3: sheet 7K2MQX 12/30
//   scan.pdf 4: key 7K2MQX 12/30
//   scan.pdf 5: blank
//   scan.pdf 6: unreadable: <the reason, in Japanese>
//   scan.pdf 7: sheet 7K2MQX 12/30 (duplicate of scan.pdf 3)
// The words before the reason are fixed, for scripts; the file name and the reason (which names
// the file too) are shown as ShownText shows untrusted text.
//
// The window speaks to the teacher in Japanese, with the same places:
//   scan.pdf 3: シート 7K2MQX 12/30
//   scan.pdf 4: 解答 7K2MQX 12/30
//   scan.pdf 5: 白紙
//   scan.pdf 6: 読めない: <the reason>
//   scan.pdf 7: シート 7K2MQX 12/30（scan.pdf 3 と重複）
enum class TScanWords {
    Script,   // the command line's documented English words
    Teacher,  // the window's Japanese
};

QString ScanPageLine(const TScanResult& result, int index,
                     TScanWords language = TScanWords::Script);

// A long scan's progress, one line for standard error: "3/30 ページ".
QString ScanProgressText(int done, int total);

// The summary: the pages by kind, each set's sheets found and missing, and the pages that could
// not be read.
QStringList ScanSummaryLines(const TScanResult& result);

// Every page was read: none unreadable (blank pages and duplicates are read).
bool ScanFullyRead(const TScanResult& result);

// The file name of a writing area's cut-out: set code, sheet (zero-padded to the digits of the
// set's size, so that names sort in sheet order), question 1–6, and a or b for the centimetres
// and millimetres of "cm, mm": "7K2MQX_12_3.png", "7K2MQX_12_3a.png".
QString CutOutFileName(const TSetMark& mark, int question, int area, int areas);
