/*
 * Stores a scan's pages, with their answer cut-outs, in one binary stream and restores them as
 * long as the scan files' fingerprints still match. Writer and reader go through the same fields
 * in the same order, so a change to one needs the same change in the other and a new kVersion.
 * Reading yields the whole result or nothing: the first field out of place ends it with nullopt.
 */
#include "grading/scan_cache.h"

#include <QBuffer>
#include <QDataStream>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTransform>
#include <algorithm>

namespace {

constexpr char kMagic[] = "oxtavel-scan-cache";
// 2: an answer's ink is written, empty or unsure (it was a yes or no).
constexpr qint32 kVersion = 2;
// Pinned for both directions, so that the encoding of Qt's types does not follow the Qt release
// the program is built with.
constexpr QDataStream::Version kStreamVersion = QDataStream::Qt_6_4;
constexpr QStringView kSuffix = u".json";
constexpr QStringView kCacheSuffix = u".cache";
// Far beyond any class's scan (a page's cut-outs take some 100 kB); anything larger is not ours
// and is never read into memory (bytes).
constexpr qint64 kMaxFileBytes = qint64(2) << 30;
constexpr quint32 kMaxPages = 100000;
constexpr quint32 kMaxAreas = 8;
// A cut-out is a few centimetres at 0.1 mm a pixel.
constexpr int kMaxCutOutSide = 4000;

QByteArray pngOf(const QImage& image) {
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png;
}

// Relies on Pupil being the first and Unreadable the last enumerator; a kind added outside them
// would be refused.
bool isKind(qint32 kind) {
    return kind >= qint32(TScanPageKind::Pupil) && kind <= qint32(TScanPageKind::Unreadable);
}

// One page as the stream holds it, or none when anything in it is out of place.
std::optional<TScanPage> readPage(QDataStream& in, int index,
                                  const std::vector<TScanFileFingerprint>& files) {
    TScanPage page;
    qint32 kind = 0;
    QString markText;
    qint32 pageInFile = 0;
    qint32 duplicateOf = -1;
    in >> kind >> markText >> page.reason >> page.paperToImage;
    if (in.status() != QDataStream::Ok || !isKind(kind)) return std::nullopt;
    page.kind = TScanPageKind(kind);
    const bool marked = page.kind == TScanPageKind::Pupil || page.kind == TScanPageKind::Key;
    // Pupil and Key pages need a mark that parses and whose key flag agrees with the kind; the
    // other kinds must carry an empty text.
    if (marked) {
        page.mark = ParseSetMark(markText);
        if (!page.mark || page.mark->key != (page.kind == TScanPageKind::Key)) return std::nullopt;
    } else if (!markText.isEmpty()) {
        return std::nullopt;
    }
    for (std::vector<TWritingCutOut>& areas : page.answers) {
        quint32 count = 0;
        in >> count;
        // The count is checked before the loop trusts it, and a page without a mark may have no
        // cut-outs at all.
        if (in.status() != QDataStream::Ok || count > kMaxAreas || (!marked && count > 0))
            return std::nullopt;
        for (quint32 i = 0; i < count; ++i) {
            QByteArray png;
            quint8 ink = 0;
            in >> png >> ink;
            if (in.status() != QDataStream::Ok || ink > quint8(TInk::Unsure)) return std::nullopt;
            QImage image;
            if (!image.loadFromData(png, "PNG") || image.format() != QImage::Format_Grayscale8 ||
                image.width() > kMaxCutOutSide || image.height() > kMaxCutOutSide)
                return std::nullopt;
            areas.push_back({image, TInk(ink)});
        }
    }
    in >> page.file >> pageInFile >> duplicateOf;
    // A duplicate may point only to an earlier page: at index 3, -1 to 2 pass and 3 fails. So the
    // index always exists in the result and chains cannot loop.
    if (in.status() != QDataStream::Ok || pageInFile < 0 || duplicateOf < -1 ||
        duplicateOf >= index)
        return std::nullopt;
    // Compared as text with the fingerprints' paths, which is why the writer stores
    // ScanFileIdentity(page.file) and not the path as given.
    if (std::none_of(files.begin(), files.end(),
                     [&](const TScanFileFingerprint& f) { return f.path == page.file; }))
        return std::nullopt;
    page.pageInFile = pageInFile;
    page.duplicateOf = duplicateOf;
    return page;
}

}  // namespace

QString ScanCachePath(const QString& gradingPath) {
    QString path = gradingPath;
    // "class.JSON" becomes "class.cache"; a path without the suffix just has ".cache" appended.
    if (path.endsWith(kSuffix, Qt::CaseInsensitive)) path.chop(kSuffix.size());
    return path + kCacheSuffix.toString();
}

TFileResult WriteScanCache(const QString& path, const TScanResult& scan,
                           const std::vector<TScanFileFingerprint>& files) {
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out.setVersion(kStreamVersion);
    out << QByteArray(kMagic) << kVersion << quint32(files.size());
    for (const TScanFileFingerprint& f : files) out << f.path << f.size << f.sha256;
    out << quint32(scan.pages.size());
    for (const TScanPage& page : scan.pages) {
        out << qint32(page.kind) << (page.mark ? SetMarkText(*page.mark) : QString()) << page.reason
            << page.paperToImage;
        // No count is written for page.answers itself; readPage loops over the answers of a fresh
        // TScanPage, so their number must be the same on both sides.
        for (const std::vector<TWritingCutOut>& areas : page.answers) {
            out << quint32(areas.size());
            for (const TWritingCutOut& area : areas) out << pngOf(area.image) << quint8(area.ink);
        }
        out << ScanFileIdentity(page.file) << qint32(page.pageInFile) << qint32(page.duplicateOf);
    }
    out << QByteArray(kMagic);
    return WriteWholeFile(path, bytes);
}

std::optional<TScanResult> ReadScanCache(const QString& path,
                                         const std::vector<TScanFileFingerprint>& files) {
    if (!QFileInfo(path).isFile()) return std::nullopt;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() > kMaxFileBytes) return std::nullopt;
    QDataStream in(&file);
    in.setVersion(kStreamVersion);
    QByteArray magic;
    qint32 version = 0;
    quint32 fileCount = 0;
    in >> magic >> version >> fileCount;
    // With the file count equal to the caller's, the vector sized from it below cannot grow beyond
    // what the caller already holds.
    if (in.status() != QDataStream::Ok || magic != kMagic || version != kVersion ||
        fileCount != files.size())
        return std::nullopt;
    std::vector<TScanFileFingerprint> made(fileCount);
    for (TScanFileFingerprint& f : made) in >> f.path >> f.size >> f.sha256;
    // The comparison goes element by element, so the same files in another order do not match
    // either.
    if (in.status() != QDataStream::Ok || made != files) return std::nullopt;
    quint32 pageCount = 0;
    in >> pageCount;
    if (in.status() != QDataStream::Ok || pageCount > kMaxPages) return std::nullopt;
    TScanResult scan;
    for (quint32 i = 0; i < pageCount; ++i) {
        std::optional<TScanPage> page = readPage(in, int(i), files);
        if (!page) return std::nullopt;
        scan.pages.push_back(std::move(*page));
    }
    in >> magic;
    // The closing magic and the end of the file together show that the stream was neither cut
    // short nor followed by other bytes.
    if (in.status() != QDataStream::Ok || magic != kMagic || !in.atEnd()) return std::nullopt;
    return scan;
}
