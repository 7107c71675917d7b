// The scan kept beside a grading: read back as it was written, and ignored whenever it might not
// be the scan the grading's files hold now.
#include <gtest/gtest.h>
#include <QFile>
#include <QTemporaryDir>
#include <functional>

#include "grading/scan_cache.h"
#include "grading_support.h"
#include "named_rows.h"

using namespace grading_support;

namespace {

using ::PrintTo;

// Every pixel follows from its position and the seed, so a picture put back in the wrong place or
// altered shows up as unequal; with seed 9 the corner pixel is 279 % 256 = 23. Rows are reached
// through scanLine because QImage pads each to a multiple of four bytes, so 30 pixels take 32.
QImage cutOut(int width, int height, int seed) {
    QImage image(width, height, QImage::Format_Grayscale8);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.scanLine(y)[x] = uchar((x * 7 + y * 13 + seed * 31) % 256);
    return image;
}

// Three pages of one file: a pupil's page with two areas to question 1, a key, an unreadable
// page, and a duplicate of the first.
struct Kept {
    // Must stay the first member: the initialisers below run in order of declaration and write
    // into this folder, which is deleted with the object.
    QTemporaryDir dir;
    QString scanFile = writeFile(dir.path(), QStringLiteral("scan.pdf"), "%PDF kept");
    // Taken once, when the object is built; rewriting the scan file later does not update it.
    std::vector<TScanFileFingerprint> files{FingerprintOf(scanFile)};
    QString path = ScanCachePath(dir.filePath(QStringLiteral("scan.pdf.grading.json")));
    TScanResult scan;

