// The grading file: beside the scan, read back exactly as written, moved with its scan, and every
// file that is not exactly a grading refused whole with what is wrong and where.
#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include "grading/grading_file.h"
#include "grading_support.h"
#include "named_rows.h"

using namespace grading_support;

namespace {

using ::PrintTo;

// A file that cannot be opened gives empty bytes, so a comparison with expected contents fails
// instead of the helper.
QByteArray bytesOf(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Two sheets with every kind of mark, one of them empty.
TGrading sampleGrading(const QString& folder) {
    // The unit is looked up by its name, so the tests do not depend on its row in the table of
    // units.
    TGrading grading = handMadeGrading(folder, kSetA, test_sheets::unitRow(u"cm-mm"),
                                       {{TMark::Correct, TMark::Wrong, TMark::EndReading,
                                         TMark::Unmarked, TMark::Correct, TMark::Wrong},
                                        {TMark::Unmarked, TMark::Unmarked, TMark::Correct,
                                         TMark::Correct, TMark::EndReading, TMark::Correct}},
                                       true);
    // Both sheets belong to one set, so both must say 30 sheets: a set with two counts is refused
    // on reading. The numbers 1 and 17 leave a gap, which the file allows.
    grading.sheets[1].mark.sheets = 30;
    grading.sheets[1].mark.sheet = 17;
    // A bar at the very edge of what the file accepts: 1000 + 0 = 1000 mm still ends on the
    // largest scale.
    grading.sheets[1].mark.problems[3] = {1000, 0};
    grading.sheets[0].mark.sheets = 30;
    return grading;
}

// The ending is added to the whole name of the first file, extension included, and later files do
// not matter. Without a scan file there is no place for a grading, and the path is empty.
TEST(GradingFile, LiesBesideTheFirstScanFile) {
    EXPECT_EQ(GradingFilePath({QStringLiteral("/home/t/scan.pdf"), QStringLiteral("/x/b.png")}),
              QStringLiteral("/home/t/scan.pdf.grading.json"));
    EXPECT_EQ(GradingFilePath({}), QString());
}

TEST(GradingFile, ReadsBackExactlyWhatWasWrittenInReadableJson) {
    QTemporaryDir dir;
    const TGrading grading = sampleGrading(dir.path());
    const QString path = GradingFilePath({grading.scanFiles.front().path});

    const TFileResult written = WriteGradingFile(path, grading);
    ASSERT_TRUE(written.written()) << written.reason.toStdString();
    const TGradingRead read = ReadGradingFile(path);

    ASSERT_TRUE(read.grading) << read.error.toStdString();
    EXPECT_EQ(read.error, QString());
    EXPECT_EQ(*read.grading, grading);
    const QString text = QString::fromUtf8(bytesOf(path));
    // The text is checked beside the round trip because a word changed in the writer and the
    // reader alike would still read back. Unit and mark are stored as words, not as numbers from
    // the program.
    EXPECT_TRUE(text.contains(QStringLiteral("\"format\": \"oxtavel-grading\"")))
        << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("\"version\": 1")));
    EXPECT_TRUE(text.contains(QStringLiteral("\"unit\": \"cm-mm\"")));
    EXPECT_TRUE(text.contains(QStringLiteral("\"mark\": \"end-reading\"")));
    // Paths beside the grading file are written as plain names, and lines are indented.
    EXPECT_TRUE(text.contains(QStringLiteral("\"path\": \"scan.pdf\"")));
    // The folder's own path must not appear anywhere in the text, or the grading could not be
    // moved together with its scan.
    EXPECT_FALSE(text.contains(dir.path()));
    EXPECT_GT(text.count(u'\n'), 50);
}

// A grading file as this version writes it, kept with the tests: every later version reads it
// with the marks it names, and writes the same grading back byte for byte. Words that store a
// mark changed in the writer and the reader alike pass a round trip, and fail here.
TEST(GradingFile, AFileKeptFromThisVersionReadsWithTheMarksItNames) {
    // The macro must be a plain string literal, as it is joined to the file name at compile time.
    const QString path = QStringLiteral(OXTAVEL_GRADING_DATA "/marks-2026-12.grading.json");
    const TGradingRead read = ReadGradingFile(path);
    ASSERT_TRUE(read.grading) << read.error.toStdString();
    const TGrading& grading = *read.grading;
    const QDir folder = QFileInfo(path).absoluteDir();

    ASSERT_EQ(grading.scanFiles.size(), 2u);
    // The file holds relative paths; the reader resolves them against the folder of the grading
    // file, not the current folder. The scans themselves need not exist for the grading to be
    // read.
    EXPECT_EQ(grading.scanFiles[0].path, folder.filePath(QStringLiteral("scan.pdf")));
    EXPECT_EQ(grading.scanFiles[0].size, 2483114);
    EXPECT_EQ(grading.scanFiles[0].sha256,
              QByteArray("9f86d081884c7d659a2feaa0c55ad015a3bf4f1b2b0b822cd15d6c15b0f00a08"));
    EXPECT_EQ(grading.scanFiles[1].path, folder.filePath(QStringLiteral("late/scan2.png")));
    // A scan file that could not be read may stay in the list, with size -1 and no hash, as long
    // as no sheet claims to come from it. The sheets below all name scan.pdf.
    EXPECT_EQ(grading.scanFiles[1].size, -1);
    EXPECT_EQ(grading.scanFiles[1].sha256, QByteArray());

    using enum TMark;
    // Holds the expected values as plain words and numbers, apart from the program's own sheet
    // type, so each field read is compared with what the kept file says.
    struct Sheet {
        const char* code;
        int sheet, sheets, unit, height, version;
        bool byHand;
        int page, index;
        std::array<TMarkProblem, kMarkProblems> problems;
        std::array<bool, kMarkProblems> empty;
        std::array<TMark, kMarkProblems> marks;
    };
    const int cmMm = test_sheets::unitRow(u"cm-mm");
    const int centimetre = test_sheets::unitRow(u"centimetre");
    // The three sheets differ where the format allows it. Sheet 2 was placed by hand and has no
    // bars. The third is the last of another set, with its own unit, height and mark version.
    // Their scan indexes are 0, 2 and 1, so the order of sheets does not follow the pages. The
    // first sheet's last answer is empty yet marked correct: the mark is kept apart from the empty
    // flag.
    const std::vector<Sheet> expected = {
        {"7K2MQX",
         1,
         30,
         cmMm,
         732,
         2,
         false,
         1,
         0,
         {{{20, 35}, {0, 120}, {5, 60}, {10, 45}, {0, 100}, {30, 25}}},
         {false, false, false, false, true, true},
         {Correct, Wrong, EndReading, Unmarked, Wrong, Correct}},
        {"7K2MQX",
         2,
         30,
         cmMm,
         732,
         2,
         true,
         3,
         2,
         {},
         {false, false, false, true, false, false},
         {Wrong, Correct, Unmarked, Wrong, EndReading, Correct}},
        {"4HJKMN",
         25,
         25,
         centimetre,
         760,
         1,
         false,
         2,
         1,
         {{{1000, 0}, {12, 188}, {0, 1000}, {3, 97}, {0, 5}, {40, 40}}},
         {false, false, false, false, true, false},
         {EndReading, Unmarked, Correct, Wrong, Unmarked, Correct}},
    };
    ASSERT_EQ(grading.sheets.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(i);
        const TGradedSheet& got = grading.sheets[i];
        const Sheet& want = expected[i];
        EXPECT_EQ(got.mark.code, QString::fromLatin1(want.code));
        EXPECT_EQ(got.mark.sheet, want.sheet);
        EXPECT_EQ(got.mark.sheets, want.sheets);
        EXPECT_FALSE(got.mark.key);
        EXPECT_EQ(got.mark.unit, want.unit);
        EXPECT_EQ(got.mark.sheetHeight, want.height);
        EXPECT_EQ(got.mark.version, want.version);
        EXPECT_EQ(got.mark.problems, want.problems);
        EXPECT_EQ(got.byHand, want.byHand);
        EXPECT_EQ(got.file, folder.filePath(QStringLiteral("scan.pdf")));
        EXPECT_EQ(got.pageInFile, want.page);
        EXPECT_EQ(got.scanIndex, want.index);
        EXPECT_EQ(got.empty, want.empty);
        EXPECT_EQ(got.marks, want.marks);
    }
    // Written for the same path, since the relative paths in the text depend on where the grading
    // file lies.
    EXPECT_EQ(QString::fromUtf8(GradingJson(grading, path)), QString::fromUtf8(bytesOf(path)));
}

