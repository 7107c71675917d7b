#pragma once

#include <QImage>
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

#include "scan/scan_page.h"

// Reading a whole scan: a scanner's PDF files or image files (PNG, JPEG, TIFF of one or more
// pages, anything Qt's image readers read; a tablet's photos, turned as their EXIF orientation
// says), one page in memory at a time.

// PDF pages are rendered at this resolution (dots per inch): 8 pixels per millimetre give a QR
// module of 0.8 mm about 6 pixels and a pencil stroke 4, enough for a sure reading and for the
// cut-outs, while a page of A4 stays 4 MB of grey and renders and reads in a fraction of the
// time a scanner's own 300 dpi would take.
inline constexpr double kPdfRenderDpi = 200;

// No page is read larger than this on its longer side (pixels): a larger image is reduced as it
// is decoded (ImageReadingSize), and a PDF page whose declared size would exceed it at
// kPdfRenderDpi is rendered at the resolution that keeps it within (a page declared 5 m wide at
// about 18 dpi). A4 at 300 dpi (3508) is read as scanned.
inline constexpr int kMaxPageSide = 3600;
// A larger image is reduced by eighths, as a JPEG decodes fastest (libjpeg scales by M/8 while
// decoding, far cheaper than decoding it whole and scaling after), to the least that keeps
// this on its longer side (pixels). A 12-megapixel photo (4000 × 3000) is read at a half: the
// page, some 70 % of the frame's width, has about 5 pixels per millimetre, a QR module of 0.8 mm
// 3.8 pixels (ZXing needs about 3) and a pencil stroke 2 to 3, enough to judge ink in a cut-out
// (0.1 mm per pixel, interpolated); reading takes a quarter of the pixels a 3600-pixel frame
// would. A4 at 600 dpi (7016) is read at 3/8 (2631 pixels, 8.9 per millimetre).
inline constexpr int kReducedPageSide = 2000;
// Image files of more pixels than this are refused rather than decoded (A4 at 600 dpi has 35
// million, a 50-megapixel photo 50 million); Qt's own limit is raised to what it takes.
inline constexpr qint64 kMaxImagePixels = 60'000'000;

struct TScanResult {
    std::vector<TScanPage> pages;  // every page of every file, in order
    bool cancelled = false;        // stopped by the progress callback
};

// Called after each page with the pages read so far and the pages in all; false stops the read.
using TScanProgress = std::function<bool(int done, int total)>;

// Reads every page of files in turn. A file that cannot be opened is one unreadable page with the
// file's name and the system's reason; a sheet's page read a second time names the first.
TScanResult ReadScan(const QStringList& files, const TLayoutProvider& layoutFor,
                     const TScanProgress& progress = {});

// The class sets among a scan's pages, by set code in the order first met, each with the indexes
// of its pupils' pages and keys, so that two sets scanned together are graded apart.
struct TScanSet {
    QString code;
    std::vector<int> pages;
};
std::vector<TScanSet> ScanSets(const TScanResult& result);

// The size (pixels, in the image's stored orientation) at which an image file's page of `stored`
// pixels is read: as stored up to kMaxPageSide on its longer side; larger, reduced to M/8 of it
// (each side rounded down), M the least of 1 … 8 that keeps kReducedPageSide, or kMaxPageSide
// when even 1/8 is larger.
QSize ImageReadingSize(const QSize& stored);

// One page of a scan file read again as ReadScan read it (pageInFile 1, 2, …; a PDF's page
// rendered at kPdfRenderDpi within kMaxPageSide, an image turned upright by its EXIF orientation
// at ImageReadingSize), the image TScanPage::paperToImage refers to, for drawing it or registering
// it once more; a null image when it cannot be had, with the reason in Japanese in *failure (when
// given).
QImage ReadScanPageImage(const QString& file, int pageInFile, QString* failure = nullptr);
// The same page as ReadScan reads it, in grey: GreyImage of ReadScanPageImage's, pixel for pixel,
// decoded and turned for a quarter of the bytes.
QImage ReadScanPageGrey(const QString& file, int pageInFile, QString* failure = nullptr);
