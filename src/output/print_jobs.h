#pragma once

#include <QString>
#include <functional>
#include <memory>

#include "model/class_set.h"
#include "output/file_writer.h"
#include "output/sheet_pages.h"

class QPrinter;

// The print back end: sheets and class sets sent to the printer chosen in printer set-up (a CUPS
// queue, or the file of "print to file"). Pages are made as a PDF file first and sent as one job;
// every conversation with the print server is bounded (cups_queue.h) and runs on a thread of its
// own while the caller waits as it likes.

// How the caller waits for a print server call: until finished() says it is done; false when it
// gave up (the teacher's 中止, or the server's time ran out), after calling giveUp().
using TPrintServerWaiter =
    std::function<bool(const std::function<bool()>& finished, const std::function<void()>& giveUp)>;
// Waits on the calling thread, without a word, for at most the print server's limit.
TPrintServerWaiter PlainPrintServerWaiter();

// What a print says instead of an error when the teacher pressed 中止 while the print server was
// asked: there is nothing to report.
inline const QString kPrintCancelled = QStringLiteral("\x18");

// A printer on A4, where schools print; printer set-up can choose another paper. Making it asks
// the print server for its default printer, without a bound: MakePrinter bounds it.
std::unique_ptr<QPrinter> NewPrinter();

// Makes a printer for the whole run, once the print server has answered (making one asks the
// server for its default printer): the printer, or null with *error (kPrintCancelled after 中止).
std::unique_ptr<QPrinter> MakePrinter(const TPrintServerWaiter& wait, QString* error);

// Prints the sheet on one landscape page on printer's paper, titled with the sheet's title.
// Returns the error message, or an empty text when the page went to the printer; a notice for
// the teacher about a printed page (a stopped printer keeps it) goes to *notice. onPrinted runs
// once the page is drawn, before it is sent.
QString PrintSheet(const TSheetSource& sheet, QPrinter& printer, const TPrintServerWaiter& wait,
                   QString* notice = nullptr, const std::function<void()>& onPrinted = {});

// Prints a class set on printer as one job of landscape pages on its paper; "print to file"
// writes that file instead. The whole set is made before anything is sent, so a cancelled set
// sends nothing. A failure's reason is the message for the teacher; a notice (a paused printer
// keeps the job) goes to *notice. Afterwards the sheet shows new problems; after a failure or a
// cancel, the problems it had.
TFileResult PrintClassSet(TSheetSource& sheet, QPrinter& printer, const TClassSetRequest& request,
                          const TPrintServerWaiter& wait, const TSetProgress& progress = {},
                          QString* notice = nullptr);
