// Class lists as schools keep them, saved from Excel: UTF-8 with or without a byte order mark,
// or Shift_JIS as Windows writes it (CP932, whose extensions hold 髙 and 﨑); a header or none;
// and every fault refused with its line, nothing read.
#include <gtest/gtest.h>
#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <string>
#include <vector>

#include "model/class_list.h"
#include "named_rows.h"

// A pupil as a failing comparison shows it (a pupil has a name too, but is no table's row).
void PrintTo(const TPupil& pupil, std::ostream* os) {
    *os << pupil.number << " " << pupil.name.toStdString() << " (" << pupil.kana.toStdString()
        << ")";
}

namespace {

using ::PrintTo;  // a failing row prints its name

// Encodes test data in the bytes Windows would write. The checks guard the data itself: if Qt has
// no CP932 converter here, or a character has no code in it, the rows would hold wrong bytes and
// test something else.
QByteArray cp932(const QString& text) {
    QStringEncoder encoder("CP932");
    EXPECT_TRUE(encoder.isValid());
    QByteArray bytes = encoder.encode(text);
    // Can only be asked after encode, which is what sets the error state.
    EXPECT_FALSE(encoder.hasError());
    return bytes;
}

QByteArray utf8(const QString& text) {
    return text.toUtf8();
}

// Puts the three bytes of the UTF-8 byte order mark before the text.
QByteArray withMark(const QString& text) {
    return QByteArray("\xEF\xBB\xBF") + text.toUtf8();
}

// Each pupil tries something different: a plain space inside a name, a full-width space, a quoted
// name with a comma that must not split the field, and a number with no name. Number 4 is missing,
// so gaps in the numbers have to be accepted.
const QString kClass = QStringLiteral(
    "出席番号,名前,ふりがな\r\n"
    "1,髙橋 一郎,たかはし いちろう\r\n"
    "2,山﨑　花子,やまさき はなこ\r\n"
    "3,\"Smith, Anna\",すみす あんな\r\n"
    "5,,\r\n");

// What every readable variant of the class must give. The quotes are gone, the full-width space
// inside the second name is kept, and pupil 5 stays in the list with empty texts; Qt treats a null
// and an empty QString as equal.
const std::vector<TPupil> kPupils{
    {1, QStringLiteral("髙橋 一郎"), QStringLiteral("たかはし いちろう")},
    {2, QStringLiteral("山﨑　花子"), QStringLiteral("やまさき はなこ")},
    {3, QStringLiteral("Smith, Anna"), QStringLiteral("すみす あんな")},
    {5, QString(), QString()}};

struct ListRow {
    std::string name;
    QByteArray bytes;
    // The encoding the reader should report; a file with a byte order mark is expected as plain
    // "UTF-8".
    QString encoding;
};

class ReadingAClassList : public testing::TestWithParam<ListRow> {};

TEST_P(ReadingAClassList, GivesEveryPupilInTheFilesOrder) {
    const TClassListRead read = ParseClassList(GetParam().bytes);
    // Stops the test when there is no list, because the lines below dereference it.
    ASSERT_TRUE(read.list) << read.error.toStdString();
    EXPECT_TRUE(read.error.isEmpty());
    EXPECT_EQ(read.list->pupils, kPupils);
    EXPECT_EQ(read.list->encoding, GetParam().encoding);
}

// Cuts kClass after its first line feed, which removes the header line. It must stay below kClass,
// since globals in one file are initialised in the order they are defined.
const QString kNoHeader = kClass.mid(kClass.indexOf(u'\n') + 1);

// All rows expect the same kPupils. The last one shows what is tolerated: spaces around a field
// are trimmed, full-width １ and ５ count as 1 and 5, rows holding nothing but commas are skipped, a
// fourth column is ignored, and a line with a number alone is a pupil without a name.
INSTANTIATE_TEST_SUITE_P(
    Table, ReadingAClassList,
    testing::Values(
        ListRow{"Utf8", utf8(kClass), "UTF-8"},
        ListRow{"Utf8WithAByteOrderMark", withMark(kClass), "UTF-8"},
        ListRow{"Cp932", cp932(kClass), "CP932"},
        ListRow{"Cp932WithoutAHeader", cp932(kNoHeader), "CP932"},
        ListRow{"Utf8WithoutAHeaderLinesEndingInLf",
                utf8(QString(kNoHeader).replace(QStringLiteral("\r\n"), QStringLiteral("\n"))),
                "UTF-8"},
        // Excel's empty rows and the last line without its end; full-width digits
        // and spaces as an input method types them.
        ListRow{"EmptyRowsAndFullWidthNumbers",
                withMark(QStringLiteral("番号,名前\r\n１,髙橋 一郎 ,たかはし いちろう\r\n"
                                        ",,\r\n2 ,山﨑　花子,やまさき はなこ\r\n\r\n"
                                        "3,\"Smith, Anna\",すみす あんな,男\r\n"
                                        "　５　")),
                "UTF-8"}),
    rowName<ListRow>);

struct RefusedRow {
    std::string name;
    QByteArray bytes;
    int line;
    QString says;  // a part of the message
};

class RefusedClassList : public testing::TestWithParam<RefusedRow> {};

// A fault anywhere must leave no list at all, even when the lines before it were good.
TEST_P(RefusedClassList, SaysWhyWithTheLine) {
    const TClassListRead read = ParseClassList(GetParam().bytes);
    EXPECT_FALSE(read.list);
    if (GetParam().line > 0) {
        EXPECT_TRUE(read.error.startsWith(QStringLiteral("%1 行目: ").arg(GetParam().line)))
            << read.error.toStdString();
    }
    EXPECT_TRUE(read.error.contains(GetParam().says)) << read.error.toStdString();
}

// One character more than the 30 a name may have.
const QString kLong = QString(31, QChar(u'あ'));

INSTANTIATE_TEST_SUITE_P(
    Table, RefusedClassList,
    testing::Values(
        RefusedRow{"ANumberTwice", utf8(QStringLiteral("1,あ\n2,い\n1,う\n")), 3,
                   QStringLiteral("出席番号 1 が 1 行目と同じです")},
        RefusedRow{"NumberZero", utf8(QStringLiteral("番号,名前\n0,あ\n")), 2,
                   QStringLiteral("1 から 100 まで")},
        RefusedRow{"NumberPastAHundred", cp932(QStringLiteral("1,髙\n101,﨑\n")), 2,
                   QStringLiteral("出席番号 101")},
        RefusedRow{"ANumberThatIsNone", utf8(QStringLiteral("1,あ\n二,い\n")), 2,
                   QStringLiteral("出席番号「二」が数ではありません")},
        RefusedRow{"ANameWithoutItsNumber", utf8(QStringLiteral("1,あ\n,い\n")), 2,
                   QStringLiteral("出席番号がありません")},
        RefusedRow{"ANameTooLong", withMark(QStringLiteral("1,あ\n2,") + kLong + u'\n'), 2,
                   QStringLiteral("名前が長すぎます（31 文字。30 文字まで）")},
        RefusedRow{"AControlCharacterInAName", utf8(QStringLiteral("1,あ\x01い\n")), 1,
                   QStringLiteral("名前に使えない文字")},
        // EUC-JP, as an old Unix program saves it: neither UTF-8 nor CP932 on its second line.
        RefusedRow{"AWrongEncoding", QByteArray("1,abc\n2,\xA4\xA2\xA4\xA4\xFE\xFE\n"), 2,
                   QStringLiteral("UTF-8 でも Shift_JIS（CP932）でも読めない")},
        RefusedRow{"TwoEncodings",
                   utf8(QStringLiteral("1,あ\n")) + cp932(QStringLiteral("2,髙橋\n")), 2,
                   QStringLiteral("文字コードが違います")},
        RefusedRow{"AByteOrderMarkOverCp932",
                   withMark(QStringLiteral("1,あ\n")) + cp932(QStringLiteral("2,髙橋\n")), 2,
                   QStringLiteral("UTF-8 として読めない")},
        RefusedRow{"ABinaryFile", QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16), 3,
                   QStringLiteral("文字でないデータ")},
        RefusedRow{"AQuoteLeftOpen", utf8(QStringLiteral("1,あ\n2,\"い\n3,う\n")), 2,
                   QStringLiteral("閉じられていません")},
        RefusedRow{"NoPupil", utf8(QStringLiteral("出席番号,名前\r\n\r\n")), 0,
                   QStringLiteral("一人も")},
        RefusedRow{"Nothing", QByteArray(), 0, QStringLiteral("一人も")}),
    rowName<RefusedRow>);

