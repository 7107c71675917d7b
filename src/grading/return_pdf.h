#pragma once

#include <QImage>
#include <QSizeF>
#include <QString>
#include <QTransform>
#include <functional>

#include "grading/grading.h"
#include "output/file_writer.h"
#include "scan/scan_page.h"

class QPainter;
struct TSetPageLayout;

// The pupils' pages handed back: each graded page as it was scanned, upright on its own
// landscape page at the paper's size, with the teacher's marks in red.

// Draws a sheet's marks on painter, whose units are millimetres on the paper: a ○ or × over each
// marked answer's writing areas, the correct answer under the blank of each wrong one, and the
// score ("5/6") right of the title; under a まちがい例 (EndReading) a two-line hint in kana
// that the number at the bar's end was read and to count from where the bar starts. Answers not
// yet marked get nothing. Nothing red touches the QR code with its quiet zone or a corner square
// with its white: a text is moved beside or below them, a ○ or × is cut off there.
void PaintGradedMarks(QPainter& painter, const TSetPageLayout& layout, const TGradedSheet& sheet);

// A scanned page redrawn upright on paper of paperMm (millimetres) at the scan's usual
// 200 dpi: smoothly resampled through paperToImage (millimetres on the paper to the scan's
// pixels, projective for a photo), and where the scan does not reach (a page turned on the
// glass, a corner off a photo) the scan's own paper colour, not white. Grey scans stay grey.
QImage UprightScanPage(const QImage& scan, const QTransform& paperToImage, QSizeF paperMm);

// Called after each page with the pages done and the pages in all; false cancels.
using TReturnProgress = std::function<bool(int done, int total)>;

// Writes the graded pages in the grading's order to one PDF, all or nothing: each page is read
// again from its scan file and registered again by its marks (layoutFor as when it was read).
// Fails, with a Japanese reason that names the file, when a scan file changed since grading
// began or a page no longer reads as the sheet graded; with the system's reason when the file
// cannot be written; and when there is no sheet to give back.
TFileResult WriteReturnPdf(const TGrading& grading, const QString& path,
                           const TLayoutProvider& layoutFor, const TReturnProgress& progress = {});