// Renaming the folder leaves nothing at the old place, so an absolute path kept in the file would
// point to no scan. Both scanFiles and the file of each sheet must come back under the new folder.
TEST(GradingFile, MovesWithItsScan) {
    QTemporaryDir dir;
    const QString first = dir.filePath(QStringLiteral("first"));
    const QString second = dir.filePath(QStringLiteral("second"));
    ASSERT_TRUE(QDir().mkpath(first));
    const TGrading grading = sampleGrading(first);
    const QString path = GradingFilePath({grading.scanFiles.front().path});
    ASSERT_TRUE(WriteGradingFile(path, grading).written());

    ASSERT_TRUE(QDir().rename(first, second));
    const TGradingRead read =
        ReadGradingFile(QDir(second).filePath(QStringLiteral("scan.pdf.grading.json")));

    ASSERT_TRUE(read.grading) << read.error.toStdString();
    const QString moved = QDir(second).absoluteFilePath(QStringLiteral("scan.pdf"));
    EXPECT_EQ(read.grading->scanFiles.front().path, moved);
    for (const TGradedSheet& sheet : read.grading->sheets) EXPECT_EQ(sheet.file, moved);
    // The scan is read again at its new place and compared with the recorded size and hash, so the
    // move alone does not count as a change.
    EXPECT_EQ(CheckScanUnchanged(*read.grading), QString());
    EXPECT_EQ(read.grading->sheets.front().marks, grading.sheets.front().marks);
}

// The folders above the file do not exist and are not created. The caller gets the status Failed
// and a reason to show.
TEST(GradingFile, AWriteThatCannotHappenSaysWhy) {
    QTemporaryDir dir;
    const TFileResult result = WriteGradingFile(
        dir.filePath(QStringLiteral("no/such/folder/g.json")), sampleGrading(dir.path()));
    EXPECT_EQ(result.status, TFileResult::Status::Failed);
    EXPECT_FALSE(result.reason.isEmpty());
}

// Each sheet keeps the version of the marks its page was printed with, so it is cut out again in
// its own layout; files written before sheets kept it held version-1 pages only.
// An answer the reader could not tell written from empty stays 要確認 through the file, and
// only such answers carry the field: a file without them reads and writes as before.
TEST(GradingFile, KeepsTheAnswersTheReaderWasUnsureOf) {
    QTemporaryDir dir;
    TGrading grading = sampleGrading(dir.path());
    const QString path = GradingFilePath({grading.scanFiles.front().path});
    ASSERT_TRUE(WriteGradingFile(path, grading).written());
    EXPECT_FALSE(bytesOf(path).contains("\"unsure\""));
    // The empty flag is cleared before unsure is set: the reader refuses an answer that has both.
    grading.sheets[0].empty[4] = false;
    grading.sheets[0].unsure[4] = true;
    grading.sheets[0].marks[4] = TMark::Unmarked;
    grading.sheets[1].empty[2] = false;
    grading.sheets[1].unsure[2] = true;
    grading.sheets[1].marks[2] = TMark::Correct;  // decided by the teacher: still known as unsure
    ASSERT_TRUE(WriteGradingFile(path, grading).written());
    // Both answers carry the field, although only one still counts as 要確認 at the end: the second
    // has a mark, and UnsureCount leaves out answers that are marked.
    EXPECT_EQ(bytesOf(path).count("\"unsure\": true"), 2);
    const TGradingRead read = ReadGradingFile(path);
    ASSERT_TRUE(read.grading) << read.error.toStdString();
    EXPECT_EQ(*read.grading, grading);
    EXPECT_EQ(UnsureCount(*read.grading), 1);
}

