/*
 * Draws six synthetic sheets as a copier would scan them, stores them in a PDF and two PNG files,
 * and states the grading that reading them must give. A second path skips the reading and fills a
 * grading directly over a file of a few bytes. The page list in writeScan is the reference for the
 * first path: its angles and the page indexes in expectedSheets follow that order, so a page added
 * or moved there changes both.
 */
#include "grading_support.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>

using namespace test_sheets;

namespace grading_support {

namespace {

Copier copier(double angle, unsigned seed) {
    Copier c;
    c.dpi = 150;
    c.angle = angle;
    c.shift = QPointF(1, -0.5);
    c.noise = 4;
    c.seed = seed;
    return c;
}

// painter.begin opens the first page, so newPage comes only before the second and later images.
// Calling it for the first would put an empty page in front and shift the page numbers.
bool writePdf(const QString& path, const std::vector<QImage>& images) {
    QPdfWriter writer(path);
    writer.setResolution(150);
    writer.setPageLayout(
        QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Landscape, QMarginsF()));
    QPainter painter;
    if (!painter.begin(&writer)) return false;
    for (std::size_t i = 0; i < images.size(); ++i) {
        if (i > 0) writer.newPage();
        painter.drawImage(QRect(0, 0, writer.width(), writer.height()), images[i]);
    }
    return painter.end();
}

}  // namespace

std::optional<TSetPageLayout> layoutFor(const TSetMark& mark) {
    // The qualified name matters: a plain layoutFor here would find this function and call itself
    // without end. A mark with no layout stays nullopt.
    std::optional<TSetPageLayout> layout = test_sheets::layoutFor(mark);
    if (layout) layout->title = kTitle;
    return layout;
}

SyntheticScan writeScan(const QString& folder) {
    const int cm = unitRow(u"cm");
    const int cmMm = unitRow(u"cm-mm");
    Sheet blank;
    blank.print = Sheet::Print::Nothing;
    SyntheticScan scan;
    const QDir dir(folder);
    scan.files = {dir.filePath(QStringLiteral("stack.pdf")),
                  dir.filePath(QStringLiteral("late.png")),
                  dir.filePath(QStringLiteral("again.png"))};
    scan.pages = {
        {writtenSheet(markOf(kSetA, 2, 3, cm), "w.w.w."), 0, 1},
        {writtenSheet(markOf(kSetB, 1, 2, cmMm), "ww.ww."), 0, 2},
        {writtenSheet(markOf(kSetA, 2, 3, cm, true), "wwwwww"), 0, 3},
        {blank, 0, 4},
        {writtenSheet(markOf(kSetA, 1, 3, cm), "wwwww."), 1, 1},
        {writtenSheet(markOf(kSetA, 2, 3, cm), "wwwwww"), 2, 1},
    };
    const double angles[] = {1, 180.5, 0.4, 0, -1, 0.5};
    std::vector<QImage> pdfPages;
    for (std::size_t i = 0; i < scan.pages.size(); ++i) {
        const ScanPage& page = scan.pages[i];
        // Pages of file 0 are collected in list order, which must agree with their pageInFile; the
        // others are saved at once. The index is also the seed, so the two scans of set A's sheet
        // 2 use seeds 0 and 5.
        if (page.file == 0)
            pdfPages.push_back(test_sheets::scan(page.sheet, copier(angles[i], unsigned(i))));
        else
            writeScanImage(folder, QFileInfo(scan.files[page.file]).fileName(), page.sheet,
                           angles[i], unsigned(i));
    }
    writePdf(scan.files[0], pdfPages);
    return scan;
}

QString writeScanImage(const QString& folder, const QString& name, const Sheet& sheet, double angle,
                       unsigned seed) {
    const QString path = QDir(folder).absoluteFilePath(name);
    test_sheets::scan(sheet, copier(angle, seed)).save(path);
    return path;
}

std::vector<ExpectedSheet> expectedSheets() {
    // Set A comes before set B although its code sorts after it, and sheet 1 before sheet 2
    // although it was scanned later.
    return {
        {4, {false, false, false, false, false, true}},
        {0, {false, true, false, true, false, true}},
        {1, {false, false, true, false, false, true}},
    };
}

QString writeFile(const QString& folder, const QString& name, const QByteArray& bytes) {
    const QString path = QDir(folder).absoluteFilePath(name);
    QFile file(path);
    // A short write counts as a failure too. The failure is not fatal, so the path is still
    // returned.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        ADD_FAILURE() << "cannot write " << path.toStdString();
    return path;
}

TGrading handMadeGrading(const QString& folder, const QString& code, int unit,
                         const std::vector<std::array<TMark, kMarkProblems>>& marks,
                         bool wrongIsEmpty) {
    TGrading grading;
    // The file must exist before its fingerprint is taken.
    const QString scan = writeFile(folder, QStringLiteral("scan.pdf"), "%PDF-1.4 a scan\n");
    grading.scanFiles.push_back(FingerprintOf(scan));
    for (int i = 0; i < int(marks.size()); ++i) {
        TGradedSheet sheet;
        sheet.mark = markOf(code, i + 1, int(marks.size()), unit);
        sheet.file = scan;
        sheet.pageInFile = i + 1;
        sheet.scanIndex = i;
        sheet.marks = marks[std::size_t(i)];
        for (int q = 0; q < kMarkProblems; ++q)
            sheet.empty[q] = wrongIsEmpty && sheet.marks[q] == TMark::Wrong;
        grading.sheets.push_back(sheet);
    }
    return grading;
}

}  // namespace grading_support
