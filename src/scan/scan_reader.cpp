#include "scan/scan_reader.h"

#include <QFile>
#include <QImageReader>
#include <QTransform>
#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <memory>
#include <tuple>

#include "model/user_text.h"
#include "scan/pdf_document.h"

namespace {

constexpr QByteArrayView kPdfMagic = "%PDF-";

constexpr QStringView kCannotOpenReason =
    u"ファイル「%1」を開けません（%2）。ファイルがあるか、読む権限があるかを確かめてください。";
constexpr QStringView kNotAScanReason =
    u"ファイル「%1」はスキャンした PDF や画像（PNG、JPEG、TIFF）として読めません（%2）。";
constexpr QStringView kBrokenPdfReason =
    u"ファイル「%1」は PDF として読めません。壊れていないかを確かめて、スキャンし直してください。";
constexpr QStringView kNoPagesReason =
    u"ファイル「%1」にはページがありません。スキャンした PDF を選び直してください。";
constexpr QStringView kLockedPdfReason =
    u"ファイル「%1」はパスワードで保護された PDF です。"
    u"保護をはずした PDF をスキャナで作り直してください。";
constexpr QStringView kNoPdfReaderReason =
    u"ファイル「%1」を読めません。PDF を読む部品を読み込めませんでした（%2）。"
    u"Oxtavel を入れ直してください。";
constexpr QStringView kPageNotReadReason =
    u"ファイル「%1」の %2 ページ目を画像として読めません（%3）。スキャンし直してください。";
constexpr QStringView kNoSuchPageReason =
    u"ファイル「%1」には %2 ページ目がありません。スキャンのファイルが差し替えられていないかを"
    u"確かめてください。";
constexpr QStringView kPdfPageNotReadReason =
    u"ファイル「%1」の %2 ページ目を画像にできません。"
    u"PDF が壊れていないかを確かめて、スキャンし直してください。";

constexpr QStringView kTooLargeImageReason =
    u"ファイル「%1」の画像は大きすぎて読めません（%2 × %3 ピクセル）。"
    u"6000 万ピクセル以下（A4 なら 600 dpi 以下）でスキャンするか、写真を小さくして保存し直して"
    u"ください。";
constexpr QStringView kHeicReason =
    u"ファイル「%1」は HEIC 形式の写真で、読めません。写真を JPEG で保存し直してから"
    u"選んでください（iPhone や iPad では「設定」の「カメラ」→「フォーマット」で"
    u"「互換性優先」を選ぶと JPEG で撮れます）。";
constexpr QStringView kPdfPageSizeReason =
    u"ファイル「%1」の %2 ページ目は大きさが正しくないため、画像にできません。"
    u"スキャンし直してください。";

// A PDF page is rendered at no less than this (dots per inch): a page declared so large that it
// would need less is no sheet of paper.
constexpr double kMinPdfRenderDpi = 1;
// A HEIC or HEIF photo is an ISO base media file: a box `ftyp` first, whose major or compatible
// brands name an image of the family. Enough of its start to see them (bytes).
constexpr int kFileTypeBoxPeek = 64;
constexpr std::array<QByteArrayView, 8> kHeifBrands = {"heic", "heix", "heim", "heis",
                                                       "hevc", "hevx", "mif1", "msf1"};
// Qt refuses to allocate an image larger than its limit (128 MB): raised to what our own cap on
// pixels takes, at four bytes a pixel (megabytes).
constexpr int kImageAllocationLimit = int(kMaxImagePixels * 4 / (1024 * 1024)) + 1;

enum class TSourceKind { Pdf, Images };

// One input file, opened far enough to know its pages, or the reason it cannot be read.
struct TSource {
    QString path;
    TSourceKind kind = TSourceKind::Images;
    int pages = 0;
    QString failure;
};

std::unique_ptr<TPdfDocument> loadPdf(const QString& path, QString& failure) {
    TPdfOpenResult opened = OpenPdfDocument(path);
    switch (opened.status) {
        case TPdfOpenStatus::Opened:
            break;
        case TPdfOpenStatus::Broken:
            failure = kBrokenPdfReason.toString().arg(ShownText(path));
            break;
        case TPdfOpenStatus::Locked:
            failure = kLockedPdfReason.toString().arg(ShownText(path));
            break;
        case TPdfOpenStatus::NoReader:
            failure = kNoPdfReaderReason.toString().arg(ShownText(path), opened.reason);
            break;
    }
    return std::move(opened.document);
}

bool isHeif(QIODevice& file) {
    const QByteArray start = file.peek(kFileTypeBoxPeek);
    if (start.size() < 12 || start.mid(4, 4) != "ftyp") return false;
    const quint32 boxSize = (quint32(quint8(start[0])) << 24) | (quint32(quint8(start[1])) << 16) |
                            (quint32(quint8(start[2])) << 8) | quint32(quint8(start[3]));
    const qsizetype end = std::min<qsizetype>(start.size(), boxSize);
    // The major brand at 8, its version at 12, the compatible brands from 16, four bytes each.
    for (qsizetype at = 8; at + 4 <= end; at += at == 8 ? 8 : 4) {
        const QByteArrayView brand(start.constData() + at, 4);
        if (std::find(kHeifBrands.begin(), kHeifBrands.end(), brand) != kHeifBrands.end())
            return true;
    }
    return false;
}

// A reader of image files as the scan reads them: EXIF orientation applied, Qt's allocation
// limit raised to our own cap.
void prepareReader(QImageReader& reader) {
    reader.setAutoTransform(true);
    reader.setAllocationLimit(kImageAllocationLimit);
}

TSource openSource(const QString& path) {
    TSource source;
    source.path = path;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        source.failure = kCannotOpenReason.toString().arg(ShownText(path), file.errorString());
        return source;
    }
    if (file.peek(kPdfMagic.size()) == kPdfMagic) {
        source.kind = TSourceKind::Pdf;
        if (const auto document = loadPdf(path, source.failure))
            source.pages = document->PageCount();
        if (source.failure.isEmpty() && source.pages <= 0)
            source.failure = kNoPagesReason.toString().arg(ShownText(path));
        return source;
    }
    if (isHeif(file)) {
        source.failure = kHeicReason.toString().arg(ShownText(path));
        return source;
    }
    file.close();
    QImageReader reader(path);
    prepareReader(reader);
    if (!reader.canRead()) {
        source.failure = kNotAScanReason.toString().arg(ShownText(path), reader.errorString());
        return source;
    }
    // Formats of one image say 0 or 1.
    source.pages = std::max(1, reader.imageCount());
    return source;
}