    Kept() {
        TScanPage pupil;
        pupil.kind = TScanPageKind::Pupil;
        pupil.mark = test_sheets::markOf(kSetA, 2, 30, 2);
        // Values such as 7.9 have no exact binary form, so storing them in less than double
        // precision would fail the comparison.
        pupil.paperToImage = QTransform(7.9, 0.1, -0.1, 7.9, 12.5, 30.25);
        for (int q = 0; q < kMarkProblems; ++q)
            pupil.answers[q].push_back({cutOut(40, 20, q), q % 3 == 0   ? TInk::Written
                                                           : q % 3 == 1 ? TInk::Unsure
                                                                        : TInk::Empty});
        // A second area of another size and seed, so that losing it or swapping the two is
        // noticed.
        pupil.answers[0].push_back({cutOut(30, 20, 9), TInk::Written});
        pupil.file = ScanFileIdentity(scanFile);
        pupil.pageInFile = 1;
        TScanPage key = pupil;
        key.kind = TScanPageKind::Key;
        key.mark->key = true;
        key.pageInFile = 2;
        // Keeps the defaults for everything not set here, so a page without answers is written and
        // read too.
        TScanPage unreadable;
        unreadable.reason = QStringLiteral("QR コードが見つかりません");
        unreadable.file = pupil.file;
        unreadable.pageInFile = 3;
        TScanPage again = pupil;
        again.pageInFile = 4;
        // An index into scan.pages, so the pupil's page has to stay first in the list below.
        again.duplicateOf = 0;
        scan.pages = {pupil, key, unreadable, again};
    }
};

TEST(ScanCache, IsNamedAfterTheGradingFile) {
    EXPECT_EQ(ScanCachePath(QStringLiteral("/a/scan.pdf.grading.json")),
              QStringLiteral("/a/scan.pdf.grading.cache"));
}

TEST(ScanCache, ReadsBackEveryPageAsWritten) {
    Kept kept;
    ASSERT_TRUE(WriteScanCache(kept.path, kept.scan, kept.files).written());

    const std::optional<TScanResult> back = ReadScanCache(kept.path, kept.files);

    // Fatal, since the lines below dereference the result; the size check after it likewise keeps
    // the index within both lists.
    ASSERT_TRUE(back);
    ASSERT_EQ(back->pages.size(), kept.scan.pages.size());
    for (std::size_t i = 0; i < back->pages.size(); ++i) {
        SCOPED_TRACE(testing::Message() << "page " << i);
        const TScanPage& a = back->pages[i];
        const TScanPage& b = kept.scan.pages[i];
        EXPECT_EQ(a.kind, b.kind);
        EXPECT_EQ(a.mark, b.mark);
        EXPECT_EQ(a.reason, b.reason);
        EXPECT_EQ(a.paperToImage, b.paperToImage);
        EXPECT_EQ(a.file, b.file);
        EXPECT_EQ(a.pageInFile, b.pageInFile);
        EXPECT_EQ(a.duplicateOf, b.duplicateOf);
        for (int q = 0; q < kMarkProblems; ++q) {
            ASSERT_EQ(a.answers[q].size(), b.answers[q].size()) << "question " << q;
            for (std::size_t k = 0; k < a.answers[q].size(); ++k) {
                EXPECT_EQ(a.answers[q][k].image, b.answers[q][k].image);
                EXPECT_EQ(a.answers[q][k].ink, b.answers[q][k].ink);
            }
        }
    }
}

// Something that makes a kept scan untrustworthy.
struct CacheDamage {
    std::string name;
    // Gets the whole object, so it can damage the cache, the scan file or the fingerprints handed
    // to the reader.
    std::function<void(Kept&)> damage;
};

QByteArray bytesOf(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A failed ASSERT leaves only this function, not its caller, though the test still fails. The
// bytes are flushed when the file object closes on return.
void rewrite(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

class DamagedCache : public testing::TestWithParam<CacheDamage> {};

TEST_P(DamagedCache, IsIgnored) {
    Kept kept;
    ASSERT_TRUE(WriteScanCache(kept.path, kept.scan, kept.files).written());
    GetParam().damage(kept);
    EXPECT_FALSE(ReadScanCache(kept.path, kept.files));
}

INSTANTIATE_TEST_SUITE_P(
    Damages, DamagedCache,
    testing::Values(
        CacheDamage{"scan_file_changed",
                    [](Kept& k) {
                        rewrite(k.scanFile, "%PDF changed");
                        // The reader is given only the cache path and this list, so without a new
                        // fingerprint it would be handed the same list as was written.
                        k.files = {FingerprintOf(k.scanFile)};
                    }},
        CacheDamage{"another_file_added",
                    [](Kept& k) {
                        k.files.push_back(FingerprintOf(
                            writeFile(k.dir.path(), QStringLiteral("late.pdf"), "%PDF late")));
                    }},
        CacheDamage{"cut_short", [](Kept& k) { rewrite(k.path, bytesOf(k.path).chopped(20)); }},
        CacheDamage{"one_more_byte", [](Kept& k) { rewrite(k.path, bytesOf(k.path) + "x"); }},
        CacheDamage{"a_byte_changed_in_a_cut_out",
                    [](Kept& k) {
                        QByteArray b = bytesOf(k.path);
                        // IDAT is the type field of a PNG data chunk. Its four letters are
                        // followed by the data, so 8 bytes on is the fifth data byte, and the
                        // length of the file stays the same.
                        const qsizetype png = b.indexOf("IDAT");
                        ASSERT_GT(png, 0);
                        b[png + 8] = char(b[png + 8] ^ 0x55);
                        rewrite(k.path, b);
                    }},
        CacheDamage{"a_mark_that_is_not_a_mark",
                    [](Kept& k) {
                        QByteArray b = bytesOf(k.path);
                        // Marks are UTF-16 in the stream: "OX2" (this version's) → "OX9".
                        QByteArray ox("\0O\0X\0", 5);
                        // The length 5 is given because the literal contains zero bytes. With the
                        // digit's low byte the pattern is six bytes long, high byte first, which
                        // works only while the version is a single digit.
                        ox.append(char('0' + kSetMarkVersion));
                        const qsizetype at = b.indexOf(ox);
                        ASSERT_GT(at, 0);
                        // Offset 5 is that digit's low byte; the zero before it is left alone.
                        b[at + 5] = '9';
                        rewrite(k.path, b);
                    }},
        CacheDamage{"not_a_cache", [](Kept& k) { rewrite(k.path, "{ \"format\": 1 }"); }},
        CacheDamage{"a_folder",
                    [](Kept& k) {
                        // The file has to go first, as mkdir fails where the name is already
                        // taken.
                        QFile::remove(k.path);
                        QDir().mkdir(k.path);
                    }}),
    rowName<CacheDamage>);

}  // namespace