// What the reader read, the mark it suggested and whether the teacher confirmed it come back as
// written, on answers with and without a mark; a grading without readings is written without
// their fields, as before.
TEST(GradingFile, KeepsTheReadingsAndWhichMarksAreConfirmedSuggestions) {
    QTemporaryDir dir;
    TGrading grading = sampleGrading(dir.path());
    const QString path = GradingFilePath({grading.scanFiles.front().path});
    // sheet 1: ○ × まちがい例 (unmarked) ○ ×; sheet 2: (unmarked) (unmarked) ○ ○ まちがい例 ○.
    grading.sheets[0].readings[0] = {QStringLiteral("12.6"), 0.97, TSuggestion::Correct};
    grading.sheets[0].confirmed[0] = true;
    grading.sheets[0].readings[2] = {QStringLiteral("18 6"), 0.5, TSuggestion::End};
    grading.sheets[0].confirmed[2] = true;
    grading.sheets[0].readings[3] = {QStringLiteral("7"), 0.125, TSuggestion::Wrong};
    // An answer read as empty has no text, and the confidence is at its upper end. The 0 given to
    // the first answer of the second sheet is the lower end.
    grading.sheets[0].readings[5] = {QString(), 1, TSuggestion::Empty};
    grading.sheets[0].confirmed[5] = true;
    grading.sheets[1].readings[0] = {QStringLiteral("1"), 0, TSuggestion::Unsure};
    // The suggestion and the teacher's mark disagree here (× against ○). That is allowed as long
    // as the answer is not confirmed. The long fraction shows that the confidence is written
    // without rounding.
    grading.sheets[1].readings[2] = {QStringLiteral("3.3"), 0.1234567890123, TSuggestion::Wrong};
    // Only index 3 of the first sheet counts: unmarked, with a suggestion that can be taken. The
    // second sheet's first answer is unmarked too, but its suggestion is Unsure, and its third
    // already has a mark.
    ASSERT_EQ(SuggestedCount(grading), 1);
    ASSERT_EQ(ConfirmedCount(grading), 3);

    ASSERT_TRUE(WriteGradingFile(path, grading).written());
    const QByteArray bytes = bytesOf(path);
    EXPECT_EQ(bytes.count("\"confirmed\": true"), 3);
    // Four readings on the first sheet and two on the second. Each one writes a suggestion, the
    // unsure one included.
    EXPECT_EQ(bytes.count("\"suggestion\""), 6);
    EXPECT_TRUE(bytes.contains("\"suggestion\": \"end\""));
    EXPECT_TRUE(bytes.contains("\"reading\": \"18 6\""));
    const TGradingRead read = ReadGradingFile(path);
    ASSERT_TRUE(read.grading) << read.error.toStdString();
    EXPECT_EQ(*read.grading, grading);
    EXPECT_EQ(GradingJson(*read.grading, path), bytes);

    // The same grading without readings: none of their fields.
    for (TGradedSheet& sheet : grading.sheets) {
        // Readings and confirmations are cleared together, as a confirmation without a suggestion
        // does not hold.
        sheet.readings = {};
        sheet.confirmed = {};
    }
    const QByteArray plain = GradingJson(grading, path);
    for (const char* field : {"\"reading\"", "\"confidence\"", "\"suggestion\"", "\"confirmed\""})
        EXPECT_FALSE(plain.contains(field)) << field;
}

// A confirmation that no longer holds (the mark changed by other means than the teacher's key) is
// not written, so that the file always reads back.
TEST(GradingFile, WritesOnlyConfirmationsThatHold) {
    QTemporaryDir dir;
    TGrading grading = sampleGrading(dir.path());
    const QString path = GradingFilePath({grading.scanFiles.front().path});
    // The suggestion was ○ and confirmed, then the mark became ×. The reader refuses a file that
    // calls this confirmed, so the writer has to drop the confirmation.
    grading.sheets[0].readings[0] = {QStringLiteral("12.6"), 0.97, TSuggestion::Correct};
    grading.sheets[0].confirmed[0] = true;
    grading.sheets[0].marks[0] = TMark::Wrong;
    // Two values the reader would refuse: an Unsure suggestion cannot be confirmed, and a
    // confidence may not exceed 1. The writer drops the first and brings 2.5 down to 1.
    grading.sheets[0].readings[1] = {QStringLiteral("3"), 2.5, TSuggestion::Unsure};
    grading.sheets[0].confirmed[1] = true;
    ASSERT_TRUE(WriteGradingFile(path, grading).written());
    const TGradingRead read = ReadGradingFile(path);
    ASSERT_TRUE(read.grading) << read.error.toStdString();
    EXPECT_EQ(read.grading->sheets[0].confirmed, (std::array<bool, kMarkProblems>{}));
    EXPECT_EQ(read.grading->sheets[0].readings[1].confidence, 1.0);
}

// The grading file kept from before readings: none read, none confirmed.
// The class list the sets were printed for goes with the grading: names, empty names and ふりがな
// read back as written, and a grading without one writes no "classList" at all.
TEST(GradingFile, KeepsTheClassListItWasGivenAndWritesNoneWithoutOne) {
    QTemporaryDir dir;
    TGrading grading = sampleGrading(dir.path());
    const QString path = dir.filePath(QStringLiteral("scan.pdf.grading.json"));
    ASSERT_TRUE(WriteGradingFile(path, grading).written());
    EXPECT_FALSE(bytesOf(path).contains("classList"));

    // The order 12, 3, 7 is part of the data and must not be sorted. The second name has a comma
    // and quotation marks, which JSON has to escape, and the last pupil has a number alone.
    grading.pupils = {{12, QStringLiteral("髙橋 一郎"), QStringLiteral("たかはし いちろう")},
                      {3, QStringLiteral("山﨑, \"花子\""), QString()},
                      {7, QString(), QString()}};
    ASSERT_TRUE(WriteGradingFile(path, grading).written());
    const TGradingRead read = ReadGradingFile(path);
    ASSERT_TRUE(read.grading) << read.error.toStdString();
    EXPECT_EQ(read.grading->pupils, grading.pupils);
    EXPECT_EQ(*read.grading, grading);
}

// Absent fields mean that nothing was read and nothing confirmed. They must not make the file
// unreadable, since the format's version number is the same with and without them.
TEST(GradingFile, AFileFromBeforeReadingsHasNone) {
    const TGradingRead read =
        ReadGradingFile(QStringLiteral(OXTAVEL_GRADING_DATA "/marks-2026-12.grading.json"));
    ASSERT_TRUE(read.grading) << read.error.toStdString();
    EXPECT_FALSE(HasReadings(*read.grading));
    EXPECT_EQ(ConfirmedCount(*read.grading), 0);
}

TEST(GradingFile, KeepsEachSheetsMarkVersionAndReadsAFileWithoutItAsVersion1) {
    QTemporaryDir dir;
    TGrading grading = sampleGrading(dir.path());
    // The two sheets are of one set and differ in mark version. Unlike sheet count, unit and
    // height, the version need not agree within a set.
    grading.sheets[1].mark.version = 1;
    ASSERT_EQ(grading.sheets[0].mark.version, 2);
    const QString path = GradingFilePath({grading.scanFiles.front().path});
    ASSERT_TRUE(WriteGradingFile(path, grading).written());
    const TGradingRead read = ReadGradingFile(path);
    ASSERT_TRUE(read.grading) << read.error.toStdString();
    EXPECT_EQ(*read.grading, grading);
    // The field is written for version 1 as well, so its absence marks an older file and not
    // merely a version-1 page.
    EXPECT_EQ(QString::fromUtf8(bytesOf(path)).count(QStringLiteral("\"markVersion\"")), 2);

    // The Qt JSON calls toArray() and toObject() return copies. Each changed sheet is put back
    // into the array, and the array into the root, or the removal would be lost.
    QJsonObject root = QJsonDocument::fromJson(bytesOf(path)).object();
    QJsonArray sheets = root[QStringLiteral("sheets")].toArray();
    for (qsizetype i = 0; i < sheets.size(); ++i) {
        QJsonObject sheet = sheets[i].toObject();
        sheet.remove(QStringLiteral("markVersion"));
        sheets[i] = sheet;
    }
    root[QStringLiteral("sheets")] = sheets;
    writeFile(dir.path(), QFileInfo(path).fileName(), QJsonDocument(root).toJson());
    const TGradingRead old = ReadGradingFile(path);
    ASSERT_TRUE(old.grading) << old.error.toStdString();
    // The first sheet had version 2 before the field was removed, so the 1 comes from the absent
    // field.
    for (const auto& sheet : old.grading->sheets) EXPECT_EQ(sheet.mark.version, 1);
}

