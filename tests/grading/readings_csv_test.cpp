// The answers as read, as a table for a script or a spreadsheet: a byte order mark, CR LF, the
// header, one row per answer of each pupil's page read, fields quoted as RFC 4180 says.
#include <gtest/gtest.h>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "grading/readings_csv.h"
#include "scan/scan_page.h"
#include "test_sheets.h"

namespace {

// Fills only what a row needs to name its page. The page is no duplicate unless the caller sets
// duplicateOf, and a key differs from a pupil's page in both its kind and its mark.
TScanPage pupilsPage(const QString& file, int pageInFile, int sheet, bool key = false) {
    TScanPage page;
    page.kind = key ? TScanPageKind::Key : TScanPageKind::Pupil;
    page.mark = test_sheets::markOf(QStringLiteral("7K2MQX"), sheet, 30, 2, key);
    page.file = file;
    page.pageInFile = pageInFile;
    return page;
}

// Taking the array by value lets the tests write the six answers as a braced table, one line per
// question.
TPageReading readingOf(std::array<TReadAnswer, kMarkProblems> answers) {
    TPageReading reading;
    reading.answers = answers;
    return reading;
}

using S = TReadingSuggestion;

// Five pages go in and only the first and the last give rows. The key, the unreadable page and the
// duplicate each stand between them, so a row from any of these would change the line count.
TEST(ReadingsCsv, HasAByteOrderMarkTheHeaderAndOneCrLfRowPerAnswerOfEachPupilsPage) {
    TScanResult scan;
    scan.pages.push_back(pupilsPage(QStringLiteral("scan, 1.pdf"), 1, 12));
    scan.pages.push_back(pupilsPage(QStringLiteral("scan, 1.pdf"), 2, 12, true));  // a key
    scan.pages.push_back(TScanPage());                                             // unreadable
    TScanPage again = pupilsPage(QStringLiteral("b.png"), 1, 12);
    again.duplicateOf = 0;
    scan.pages.push_back(again);
    scan.pages.push_back(pupilsPage(QStringLiteral("b.png"), 2, 3));
    // The confidences try the rounding to three decimals: 0.97654 becomes 0.977, and 0.9995
    // becomes 1.000.
    const TPageReading first = readingOf({{{"12 4", 0.97654, S::Correct},
                                           {"15 2", 0.8, S::EndReading},
                                           {"9 1", 0.9995, S::Wrong},
                                           {"1? 3", 0.2, S::Unsure},
                                           {"", 1, S::Empty},
                                           {"12 ", 0, S::Unsure}}});
    const TPageReading other = readingOf({{{"3 0", 1, S::Correct},
                                           {"", 1, S::Empty},
                                           {"", 1, S::Empty},
                                           {"", 1, S::Empty},
                                           {"", 1, S::Empty},
                                           {"7 7", 0.5, S::Unsure}}});
    // Readings are matched to pages by index, so the skipped pages need an entry too. They get a
    // full reading, which shows that the page and not an empty reading keeps them out.
    const std::vector<TPageReading> readings{first, first, first, first, other};

    const QByteArray csv = ReadingsCsv(scan, readings);

    // The three bytes are cut off below, so the test must stop if they are not the byte order
    // mark.
    ASSERT_TRUE(csv.startsWith("\xEF\xBB\xBF"));
    const QString text = QString::fromUtf8(csv.mid(3));
    // Looks for a line feed with no carriage return before it.
    EXPECT_FALSE(text.contains(QRegularExpression(QStringLiteral("[^\r]\n"))));
    const QStringList lines = text.split(QStringLiteral("\r\n"));
    ASSERT_EQ(lines.size(), 1 + 12 + 1);  // the header, six rows a page, the empty text at the end
    EXPECT_EQ(lines[0],
              QStringLiteral("file,page,code,sheet,question,reading,confidence,suggestion"));
    // The file name is quoted because of its comma; b.png further down needs no quotes.
    EXPECT_EQ(lines[1], QStringLiteral("\"scan, 1.pdf\",1,7K2MQX,12,1,12 4,0.977,correct"));
    EXPECT_EQ(lines[2], QStringLiteral("\"scan, 1.pdf\",1,7K2MQX,12,2,15 2,0.800,end"));
    EXPECT_EQ(lines[3], QStringLiteral("\"scan, 1.pdf\",1,7K2MQX,12,3,9 1,1.000,wrong"));
    EXPECT_EQ(lines[4], QStringLiteral("\"scan, 1.pdf\",1,7K2MQX,12,4,1? 3,0.200,unsure"));
    // An empty answer keeps its field, so the columns after it do not move.
    EXPECT_EQ(lines[5], QStringLiteral("\"scan, 1.pdf\",1,7K2MQX,12,5,,1.000,empty"));
    // The space at the end of the reading is kept.
    EXPECT_EQ(lines[6], QStringLiteral("\"scan, 1.pdf\",1,7K2MQX,12,6,12 ,0.000,unsure"));
    EXPECT_EQ(lines[7], QStringLiteral("b.png,2,7K2MQX,3,1,3 0,1.000,correct"));
    EXPECT_EQ(lines[12], QStringLiteral("b.png,2,7K2MQX,3,6,7 7,0.500,unsure"));
    EXPECT_EQ(lines[13], QString());

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("readings.csv"));
    ASSERT_TRUE(WriteReadingsCsv(path, scan, readings).written());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Opened without text mode, so the line ends are compared as written.
    EXPECT_EQ(file.readAll(), csv);
}

// The key has a reading of its own and still gives no row.
TEST(ReadingsCsv, OfAScanWithNoPupilsPageIsTheHeaderAlone) {
    TScanResult scan;
    scan.pages.push_back(pupilsPage(QStringLiteral("k.pdf"), 1, 1, true));
    // The literal is split after the byte order mark because the "f" of "file" would otherwise be
    // read as another hex digit of \xBF.
    EXPECT_EQ(ReadingsCsv(scan, {TPageReading()}),
              QByteArray("\xEF\xBB\xBF"
                         "file,page,code,sheet,question,reading,confidence,suggestion\r\n"));
}

// The scan and the readings are both empty, so the missing folder alone makes the write fail.
TEST(ReadingsCsv, AFileThatCannotBeWrittenSaysWhy) {
    const TFileResult result =
        WriteReadingsCsv(QStringLiteral("/nonexistent-folder/readings.csv"), TScanResult(), {});
    EXPECT_FALSE(result.written());
    EXPECT_FALSE(result.reason.isEmpty());
}

}  // namespace
