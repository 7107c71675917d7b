// The grading as a table for a spreadsheet: a byte order mark, CR LF, the header, one row per
// sheet with its marks, score and まちがい例, and fields quoted as RFC 4180 says.
#include <gtest/gtest.h>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "grading/grading_csv.h"
#include "grading_support.h"
#include "named_rows.h"

using namespace grading_support;

namespace {

using ::PrintTo;

TEST(GradingCsv, HasAByteOrderMarkTheHeaderAndOneCrLfRowPerSheet) {
    QTemporaryDir dir;
    TGrading grading = handMadeGrading(
        dir.path(), kSetA, 1, {{C, W, E, U, C, W}, {C, C, C, C, C, C}, {E, E, U, U, W, C}}, false);
    grading.sheets[0].empty[5] = true;  // 無回答
    grading.sheets[2].empty[2] = true;  // empty, but not yet marked
    TGrading other = handMadeGrading(dir.path(), kSetB, 1, {{W, W, W, W, W, W}}, true);
    other.sheets[0].mark.sheet = 1;
    grading.sheets.push_back(other.sheets[0]);

    const QByteArray csv = GradingCsv(grading);

    ASSERT_TRUE(csv.startsWith("\xEF\xBB\xBF"));
    const QString text = QString::fromUtf8(csv.mid(3));
    EXPECT_FALSE(text.contains(QRegularExpression(QStringLiteral("[^\r]\n"))));
    const QStringList lines = text.split(QStringLiteral("\r\n"));
    ASSERT_EQ(lines.size(), 6);  // header, four sheets, and the empty text after the last CR LF
    EXPECT_EQ(lines[0],
              QStringLiteral("シート,問1,問2,問3,問4,問5,問6,得点,まちがい例の数,組コード,備考"));
    EXPECT_EQ(lines[1], QStringLiteral("1,○,×,まちがい例,,○,無回答,2,1,7K2MQX,"));
    EXPECT_EQ(lines[2], QStringLiteral("2,○,○,○,○,○,○,6,0,7K2MQX,"));
    EXPECT_EQ(lines[3], QStringLiteral("3,まちがい例,まちがい例,,,×,○,1,2,7K2MQX,"));
    EXPECT_EQ(lines[4], QStringLiteral("1,無回答,無回答,無回答,無回答,無回答,無回答,0,0,3HBZ0P,"));
    EXPECT_EQ(lines[5], QString());

    const QString path = dir.filePath(QStringLiteral("grading.csv"));
    ASSERT_TRUE(WriteGradingCsv(path, grading).written());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), csv);
}

TEST(GradingCsv, OfNoSheetsIsTheHeaderAlone) {
    const QByteArray csv = GradingCsv(TGrading());
    EXPECT_EQ(csv, QByteArray("\xEF\xBB\xBF") +
                       QStringLiteral(
                           "シート,問1,問2,問3,問4,問5,問6,得点,まちがい例の数,組コード,備考\r\n")
                           .toUtf8());
}

// Sheets no scan held are rows of the class too: without them a pupil who handed nothing in
// would vanish from the table.
TEST(GradingCsv, ListsEverySheetOfEachSetWithTheMissingOnesAsUnsubmitted) {
    QTemporaryDir dir;
    // Set A of 5 sheets: 2 and 4 graded; set B of 3 sheets: 3 graded, by hand.
    TGrading grading =
        handMadeGrading(dir.path(), kSetA, 1, {{C, C, C, C, C, C}, {W, W, W, W, W, W}});
    for (TGradedSheet& sheet : grading.sheets) {
        sheet.mark.sheets = 5;
        sheet.mark.sheet *= 2;
    }
    TGrading other = handMadeGrading(dir.path(), kSetB, 1, {{C, W, C, W, C, W}});
    other.sheets[0].mark.sheets = 3;
    other.sheets[0].mark.sheet = 3;
    other.sheets[0].byHand = true;
    grading.sheets.push_back(other.sheets[0]);

    const QStringList lines =
        QString::fromUtf8(GradingCsv(grading).mid(3)).split(QStringLiteral("\r\n"));

    EXPECT_EQ(lines.mid(1),
              (QStringList{
                  QStringLiteral("1,,,,,,,,,7K2MQX,未提出"),
                  QStringLiteral("2,○,○,○,○,○,○,6,0,7K2MQX,"),
                  QStringLiteral("3,,,,,,,,,7K2MQX,未提出"),
                  QStringLiteral("4,×,×,×,×,×,×,0,0,7K2MQX,"),
                  QStringLiteral("5,,,,,,,,,7K2MQX,未提出"),
                  QStringLiteral("1,,,,,,,,,3HBZ0P,未提出"),
                  QStringLiteral("2,,,,,,,,,3HBZ0P,未提出"),
                  QStringLiteral("3,○,×,○,×,○,×,3,0,3HBZ0P,手で割り当て（正答の表示なし）"),
                  QString(),
              }));
}

// With a class list, each row names its pupil after the sheet's number, the missing ones too;
// a name with a comma stays one field.
TEST(GradingCsv, WithAClassListNamesEachSheetsPupil) {
    QTemporaryDir dir;
    TGrading grading =
        handMadeGrading(dir.path(), kSetA, 1, {{C, C, C, C, C, C}, {W, W, W, W, W, W}});
    for (TGradedSheet& sheet : grading.sheets) sheet.mark.sheets = 3;
    grading.sheets[1].mark.sheet = 3;
    grading.pupils = {{12, QStringLiteral("髙橋 一郎"), {}},
                      {3, QStringLiteral("山﨑, 花子"), {}},
                      {7, QString(), {}}};

    const QStringList lines =
        QString::fromUtf8(GradingCsv(grading).mid(3)).split(QStringLiteral("\r\n"));

    EXPECT_EQ(lines, (QStringList{
                         QStringLiteral("シート,出席番号,名前,問1,問2,問3,問4,問5,問6,得点,"
                                        "まちがい例の数,組コード,備考"),
                         QStringLiteral("1,12,髙橋 一郎,○,○,○,○,○,○,6,0,7K2MQX,"),
                         QStringLiteral("2,3,\"山﨑, 花子\",,,,,,,,,7K2MQX,未提出"),
                         QStringLiteral("3,7,,×,×,×,×,×,×,0,0,7K2MQX,"),
                         QString(),
                     }));
}

struct FieldRow {
    std::string name;
    const char* text;
    const char* field;
};

class CsvFieldRows : public testing::TestWithParam<FieldRow> {};

TEST_P(CsvFieldRows, QuoteOnlyWhatNeedsQuoting) {
    EXPECT_EQ(CsvField(QString::fromUtf8(GetParam().text)), QString::fromUtf8(GetParam().field));
}

INSTANTIATE_TEST_SUITE_P(Rfc4180, CsvFieldRows,
                         testing::Values(FieldRow{"plain", "7K2MQX", "7K2MQX"},
                                         FieldRow{"japanese", "まちがい例", "まちがい例"},
                                         FieldRow{"empty", "", ""},
                                         FieldRow{"spaces_stay_bare", " 1 2 ", " 1 2 "},
                                         FieldRow{"comma", "1,5", "\"1,5\""},
                                         FieldRow{"quote_doubled", "a\"b", "\"a\"\"b\""},
                                         FieldRow{"line_feed", "a\nb", "\"a\nb\""},
                                         FieldRow{"carriage_return", "a\rb", "\"a\rb\""},
                                         FieldRow{"only_quotes", "\"\"", "\"\"\"\"\"\""}),
                         rowName<FieldRow>);

}  // namespace