// A grading file spoiled in one place, and the words the refusal must hold.
struct BadFile {
    std::string name;
    // A plain function pointer, so a row's lambda cannot capture anything. It gets its own copy of
    // the valid file's object and returns the bytes to write, which need not be JSON.
    QByteArray (*spoil)(QJsonObject root);
    // UTF-8 text that must occur somewhere in the message. The rows mostly quote the path of the
    // field, such as sheets[0].answers[1], so that a wrong index fails too.
    const char* says;
    bool whatToDo = true;  // the usual advice follows (not for a later version)
};

QByteArray json(const QJsonObject& root) {
    return QJsonDocument(root).toJson();
}

// The field at sheets[0] (or its answers[1]) set to value.
QJsonObject withSheetField(QJsonObject root, const QString& key, const QJsonValue& value,
                           bool inAnswer = false) {
    // The changes are made on copies and put back from the inside outwards: answer, answers,
    // sheet, sheets, root. A key that is not there yet is added, which is how rows bring in
    // unknown or optional fields.
    QJsonArray sheets = root[QStringLiteral("sheets")].toArray();
    QJsonObject sheet = sheets[0].toObject();
    if (inAnswer) {
        QJsonArray answers = sheet[QStringLiteral("answers")].toArray();
        QJsonObject answer = answers[1].toObject();
        answer[key] = value;
        answers[1] = answer;
        sheet[QStringLiteral("answers")] = answers;
    } else {
        sheet[key] = value;
    }
    sheets[0] = sheet;
    root[QStringLiteral("sheets")] = sheets;
    return root;
}

// The field of sheets[index] set to value.
QJsonObject withFieldOfSheet(QJsonObject root, int index, const QString& key,
                             const QJsonValue& value) {
    // Does for a chosen sheet what withSheetField does for the first, at the level of the sheet
    // only. Rows use it to make the two sheets disagree.
    QJsonArray sheets = root[QStringLiteral("sheets")].toArray();
    QJsonObject sheet = sheets[index].toObject();
    sheet[key] = value;
    sheets[index] = sheet;
    root[QStringLiteral("sheets")] = sheets;
    return root;
}

// The field of every sheet set to value.
QJsonObject withFieldOfEverySheet(QJsonObject root, const QString& key, const QJsonValue& value) {
    const qsizetype sheets = root[QStringLiteral("sheets")].toArray().size();
    // Used when the scan file is renamed in the JSON: the sheets have to follow, or they would
    // name a file that is not in scanFiles.
    for (int i = 0; i < sheets; ++i) root = withFieldOfSheet(root, i, key, value);
    return root;
}

// The file's text with its first (or last) `from` replaced by `to`: what a JSON object cannot
// give, such as a key written twice.
QByteArray replacedIn(const QJsonObject& root, const QByteArray& from, const QByteArray& to,
                      bool last = false) {
    // QJsonObject writes its keys in sorted order, so the first and last places of a text can be
    // foretold: scanFiles stands before sheets, and the last "start" belongs to the last answer of
    // the last sheet.
    QByteArray text = QJsonDocument(root).toJson();
    const qsizetype at = last ? text.lastIndexOf(from) : text.indexOf(from);
    // If the text is not found, the result is empty. The file is then refused as no JSON at all,
    // and the row fails on its expected words instead of passing without a change made.
    return at < 0 ? QByteArray() : text.replace(at, from.size(), to);
}

// Changes the first scan file, the one that both sheets of the sample name.
QJsonObject withFileField(QJsonObject root, const QString& key, const QJsonValue& value) {
    QJsonArray files = root[QStringLiteral("scanFiles")].toArray();
    QJsonObject file = files[0].toObject();
    file[key] = value;
    files[0] = file;
    root[QStringLiteral("scanFiles")] = files;
    return root;
}

// sheets[0].answers[1] (marked ×, empty) read as "12.6" with the suggestion word and confidence.
QJsonObject withReading(QJsonObject root, const char* suggestion, double confidence) {
    // The three fields go in together, since a reading or a suggestion without its partners is
    // refused for that alone. Rows that test one of them overwrite or leave out just that field.
    root = withSheetField(root, QStringLiteral("reading"), QStringLiteral("12.6"), true);
    root = withSheetField(root, QStringLiteral("confidence"), confidence, true);
    return withSheetField(root, QStringLiteral("suggestion"), QString::fromUtf8(suggestion), true);
}

// The grading's class list: these pupils, as the file writes them.
QJsonObject withClassList(QJsonObject root, const QJsonArray& pupils) {
    root[QStringLiteral("classList")] = pupils;
    return root;
}
// Number and name only: the ふりがな may be left out.
QJsonObject pupil(int number, const QString& name) {
    return QJsonObject{{QStringLiteral("number"), number}, {QStringLiteral("name"), name}};
}

class RefusedGradingFiles : public testing::TestWithParam<BadFile> {};

TEST_P(RefusedGradingFiles, AreRefusedWholeWithWhatIsWrongAndLeftAsTheyWere) {
    QTemporaryDir dir;
    const TGrading grading = sampleGrading(dir.path());
    const QString path = dir.filePath(QStringLiteral("scan.pdf.grading.json"));
    // Made by the program's own writer for the same path, so before spoiling it is a file the
    // reader takes, and the refusal comes from the one change a row makes.
    const QJsonObject valid = QJsonDocument::fromJson(GradingJson(grading, path)).object();
    // An empty object would be refused in each row as well, and the rows would no longer start
    // from a valid grading.
    ASSERT_FALSE(valid.isEmpty());
    const QByteArray bytes = GetParam().spoil(valid);
    writeFile(dir.path(), QStringLiteral("scan.pdf.grading.json"), bytes);

    const TGradingRead read = ReadGradingFile(path);

    EXPECT_FALSE(read.grading.has_value());
    const std::string error = read.error.toStdString();
    // The message must tell which file it is about, beside what is wrong in it.
    EXPECT_TRUE(read.error.contains(path)) << error;
    EXPECT_TRUE(read.error.contains(QString::fromUtf8(GetParam().says))) << error;
    EXPECT_EQ(read.error.contains(QStringLiteral("スキャンを読み直して採点し直してください")),
              GetParam().whatToDo)
        << error;
    // Reading must not rewrite or remove a refused file: it may hold marks that exist nowhere
    // else.
    EXPECT_EQ(bytesOf(path), bytes);
}