// One page's image, or why it cannot be had.
struct TPageImage {
    QImage image;
    QString failure;
};

TPageImage renderPdfPage(const TPdfDocument* document, const QString& path, int index) {
    TPageImage result;
    if (document) {
        // The page's longer side within kMaxPageSide pixels, whatever size the file declares.
        const QSizeF points = document->PageSize(index);
        const double longer = std::max(points.width(), points.height());
        if (!std::isfinite(longer) || !(points.width() > 0) || !(points.height() > 0)) {
            result.failure =
                kPdfPageSizeReason.toString().arg(ShownText(path), QString::number(index + 1));
            return result;
        }
        const double dpi = std::min(kPdfRenderDpi, kMaxPageSide * 72.0 / longer);
        if (dpi < kMinPdfRenderDpi) {
            result.failure =
                kPdfPageSizeReason.toString().arg(ShownText(path), QString::number(index + 1));
            return result;
        }
        result.image = document->RenderPage(index, dpi);
    }
    if (result.image.isNull())
        result.failure =
            kPdfPageNotReadReason.toString().arg(ShownText(path), QString::number(index + 1));
    return result;
}

// An image turned upright as its stored orientation says (Qt's own reader does this when asked to
// transform; done here on the grey image, a quarter of the bytes of the colour one).
QImage upright(QImage image, QImageIOHandler::Transformations turn) {
    if (turn == QImageIOHandler::TransformationNone) return image;
    if (turn == QImageIOHandler::TransformationRotate270)
        return image.transformed(QTransform().rotate(270));
    image = image.mirrored(turn.testFlag(QImageIOHandler::TransformationMirror),
                           turn.testFlag(QImageIOHandler::TransformationFlip));
    if (turn.testFlag(QImageIOHandler::TransformationRotate90))
        image = image.transformed(QTransform().rotate(90));
    return image;
}

// What a page's image is wanted for: reading, which needs only grey, or showing it as scanned.
enum class TPageUse { Reading, Showing };

TPageImage readImagePage(QImageReader& reader, const TSource& source, int index, TPageUse use) {
    TPageImage result;
    // Qt's TIFF reader moves on to another page only when told which: jumpToNextImage after a
    // read stays on the first.
    if (source.pages == 1 || reader.jumpToImage(index)) {
        // The stored size, before the EXIF turn; a scaled size applies before it too.
        const QSize size = reader.size();
        if (size.isValid() && qint64(size.width()) * size.height() > kMaxImagePixels) {
            result.failure = kTooLargeImageReason.toString().arg(ShownText(source.path),
                                                                 QString::number(size.width()),
                                                                 QString::number(size.height()));
            return result;
        }
        const QSize reading = size.isValid() ? ImageReadingSize(size) : QSize();
        reader.setScaledSize(reading != size ? reading : QSize());
        if (use == TPageUse::Reading) {
            reader.setAutoTransform(false);
            result.image = GreyImage(reader.read());
            result.image = upright(std::move(result.image), reader.transformation());
        } else {
            reader.setAutoTransform(true);
            result.image = reader.read();
        }
    }
    if (result.image.isNull())
        result.failure = kPageNotReadReason.toString().arg(
            ShownText(source.path), QString::number(index + 1), reader.errorString());
    return result;
}

TScanPage pageOf(const TPageImage& image, const TLayoutProvider& layoutFor) {
    if (!image.failure.isEmpty()) {
        TScanPage page;
        page.kind = TScanPageKind::Unreadable;
        page.reason = image.failure;
        return page;
    }
    return ReadScanPage(image.image, layoutFor);
}

}  // namespace

