// A grading made from a scan: every pupil's sheet once, in sheet order, with its place in the scan
// and its empty answers; the scan's files fingerprinted so that a changed file is noticed.
#include <gtest/gtest.h>
#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <functional>

#include "grading/grading.h"
#include "grading_support.h"
#include "model/answers.h"
#include "named_rows.h"
#include "scan/scan_reader.h"

using namespace grading_support;

namespace {

using ::PrintTo;

// Hashes the file independently of the fingerprint under test. EXPECT is used because ASSERT
// cannot return from a function that has a value.
QByteArray sha256Of(const QString& path) {
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256).toHex();
}

// Runs the whole path from files to grading. Six pages go in and three sheets come out: the key,
// the blank back and the second scan of set A's sheet 2 are left out.
TEST(MakeGrading, GradesEachPupilsSheetOnceBySetThenNumberWithItsEmptyAnswers) {
    QTemporaryDir dir;
    const SyntheticScan scan = writeScan(dir.path());
    const TScanResult result = ReadScan(scan.files, layoutFor);
    // The fixed indexes below need all six pages, so a wrong count stops the test here.
    ASSERT_EQ(result.pages.size(), scan.pages.size());
    EXPECT_EQ(result.pages[2].kind, TScanPageKind::Key) << result.pages[2].reason.toStdString();
    EXPECT_EQ(result.pages[3].kind, TScanPageKind::Blank);
    EXPECT_EQ(result.pages[5].duplicateOf, 0);

    const TGrading grading = MakeGrading(result, scan.files);

    ASSERT_EQ(grading.scanFiles.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        const QString path = QFileInfo(scan.files[i]).absoluteFilePath();
        EXPECT_EQ(grading.scanFiles[i].path, path);
        EXPECT_EQ(grading.scanFiles[i].size, QFileInfo(path).size());
        EXPECT_EQ(grading.scanFiles[i].sha256, sha256Of(path));
    }
    const std::vector<ExpectedSheet> expected = expectedSheets();
    ASSERT_EQ(grading.sheets.size(), expected.size());
    // Counted from the sheets themselves to check UnmarkedCount. The expected empties are 1, 3 and
    // 2, so 18 - 6 = 12 answers stay unmarked.
    int unmarked = 0;
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(testing::Message() << "sheet " << i);
        const TGradedSheet& sheet = grading.sheets[i];
        const ScanPage& page = scan.pages[std::size_t(expected[i].page)];
        EXPECT_EQ(sheet.mark, page.sheet.mark);
        EXPECT_EQ(sheet.file, QFileInfo(scan.files[page.file]).absoluteFilePath());
        EXPECT_EQ(sheet.pageInFile, page.pageInFile);
        EXPECT_EQ(sheet.scanIndex, expected[i].page);
        EXPECT_EQ(sheet.empty, expected[i].empty);
        for (int q = 0; q < kMarkProblems; ++q) {
            // An empty answer is already marked Wrong when the grading is made, while a written
            // one waits for a mark. No answer is Correct yet, hence the score of 0 below.
            EXPECT_EQ(sheet.marks[q], sheet.empty[q] ? TMark::Wrong : TMark::Unmarked)
                << "answer " << q;
            unmarked += sheet.empty[q] ? 0 : 1;
        }
        EXPECT_EQ(Score(sheet), 0);
    }
    EXPECT_EQ(UnmarkedCount(grading), unmarked);
}

// A change to a scan file after grading began, and whether it must be noticed.
struct ScanChange {
    std::string name;
    std::function<void(const QString& path)> change;
    const char* message;  // a piece of the message; nullptr: unchanged
};

// Each row changes the file after its fingerprint has been taken.
class CheckScanUnchangedRows : public testing::TestWithParam<ScanChange> {};