// Most rows break one rule and leave the others kept, so the expected words show which check
// answered. Where a row breaks two, the words show which check comes first.
INSTANTIATE_TEST_SUITE_P(
    Files, RefusedGradingFiles,
    testing::Values(
        BadFile{"not_json", [](QJsonObject) { return QByteArray("{ \"format\": "); },
                "JSON として読めません"},
        BadFile{"class_list_number_twice",
                [](QJsonObject r) {
                    // Both numbers lie in the range of 1 to 100. The names differ, so it is the
                    // number alone that may not be repeated.
                    return json(withClassList(
                        r, {pupil(3, QStringLiteral("髙橋")), pupil(3, QStringLiteral("山﨑"))}));
                },
                "「classList」の名簿が使えません（出席番号 3 が 2 回あります。）"},
        BadFile{"class_list_number_out_of_range",
                [](QJsonObject r) {
                    return json(withClassList(r, {pupil(101, QStringLiteral("髙橋"))}));
                },
                "「classList[0].number」の値 101 は 1～100 の範囲にありません"},
        BadFile{"class_list_name_too_long",
                [](QJsonObject r) {
                    // One character over the limit of 30. The sign takes one UTF-16 unit, so the
                    // length of the string is the count that the message gives.
                    return json(withClassList(r, {pupil(1, QString(31, QChar(u'髙')))}));
                },
                "名前が長すぎます（31 文字。30 文字まで）"},
        BadFile{"class_list_unknown_field",
                [](QJsonObject r) {
                    QJsonObject p = pupil(1, QStringLiteral("髙橋"));
                    p[QStringLiteral("birthday")] = QStringLiteral("4/1");
                    return json(withClassList(r, {p}));
                },
                "「classList[0]」の「birthday」はこの形式にない項目です"},
        BadFile{"class_list_empty", [](QJsonObject r) { return json(withClassList(r, {})); },
                "名簿に子どもが一人もいません"},
        BadFile{"an_array", [](QJsonObject) { return QByteArray("[1, 2]"); },
                "JSON のオブジェクト"},
        BadFile{"answer_both_empty_and_unsure",
                [](QJsonObject r) {
                    // Each flag alone is valid; together they contradict each other, since an
                    // answer cannot be surely empty and undecided at once.
                    r = withSheetField(r, QStringLiteral("empty"), true, true);
                    return json(withSheetField(r, QStringLiteral("unsure"), true, true));
                },
                "「sheets[0].answers[1]」は無回答と要確認の両方"},
        BadFile{"unsure_as_text",
                [](QJsonObject r) {
                    return json(
                        withSheetField(r, QStringLiteral("unsure"), QStringLiteral("yes"), true));
                },
                "「sheets[0].answers[1].unsure」"},
        BadFile{"confidence_beyond_one",
                [](QJsonObject r) { return json(withReading(r, "correct", 1.5)); },
                "「sheets[0].answers[1].confidence」の値 1.5 は 0～1 の範囲にありません"},
        BadFile{"confidence_below_zero",
                [](QJsonObject r) { return json(withReading(r, "wrong", -0.25)); },
                "「sheets[0].answers[1].confidence」の値 -0.25 は 0～1"},
        BadFile{"confidence_as_text",
                [](QJsonObject r) {
                    // withReading first puts in a valid confidence, which is then overwritten with
                    // text. Reading and suggestion stay valid, so the type of the confidence is
                    // what gets refused.
                    return json(withSheetField(withReading(r, "correct", 0.5),
                                               QStringLiteral("confidence"), QStringLiteral("high"),
                                               true));
                },
                "「sheets[0].answers[1].confidence」は数（0～1）でなければなりません"},
        BadFile{"unknown_suggestion",
                [](QJsonObject r) { return json(withReading(r, "maybe", 0.5)); },
                "「sheets[0].answers[1].suggestion」の「maybe」は読み取りの提案ではありません"},
        BadFile{"suggestion_without_its_confidence",
                [](QJsonObject r) {
                    // Reading and confidence are both absent here; the message names the reading,
                    // which is therefore looked for first.
                    return json(withSheetField(r, QStringLiteral("suggestion"),
                                               QStringLiteral("correct"), true));
                },
                "「sheets[0].answers[1]」に「reading」がありません（「suggestion」があるとき）"},
        BadFile{"reading_without_suggestion",
                [](QJsonObject r) {
                    // The rule holds the other way round too: a text that was read says nothing
                    // without the suggestion drawn from it.
                    return json(
                        withSheetField(r, QStringLiteral("reading"), QStringLiteral("12"), true));
                },
                "「sheets[0].answers[1]」の「reading」は「suggestion」なしには書けません"},
        BadFile{"reading_as_a_number",
                [](QJsonObject r) {
                    return json(withSheetField(withReading(r, "wrong", 0.5),
                                               QStringLiteral("reading"), 12, true));
                },
                "「sheets[0].answers[1].reading」は文字列"},
        BadFile{"confirmed_without_a_suggestion",
                [](QJsonObject r) {
                    return json(withSheetField(r, QStringLiteral("confirmed"), true, true));
                },
                "「sheets[0].answers[1]」は提案を確定したことになっていますが、確定できる提案"},
        BadFile{"confirmed_unsure_reading",
                [](QJsonObject r) {
                    // The suggestion and its confidence are valid by themselves. An unsure one
                    // proposes no mark, so there is nothing the teacher could have confirmed.
                    return json(withSheetField(withReading(r, "unsure", 0.2),
                                               QStringLiteral("confirmed"), true, true));
                },
                "確定できる提案（correct、end、wrong、empty）がありません"},
        BadFile{
            "confirmed_with_another_mark",
            [](QJsonObject r) {
                // answers[1] is marked ×: a confirmed ○ suggestion cannot be.
                return json(withSheetField(withReading(r, "correct", 0.9),
                                           QStringLiteral("confirmed"), true, true));
            },
            "「sheets[0].answers[1]」は提案を確定したことになっていますが、印が提案の印と違います"},
        BadFile{"confirmed_as_text",
                [](QJsonObject r) {
                    // Here the suggestion agrees with the mark × of this answer, so the
                    // confirmation would hold if it were a boolean.
                    return json(withSheetField(withReading(r, "wrong", 0.9),
                                               QStringLiteral("confirmed"), QStringLiteral("yes"),
                                               true));
                },
                "「sheets[0].answers[1].confirmed」は真偽値"},
        BadFile{"other_format",
                [](QJsonObject r) {
                    r[QStringLiteral("format")] = QStringLiteral("oxtavel-settings");
                    return json(r);
                },
                "Oxtavel の採点ファイルではありません"},
        BadFile{"later_version",
                [](QJsonObject r) {
                    // The version has to be judged before anything else in the file. sheets is
                    // given a type this version does not accept, and the message must still speak
                    // of the newer version. Grading again is not advised, as the file itself may
                    // be in order.
                    r[QStringLiteral("version")] = 2;
                    r[QStringLiteral("sheets")] = QStringLiteral("changed in version 2");
                    return json(r);
                },
                "新しい Oxtavel で書かれています（形式の版 2）", false},
        BadFile{"version_as_text",
                [](QJsonObject r) {
                    r[QStringLiteral("version")] = QStringLiteral("1");
                    return json(r);
                },
                "「version」は整数"},
        BadFile{
            "mark_version_not_yet_written",
            [](QJsonObject r) { return json(withSheetField(r, QStringLiteral("markVersion"), 3)); },
            "「sheets[0].markVersion」の値 3 は 1～2"},
        BadFile{"version_zero",
                [](QJsonObject r) {
                    // The accepted range is 1 to 1, so a number below it is an ordinary range
                    // error, unlike a higher one, which is taken as a newer version.
                    r[QStringLiteral("version")] = 0;
                    return json(r);
                },
                "「version」の値 0 は 1～1"},
        BadFile{"sheets_missing",
                [](QJsonObject r) {
                    r.remove(QStringLiteral("sheets"));
                    return json(r);
                },
                "全体に「sheets」がありません"},
        BadFile{"unknown_field",
                [](QJsonObject r) { return json(withSheetField(r, QStringLiteral("score"), 5)); },
                "「sheets[0]」の「score」はこの形式にない項目です"},
        BadFile{"answer_field_missing",
                [](QJsonObject r) {
                    // Unpacked by hand because it reaches the last answer of the second sheet,
                    // which withSheetField does not. It shows that the indexes in the message are
                    // those of the spoiled place and not always 0 and 1.
                    QJsonArray sheets = r[QStringLiteral("sheets")].toArray();
                    QJsonObject sheet = sheets[1].toObject();
                    QJsonArray answers = sheet[QStringLiteral("answers")].toArray();
                    QJsonObject answer = answers[5].toObject();
                    answer.remove(QStringLiteral("empty"));
                    answers[5] = answer;
                    sheet[QStringLiteral("answers")] = answers;
                    sheets[1] = sheet;
                    r[QStringLiteral("sheets")] = sheets;
                    return json(r);
                },
                "「sheets[1].answers[5]」に「empty」がありません"},
        BadFile{"sheet_number_as_text",
                [](QJsonObject r) {
                    return json(withSheetField(r, QStringLiteral("sheet"), QStringLiteral("1")));
                },
                "「sheets[0].sheet」は整数"},
        BadFile{"sheet_beyond_its_set",
                [](QJsonObject r) { return json(withSheetField(r, QStringLiteral("sheet"), 31)); },
                "「sheets[0].sheet」の値 31 は 1～30"},
        BadFile{
            "set_over_a_hundred_sheets",
            [](QJsonObject r) { return json(withSheetField(r, QStringLiteral("sheets"), 101)); },
            "「sheets[0].sheets」の値 101 は 1～100"},
        BadFile{"page_with_a_fraction",
                [](QJsonObject r) {
                    // JSON knows one kind of number, so a fraction has to be refused explicitly;
                    // cutting 1.5 down to 1 would point to a page nobody named.
                    return json(withSheetField(r, QStringLiteral("pageInFile"), 1.5));
                },
                "「sheets[0].pageInFile」は整数"},
        BadFile{"unknown_unit",
                [](QJsonObject r) {
                    return json(withSheetField(r, QStringLiteral("unit"), QStringLiteral("inch")));
                },
                "「inch」は単位ではありません"},
        BadFile{"not_a_set_code",
                [](QJsonObject r) {
                    // The sample's own code in small letters. It is not brought into capitals on
                    // reading, because the file holds only what the program writes.
                    return json(
                        withSheetField(r, QStringLiteral("code"), QStringLiteral("7k2mqx")));
                },
                "「7k2mqx」はセット番号ではありません"},
        BadFile{"unknown_mark",
                [](QJsonObject r) {
                    return json(
                        withSheetField(r, QStringLiteral("mark"), QStringLiteral("ok"), true));
                },
                "「sheets[0].answers[1].mark」の「ok」は丸付けの印ではありません"},
        BadFile{"bar_too_long",
                [](QJsonObject r) {
                    // One above the limit of 1000. The start has a limit of its own, and the rows
                    // at the end deal with start and length taken together.
                    return json(withSheetField(r, QStringLiteral("length"), 1001, true));
                },
                "「sheets[0].answers[1].length」の値 1001 は 0～1000"},
        BadFile{"bar_starting_before_zero",
                [](QJsonObject r) {
                    return json(withSheetField(r, QStringLiteral("start"), -1, true));
                },
                "「sheets[0].answers[1].start」の値 -1 は 0～1000"},
        BadFile{
            "empty_as_a_number",
            [](QJsonObject r) { return json(withSheetField(r, QStringLiteral("empty"), 0, true)); },
            "「sheets[0].answers[1].empty」は真偽値（true か false）"},
        BadFile{"five_answers",
                [](QJsonObject r) {
                    // The number of answers is fixed at six, so one that is cut off is refused and
                    // not filled up with an unmarked answer.
                    QJsonArray sheets = r[QStringLiteral("sheets")].toArray();
                    QJsonObject sheet = sheets[0].toObject();
                    QJsonArray answers = sheet[QStringLiteral("answers")].toArray();
                    answers.removeLast();
                    sheet[QStringLiteral("answers")] = answers;
                    sheets[0] = sheet;
                    r[QStringLiteral("sheets")] = sheets;
                    return json(r);
                },
                "答えが 6 個なければなりません（5 個あります）"},
        BadFile{"file_not_among_the_scan_files",
                [](QJsonObject r) {
                    // A sheet's file must be one of the scanFiles, as the recorded size and hash
                    // are kept there. Without them a change to the scan could not be noticed.
                    return json(
                        withSheetField(r, QStringLiteral("file"), QStringLiteral("other.pdf")));
                },
                "ファイル「other.pdf」が「scanFiles」にありません"},
        BadFile{"hash_not_hexadecimal",
                [](QJsonObject r) {
                    return json(withFileField(r, QStringLiteral("sha256"), QStringLiteral("xyz")));
                },
                "「scanFiles[0].sha256」は64 桁の 16 進数"},
        BadFile{"scan_file_twice",
                [](QJsonObject r) {
                    QJsonArray files = r[QStringLiteral("scanFiles")].toArray();
                    files.append(files[0]);
                    r[QStringLiteral("scanFiles")] = files;
                    return json(r);
                },
                "「scanFiles[1]」のファイル「scan.pdf」が 2 回あります"},
        BadFile{"sheet_twice",
                [](QJsonObject r) {
                    // The copy becomes sheets[2]. It repeats the page as well as the set and
                    // number, and the message must be the one about the sheet, so that check comes
                    // before the one for shared pages.
                    QJsonArray sheets = r[QStringLiteral("sheets")].toArray();
                    sheets.append(sheets[0]);
                    r[QStringLiteral("sheets")] = sheets;
                    return json(r);
                },
                "セット 7K2MQX のシート 1 が「sheets[0]」と「sheets[2]」の 2 回あります"},
        // A page of the scan is one sheet of paper.
        BadFile{"two_sheets_from_one_page",
                [](QJsonObject r) {
                    // The second sheet takes the first one's page 1 while its number stays 17.
                    // Both still name the same file, and one page cannot hold two sheets.
                    return json(withFieldOfSheet(r, 1, QStringLiteral("pageInFile"), 1));
                },
                "「sheets[0]」と「sheets[1]」が、ファイル「scan.pdf」の同じページ（1 ページ目）から"
                "読まれています"},
        // A set is printed in one go: one sheet count, one unit, one height.
        BadFile{
            "one_set_of_two_sizes",
            [](QJsonObject r) {
                // Sheet 1 is also a valid number in a set of 20, so the sheet passes on its own
                // and fails only when compared with the other one's 30.
                return json(withFieldOfSheet(r, 0, QStringLiteral("sheets"), 20));
            },
            "セット 7K2MQX の枚数（sheets）が「sheets[0]」と「sheets[1]」で違います（20 と 30）"},
        BadFile{
            "one_set_in_two_units",
            [](QJsonObject r) {
                // cm is a unit the program knows, so the sheet's own check passes and the
                // comparison within the set refuses it.
                return json(withFieldOfSheet(r, 1, QStringLiteral("unit"), QStringLiteral("cm")));
            },
            "セット 7K2MQX の単位（unit）が「sheets[0]」と「sheets[1]」で違います（cm-mm と cm）"},
        BadFile{
            "one_set_of_two_heights",
            [](QJsonObject r) {
                return json(withFieldOfSheet(r, 1, QStringLiteral("sheetHeight"), 744));
            },
            "セット 7K2MQX のシートの高さ（sheetHeight）が「sheets[0]」と「sheets[1]」で違います"
            "（732 と 744）"},
        BadFile{"sheet_from_a_file_that_could_not_be_read",
                [](QJsonObject r) {
                    // Size and hash change together into the form of a file that could not be
                    // read. Such an entry is allowed by itself, but no page can have been read
                    // from it, so a sheet naming it is refused.
                    r = withFileField(r, QStringLiteral("size"), -1);
                    return json(withFileField(r, QStringLiteral("sha256"), QString()));
                },
                "「sheets[0].file」のファイル「scan.pdf」は、「scanFiles」で読めなかったファイル"},
        // Paths name files, as this program writes them.
        BadFile{"scan_path_of_the_folder_itself",
                [](QJsonObject r) {
                    r = withFileField(r, QStringLiteral("path"), QStringLiteral("."));
                    // The sheets get an empty file name, which would be refused too. The expected
                    // words speak of scanFiles[0], so the scan files are checked before the
                    // sheets.
                    return json(
                        withFieldOfEverySheet(r, QStringLiteral("file"), QStringLiteral("")));
                },
                "「scanFiles[0].path」の「.」はファイルではなくフォルダーを指しています"},
        BadFile{"scan_path_of_the_folder_above",
                [](QJsonObject r) {
                    r = withFileField(r, QStringLiteral("path"), QStringLiteral(".."));
                    return json(
                        withFieldOfEverySheet(r, QStringLiteral("file"), QStringLiteral("..")));
                },
                "「scanFiles[0].path」の「..」はファイルではなくフォルダーを指しています"},
        BadFile{"scan_path_of_a_folder",
                [](QJsonObject r) {
                    // The slash at the end makes it a folder by its spelling alone; nothing named
                    // scans has to exist for the refusal.
                    r = withFileField(r, QStringLiteral("path"), QStringLiteral("scans/"));
                    return json(
                        withFieldOfEverySheet(r, QStringLiteral("file"), QStringLiteral("scans/")));
                },
                "「scanFiles[0].path」の「scans/」はファイルではなくフォルダーを指しています"},
        BadFile{"sheet_file_empty",
                [](QJsonObject r) {
                    return json(withFieldOfSheet(r, 0, QStringLiteral("file"), QString()));
                },
                "「sheets[0].file」は空であってはなりません"},
        BadFile{"scan_path_not_as_written",
                [](QJsonObject r) {
                    // It leads to the same file as scan.pdf. It is still refused, since the
                    // grading would be written back with the shorter spelling and no longer be the
                    // same text.
                    r = withFileField(r, QStringLiteral("path"), QStringLiteral("./scan.pdf"));
                    return json(r);
                },
                "「scanFiles[0].path」の「./scan.pdf」は Oxtavel が書くパスの形ではありません"
                "（採点ファイルのフォルダーからの相対パスで「scan.pdf」と書きます）"},
        BadFile{"sheet_file_through_a_folder_and_back",
                [](QJsonObject r) {
                    // The second sheet's path also leads back to scan.pdf and would match the list
                    // once tidied. Sheets follow the same rule of spelling as the scan files.
                    return json(withFieldOfSheet(r, 1, QStringLiteral("file"),
                                                 QStringLiteral("x/../scan.pdf")));
                },
                "「sheets[1].file」の「x/../scan.pdf」は Oxtavel が書くパスの形ではありません"},
        // Qt's parser keeps the last of two keys; the file is refused instead.
        BadFile{"key_twice_at_the_top",
                [](QJsonObject r) {
                    // Both keys have the same value, so whichever one the parser kept would do no
                    // harm; the repetition itself is what is refused.
                    return replacedIn(r, "\"format\"",
                                      "\"format\": \"oxtavel-grading\",\n    \"format\"");
                },
                "全体に「format」が 2 回あります"},
        BadFile{"key_twice_in_the_first_answer",
                [](QJsonObject r) {
                    return replacedIn(r, "\"empty\": false", "\"empty\": true, \"empty\": false");
                },
                "「sheets[0].answers[0]」に「empty」が 2 回あります"},
        BadFile{"key_twice_in_the_last_answer",
                [](QJsonObject r) {
                    // The last "start" in the text, so the search for repeated keys has to go
                    // through to the last answer and count its indexes rightly.
                    return replacedIn(r, "\"start\":", "\"start\": 0, \"start\":", true);
                },
                "「sheets[1].answers[5]」に「start」が 2 回あります"},
        BadFile{"key_twice_once_spelled_with_escapes",
                [](QJsonObject r) {
                    return replacedIn(r, "\"sheetHeight\": 732",
                                      "\"sheetHeight\": 732, \"sheet\\u0048eight\": 744");
                },
                "「sheets[0]」に「sheetHeight」が 2 回あります"},
        // The mark's bars end on the largest scale (1000 mm).
        BadFile{"bar_ending_past_the_largest_scale",
                [](QJsonObject r) {
                    // Each value alone is at its limit and passes; the bar would end at 1000 +
                    // 1000 = 2000 mm, so the sum needs a check of its own.
                    r = withSheetField(r, QStringLiteral("start"), 1000, true);
                    return json(withSheetField(r, QStringLiteral("length"), 1000, true));
                },
                "「sheets[0].answers[1]」の棒（始まり 1000 mm、長さ 1000 mm）は、いちばん長い目盛り"
                "（1000 mm）を越えて終わります"},
        BadFile{"bar_ending_a_millimetre_past_the_largest_scale",
                [](QJsonObject r) {
                    // 1 + 1000 = 1001, the smallest overshoot. The sample's own bar of 1000 and 0
                    // ends exactly at 1000 and is accepted.
                    r = withSheetField(r, QStringLiteral("start"), 1, true);
                    return json(withSheetField(r, QStringLiteral("length"), 1000, true));
                },
                "（始まり 1 mm、長さ 1000 mm）は、いちばん長い目盛り（1000 mm）を越えて"}),
    rowName<BadFile>);

