#pragma once

#include <QPageSize>
#include <QSize>
#include <functional>
#include <optional>

#include "model/class_set.h"
#include "model/set_page_layout.h"
#include "output/file_writer.h"
#include "output/sheet_source.h"

class QPainter;

// Sheets on pages: one sheet, or a class set with its keys, each page drawn by the sheet's own
// painting, scaled to fit the page.

// Draws the sheet scaled to fit a page whose printable area is page device pixels, with the
// painter's origin at that area's top-left corner.
void PaintSheetOnPage(const TSheetSource& sheet, QPainter& painter, QSize page);

// Writes the sheet as one landscape page (A4 unless told) to a PDF file, all or nothing.
TFileResult WriteSheetPdf(const TSheetSource& sheet, const QString& path,
                          const QPageSize& paper = QPageSize(QPageSize::A4));

// Draws one page of a set in designed pixels, from the problems on the sheet now: the sheet
// with its number and set code at the foot, or its answer key; with the scan marks of
// markVersion when asked (version 2 marks lie right of the sheet, in SetPageDesignRect). A page
// printed for a pupil carries their name in the name field (on the key too, in the key's red),
// made to fit, never cut, and their attendance number in the footer.
void PaintSetPage(const TSheetSource& sheet, QPainter& painter, const TSetPage& page, int sheets,
                  const QString& code, bool scanMarks = false, int markVersion = kSetMarkVersion,
                  const TPupil* pupil = nullptr);

// The mark of a set page of a sheet of sheetHeight designed pixels: what its QR code holds, in
// this version.
TSetMark SetPageMark(const TSheetPlaces& places, const TSetPage& page, int sheets,
                     const QString& code, int sheetHeight);

// Where a sheet of sheetRect (designed pixels) lies on a page written with this layout at this
// resolution: fitted as every page fits it.
TSheetOnPaper SheetOnPage(QRect sheetRect, const QPageLayout& page, int resolution);

// Where the sheet lies on the A4 paper of a class set's page with this mark: the sheet and, for
// version 2, its mark column fitted to the page.
TSheetOnPaper ClassSetPagePlace(const TSetMark& mark);

// The layout of a class set's page as this program writes it on A4, for a scan reader, in the
// layout of the mark's version (old pages keep theirs): none for a mark whose unit or version it
// does not know.
std::optional<TSetPageLayout> ClassSetPageLayout(const TSetMark& mark);

// Called after each page with the pages done and the pages in all; false cancels.
using TSetProgress = std::function<bool(int done, int total)>;

// Writes a class set's landscape pages to one PDF file, all or nothing, drawing each sheet from
// the set's code and number. Afterwards the sheet shows new problems; after a failure or a
// cancel, the problems it had.
TFileResult WriteClassSetPdf(TSheetSource& sheet, const QString& path,
                             const TClassSetRequest& request, const TSetProgress& progress = {},
                             const QPageSize& paper = QPageSize(QPageSize::A4));

// The same pages, leaving the sheet with the last sheet of the set drawn (the caller restores).
TFileResult WriteSetPages(TSheetSource& sheet, const QString& path, const TClassSetRequest& request,
                          const TSetProgress& progress, const QPageSize& paper);