TEST_P(CheckScanUnchangedRows, NoticesWhatChangedAndNamesTheFile) {
    QTemporaryDir dir;
    // The marks do not matter here; the call is made for the file it writes and fingerprints,
    // which must happen before the change is applied.
    const TGrading grading = handMadeGrading(dir.path(), kSetA, 1, {{}, {}});
    const QString path = grading.scanFiles.front().path;
    GetParam().change(path);

    const QString message = CheckScanUnchanged(grading);

    // A null message means that the change must go unnoticed, so the result has to be empty and
    // there is no path to look for.
    if (!GetParam().message) {
        EXPECT_EQ(message, QString());
        return;
    }
    EXPECT_TRUE(message.contains(path)) << message.toStdString();
    EXPECT_TRUE(message.contains(QString::fromUtf8(GetParam().message))) << message.toStdString();
}

// Callers pass bytesOf(path) as the argument, so the old content is in memory before this
// truncates the file. A failed ASSERT leaves only this function, not the calling test.
void rewrite(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

// A file that cannot be opened gives the same empty array as an empty file.
QByteArray bytesOf(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Writing the same bytes again must pass, so a newer modification time alone is not a change. The
// names use only letters, digits and underscores, as test names must.
INSTANTIATE_TEST_SUITE_P(
    Scan, CheckScanUnchangedRows,
    testing::Values(
        ScanChange{"untouched", [](const QString&) {}, nullptr},
        ScanChange{"the_same_bytes_written_again", [](const QString& p) { rewrite(p, bytesOf(p)); },
                   nullptr},
        ScanChange{"one_byte_changed_same_size",
                   [](const QString& p) {
                       QByteArray b = bytesOf(p);
                       // The last byte is the newline, so this turns the "n" of "scan" into "X".
                       // The size stays 16 bytes, which leaves only the hash to show the change.
                       b[b.size() - 2] = 'X';
                       rewrite(p, b);
                   },
                   "変わっています"},
        ScanChange{"a_page_added", [](const QString& p) { rewrite(p, bytesOf(p) + "more"); },
                   "変わっています"},
        ScanChange{"removed", [](const QString& p) { QFile::remove(p); }, "見つからない"}),
    rowName<ScanChange>);

// The texts of an answer as grading shows them.
struct AnswerRow {
    std::string name;
    // Lengths and starts are in millimetres: 124 is 12.4 cm. The end reading is their sum, so a
    // start of 20 gives 144, written 14.4.
    int length;
    int start;
    const char* unit;
    const char* answer;      // AnswerWithUnit
    // One text for each blank: with cm-mm, 36 + 124 = 160 gives "16" and "0". The list is empty
    // for a bar that starts at zero, where the end reading would equal the length.
    QStringList endReading;  // EndReadingTexts
};

class AnswerTextRows : public testing::TestWithParam<AnswerRow> {};

TEST_P(AnswerTextRows, WriteTheAnswerWithItsUnitAndTheEndReadingInTheUnitsForm) {
    const AnswerRow& row = GetParam();
    const int unit = test_sheets::unitRow(QString::fromLatin1(row.unit));
    // A negative row is no unit, so the test stops before using it.
    ASSERT_GE(unit, 0);
    EXPECT_EQ(AnswerWithUnit(row.length, unit), QString::fromUtf8(row.answer));
    // The start comes first in these braces, while MistakeNote below takes the length first.
    EXPECT_EQ(EndReadingTexts({row.start, row.length}, unit), row.endReading);
    // The end reading is the key's まちがい例, in the blank's own form.
    const std::optional<QString> note = MistakeNote(row.length, row.start);
    // The key has a note exactly when grading has an end reading, whatever the unit.
    EXPECT_EQ(note.has_value(), !row.endReading.isEmpty());
    // Only with the unit "none" does the single text carry its own units, as the note does
    // ("6cm4mm"). In the other rows the text is a bare number or is split over two blanks.
    if (note && QString::fromLatin1(row.unit) == u"none") {
        EXPECT_EQ(*note, QStringLiteral("まちがい例: ") + row.endReading.front());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Units, AnswerTextRows,
    testing::Values(
        AnswerRow{
            "centimetre_with_a_decimal", 124, 20, "centimetre", "12.4センチメートル", {"14.4"}},
        AnswerRow{"cm_whole", 120, 10, "cm", "12cm", {"13"}},
        AnswerRow{"cm_mm_both_gaps", 124, 36, "cm-mm", "12cm4mm", {"16", "0"}},
        AnswerRow{"cm_mm_under_a_centimetre", 4, 3, "cm-mm", "0cm4mm", {"0", "7"}},
        AnswerRow{"none_as_the_key_writes_it", 28, 36, "none", "2cm8mm", {"6cm4mm"}},
        AnswerRow{"none_under_a_centimetre", 4, 2, "none", "4mm", {"6mm"}},
        AnswerRow{"bar_from_zero_has_no_end_reading", 35, 0, "cm", "3.5cm", {}}),
    rowName<AnswerRow>);

// The same mark can read differently by its two flags, so the rows fix which one wins.
struct MarkTextRow {
    std::string name;
    TMark mark;
    bool empty;
    const char* text;
    bool unsure = false;
};

class MarkTextRows : public testing::TestWithParam<MarkTextRow> {};

TEST_P(MarkTextRows, ReadAsTheTeacherWritesThem) {
    EXPECT_EQ(MarkText(GetParam().mark, GetParam().empty, GetParam().unsure),
              QString::fromUtf8(GetParam().text));
}

// The empty flag changes the text only of a Wrong mark, and the unsure flag only of an Unmarked
// one. Once the teacher has decided, the decision is shown.
INSTANTIATE_TEST_SUITE_P(
    Marks, MarkTextRows,
    testing::Values(MarkTextRow{"correct", TMark::Correct, false, "○"},
                    MarkTextRow{"wrong", TMark::Wrong, false, "×"},
                    MarkTextRow{"end_reading", TMark::EndReading, false, "まちがい例"},
                    MarkTextRow{"empty_and_wrong", TMark::Wrong, true, "無回答"},
                    MarkTextRow{"empty_but_marked_correct", TMark::Correct, true, "○"},
                    MarkTextRow{"not_yet_marked", TMark::Unmarked, false, ""},
                    MarkTextRow{"unsure_not_yet_marked", TMark::Unmarked, false, "要確認", true},
                    MarkTextRow{"unsure_decided_wrong", TMark::Wrong, false, "×", true},
                    MarkTextRow{"unsure_decided_correct", TMark::Correct, false, "○", true}),
    rowName<MarkTextRow>);

// Sheet k went to the k-th pupil: a list of another size than a set's sheets is not the one it
// was printed with.
TEST(ClassListMismatch, AListFitsOnlyWhenEverySetHasAsManySheetsAsItHasPupils) {
    QTemporaryDir dir;
    TGrading grading = handMadeGrading(dir.path(), kSetA, 1, {{C, C, C, C, C, C}});
    // The grading holds one sheet, but its mark now says that two were printed. The list of two
    // must still fit, so the printed number is compared and not how many sheets were graded.
    grading.sheets[0].mark.sheets = 2;
    const std::vector<TPupil> two{{1, QStringLiteral("髙橋"), {}}, {2, QStringLiteral("山﨑"), {}}};
    EXPECT_EQ(ClassListMismatch(grading, two), QString());
    // The third pupil has no name and still counts.
    const QString three = ClassListMismatch(grading, {two[0], two[1], {3, QString(), {}}});
    EXPECT_TRUE(three.contains(QStringLiteral("名簿の人数（3 人）とセット 7K2MQX の枚数（2 枚）")))
        << three.toStdString();
    // The grading has no pupils yet; the lists above were only passed in for comparison.
    EXPECT_EQ(SheetPupilText(grading, 1), QString());
    grading.pupils = two;
    // Sheet numbers start at 1, so sheet 2 takes the second pupil, and sheet 3 lies past the end
    // of the list and gives an empty text.
    EXPECT_EQ(SheetPupilText(grading, 2), QStringLiteral("2 山﨑"));
    EXPECT_EQ(SheetPupilText(grading, 3), QString());
}

}  // namespace