// A grading file is read into as much memory as it holds, whatever the limit; a file over the
// limit is refused unread, and one at it is read.
TEST(GradingFileBytes, TakeNoMoreMemoryThanTheFileHolds) {
    QTemporaryDir dir;
    const TGrading grading = sampleGrading(dir.path());
    const QString path = GradingFilePath({grading.scanFiles.front().path});
    ASSERT_TRUE(WriteGradingFile(path, grading).written());
    const QByteArray written = bytesOf(path);
    // Makes sure the slack of 64 bytes allowed below is small beside the file, or the check of the
    // capacity would say little.
    ASSERT_GT(written.size(), 1000);

    const TGradingFileBytes read = ReadGradingFileBytes(path);

    ASSERT_TRUE(read.bytes) << read.error.toStdString();
    EXPECT_EQ(*read.bytes, written);
    // size() alone would not notice a buffer set aside for the whole limit and filled only in
    // part, so the memory held is compared.
    EXPECT_LE(read.bytes->capacity(), written.size() + 64);
}

struct SizeRow {
    std::string name;
    qint64 bytes;
    bool read;
};

class GradingFileSizes : public testing::TestWithParam<SizeRow> {};

TEST_P(GradingFileSizes, OverTheLimitAreRefusedAsTooLarge) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("big.grading.json"));
    {
        // The inner block closes the file before it is read. resize() gives it its length without
        // any contents being written by the test, so even the largest size needs no buffer here.
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_TRUE(file.resize(GetParam().bytes));
    }

    const TGradingFileBytes bytes = ReadGradingFileBytes(path);
    const TGradingRead read = ReadGradingFile(path);

    EXPECT_EQ(bytes.bytes.has_value(), GetParam().read) << bytes.error.toStdString();
    if (bytes.bytes) {
        EXPECT_EQ(bytes.bytes->size(), GetParam().bytes);
    }
    // Neither row is a grading, as the bytes are not JSON. What differs is the reason: a file at
    // the limit is read and then refused for its contents, one byte more and it is refused as too
    // large.
    EXPECT_FALSE(read.grading.has_value());
    EXPECT_TRUE(read.error.contains(path)) << read.error.toStdString();
    EXPECT_EQ(read.error.contains(QStringLiteral("大きすぎます")), !GetParam().read)
        << read.error.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Limits, GradingFileSizes,
                         testing::Values(SizeRow{"AtTheLimit", kMaxGradingFileBytes, true},
                                         SizeRow{"OneByteOver", kMaxGradingFileBytes + 1, false}),
                         rowName<SizeRow>);