TScanResult ReadScan(const QStringList& files, const TLayoutProvider& layoutFor,
                     const TScanProgress& progress) {
    std::vector<TSource> sources;
    int total = 0;
    for (const QString& path : files) {
        sources.push_back(openSource(path));
        total += sources.back().failure.isEmpty() ? sources.back().pages : 1;
    }

    TScanResult result;
    // The first page of each sheet and kind: (code, sheet, key) → index.
    std::map<std::tuple<QString, int, bool>, int> firstPages;
    // Adds a page of file, and asks the progress callback whether to go on.
    const auto add = [&](TScanPage page, const QString& file, int pageInFile) {
        page.file = file;
        page.pageInFile = pageInFile;
        if (page.mark) {
            const auto key = std::make_tuple(page.mark->code, page.mark->sheet, page.mark->key);
            const auto [first, isNew] = firstPages.try_emplace(key, int(result.pages.size()));
            if (!isNew) page.duplicateOf = first->second;
        }
        result.pages.push_back(std::move(page));
        if (progress && !progress(int(result.pages.size()), total)) result.cancelled = true;
    };

    for (const TSource& source : sources) {
        if (!source.failure.isEmpty()) {
            add(pageOf({QImage(), source.failure}, layoutFor), source.path, 0);
            if (result.cancelled) break;
            continue;
        }
        std::unique_ptr<TPdfDocument> document;
        std::unique_ptr<QImageReader> reader;
        QString failure;
        if (source.kind == TSourceKind::Pdf)
            document = loadPdf(source.path, failure);
        else {
            reader = std::make_unique<QImageReader>(source.path);
            prepareReader(*reader);
        }
        for (int i = 0; i < source.pages && !result.cancelled; ++i) {
            const TPageImage image = source.kind == TSourceKind::Pdf
                                         ? renderPdfPage(document.get(), source.path, i)
                                         : readImagePage(*reader, source, i, TPageUse::Reading);
            add(pageOf(image, layoutFor), source.path, i + 1);
        }
        if (result.cancelled) break;
    }
    return result;
}

QSize ImageReadingSize(const QSize& stored) {
    const int longer = std::max(stored.width(), stored.height());
    if (longer <= kMaxPageSide) return stored;
    // Rounded down, so that Qt's JPEG reader asks libjpeg for exactly M/8 (it takes the least
    // ratio of stored to wanted and rounds 8 over it up).
    for (int eighths = 1; eighths <= 8; ++eighths) {
        const qint64 reduced = qint64(longer) * eighths / 8;
        if (reduced < kReducedPageSide) continue;
        if (reduced > kMaxPageSide) break;
        return QSize(std::max(1, int(qint64(stored.width()) * eighths / 8)),
                     std::max(1, int(qint64(stored.height()) * eighths / 8)));
    }
    const double scale = double(kMaxPageSide) / longer;
    return QSize(std::max(1, int(std::lround(stored.width() * scale))),
                 std::max(1, int(std::lround(stored.height() * scale))));
}

namespace {

QImage readPageAgain(const QString& file, int pageInFile, TPageUse use, QString* failure) {
    const TSource source = openSource(file);
    TPageImage page;
    if (!source.failure.isEmpty()) {
        page.failure = source.failure;
    } else if (pageInFile < 1 || pageInFile > source.pages) {
        page.failure =
            kNoSuchPageReason.toString().arg(ShownText(file), QString::number(pageInFile));
    } else if (source.kind == TSourceKind::Pdf) {
        const std::unique_ptr<TPdfDocument> document = loadPdf(file, page.failure);
        if (document) page = renderPdfPage(document.get(), file, pageInFile - 1);
        if (use == TPageUse::Reading) page.image = GreyImage(page.image);
    } else {
        QImageReader reader(file);
        prepareReader(reader);
        page = readImagePage(reader, source, pageInFile - 1, use);
    }
    if (failure) *failure = page.failure;
    return page.failure.isEmpty() ? page.image : QImage();
}

}  // namespace

QImage ReadScanPageImage(const QString& file, int pageInFile, QString* failure) {
    return readPageAgain(file, pageInFile, TPageUse::Showing, failure);
}

QImage ReadScanPageGrey(const QString& file, int pageInFile, QString* failure) {
    return readPageAgain(file, pageInFile, TPageUse::Reading, failure);
}

std::vector<TScanSet> ScanSets(const TScanResult& result) {
    std::vector<TScanSet> sets;
    for (int i = 0; i < int(result.pages.size()); ++i) {
        const std::optional<TSetMark>& mark = result.pages[std::size_t(i)].mark;
        if (!mark) continue;
        auto set = std::find_if(sets.begin(), sets.end(),
                                [&](const TScanSet& s) { return s.code == mark->code; });
        if (set == sets.end()) set = sets.insert(sets.end(), TScanSet{mark->code, {}});
        set->pages.push_back(i);
    }
    return sets;
}
