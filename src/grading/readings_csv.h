#pragma once

#include <QByteArray>
#include <QString>
#include <vector>

#include "output/file_writer.h"
#include "scan/answer_reading.h"
#include "scan/scan_reader.h"

// Pupils' answers as read (scan/answer_reading.h), for a script or a spreadsheet: UTF-8 with a
// byte order mark, lines ending in CR LF, the header file,page,code,sheet,question,reading,
// confidence,suggestion, and one row per answer of each pupil's page read (the first reading of
// a sheet scanned twice): the scan file as given, the page in it (1, 2, …), the set's code, the
// sheet's number, the question 1 … 6, the reading (the two parts of "cm, mm" parted by one space,
// empty for none), the confidence (0 … 1, three decimals) and the suggestion's word (correct,
// end, wrong, unsure, empty). Fields are quoted as RFC 4180 says.
//
// readings[i] is the reading of scan.pages[i]; a page without one is left out.
QByteArray ReadingsCsv(const TScanResult& scan, const std::vector<TPageReading>& readings);

// Writes ReadingsCsv to path all or nothing.
TFileResult WriteReadingsCsv(const QString& path, const TScanResult& scan,
                             const std::vector<TPageReading>& readings);

// Whether page is a pupil's page, the first scan of its sheet: the pages whose answers are read,
// and that ReadingsCsv has rows for.
bool IsSheetsFirstScan(const TScanPage& page);