// Qt reads a path beginning with ":" as one of its built-in resources. A scan file or a grading
// file so named is a file like any other: read from the folder, and written back as it was.
TEST(GradingFile, APathBeginningWithAColonIsAFileAndWritesBackAsItself) {
    QTemporaryDir dir;
    TGrading grading = sampleGrading(dir.path());
    // The absolute path begins with a slash and is an ordinary path to Qt. The colon comes to the
    // front only in the relative name, as it is written into the file.
    const QString scan = dir.path() + QStringLiteral("/:scan.pdf");
    ASSERT_TRUE(QFile::rename(grading.scanFiles.front().path, scan));
    grading.scanFiles.front().path = scan;
    // The sheets must name the file just as scanFiles does, or the grading would be refused on
    // reading.
    for (TGradedSheet& sheet : grading.sheets) sheet.file = scan;
    const QString path = scan + QStringLiteral(".grading.json");
    ASSERT_TRUE(WriteGradingFile(path, grading).written());
    const QString text = QString::fromUtf8(bytesOf(path));
    EXPECT_TRUE(text.contains(QStringLiteral("\"path\": \":scan.pdf\""))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("\"file\": \":scan.pdf\"")));

    const TGradingRead read = ReadGradingFile(path);
    ASSERT_TRUE(read.grading) << read.error.toStdString();
    EXPECT_EQ(*read.grading, grading);
    // Opens the scan itself under its new name. It was renamed and not rewritten, so the recorded
    // size and hash still fit.
    EXPECT_EQ(CheckScanUnchanged(*read.grading), QString());
    EXPECT_EQ(GradingJson(*read.grading, path), bytesOf(path));

    // Named from its own folder, as a command line may name it.
    const QString before = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(dir.path()));
    const TGradingRead relative = ReadGradingFile(QStringLiteral(":scan.pdf.grading.json"));
    QDir::setCurrent(before);
    ASSERT_TRUE(relative.grading) << relative.error.toStdString();
    // The paths come back absolute although the grading file was named by a relative one, so the
    // result equals the grading written at the start.
    EXPECT_EQ(*relative.grading, grading);
}

}  // namespace