TEST(ClassListFile, IsReadWholeAndRefusedWithItsName) {
    // Removes the directory and the files in it when the test ends, also when an ASSERT leaves
    // early.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("3年1組.csv"));
    {
        // The inner block closes the file before it is read back; until then written bytes may
        // still sit in QFile's buffer.
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(cp932(kClass));
    }
    const TClassListRead read = ReadClassListFile(path);
    ASSERT_TRUE(read.list) << read.error.toStdString();
    EXPECT_EQ(read.list->pupils, kPupils);

    const QString missing = dir.filePath(QStringLiteral("ない.csv"));
    // A directory exists but cannot be read as a list, so it must be refused in the same way as a
    // path where nothing exists.
    for (const QString& refused : {missing, dir.path()}) {
        const TClassListRead none = ReadClassListFile(refused);
        EXPECT_FALSE(none.list);
        EXPECT_TRUE(none.error.contains(QStringLiteral("名簿"))) << none.error.toStdString();
        EXPECT_TRUE(none.error.contains(QFileInfo(refused).fileName())) << none.error.toStdString();
    }
    // A fault in the file names the file and the line.
    {
        QFile file(path);
        // Truncate empties the file first, so nothing of the earlier, longer class is left after
        // the two new lines.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(utf8(QStringLiteral("1,あ\n1,い\n")));
    }
    const TClassListRead twice = ReadClassListFile(path);
    EXPECT_FALSE(twice.list);
    EXPECT_TRUE(twice.error.contains(QStringLiteral("3年1組.csv"))) << twice.error.toStdString();
    // Looks for the line anywhere in the message, since the file's name is expected there as well.
    EXPECT_TRUE(twice.error.contains(QStringLiteral("2 行目"))) << twice.error.toStdString();
    // Far larger than any class: refused before it is read.
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // One byte over the limit is the smallest size to be refused.
        file.write(QByteArray(kMaxClassListBytes + 1, 'a'));
    }
    const TClassListRead large = ReadClassListFile(path);
    EXPECT_FALSE(large.list);
    // Such content is no valid class list either, so only the wording shows that the size was the
    // reason.
    EXPECT_TRUE(large.error.contains(QStringLiteral("大きすぎます"))) << large.error.toStdString();
}

}  // namespace
