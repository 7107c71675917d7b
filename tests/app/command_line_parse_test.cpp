// The command line read in-process: which plan each command line gives, and the one message that
// refuses each wrong one. A refusal is exit code 2 and a line that starts "oxtavel: ", says what
// is wrong in Japanese, echoes no control character and no endless text, and names both files
// where an output would replace an input.
#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <cstdio>

#include "app/command_line.h"
#include "model/class_set.h"
#include "model/setting_table.h"
#include "model/settings_file.h"
#include "named_rows.h"
#include "worksheet/settings_io.h"

namespace {

using ::PrintTo;  // a failing row prints its name

// What every test's folder holds: a settings file, a link to it, and a link to the folder.
const QString kSettingsName = QStringLiteral("x.oxtavel");
// Other tables rely on this content: the rows of CommandLineSettings that read x.oxtavel expect a
// step of 10 from it, so a change here has to be made there too.
const QByteArray kSettingsBytes = "step = 10\n";
// A value far longer than any message should repeat (characters).
constexpr int kHugeValueChars = 100 * 1024;
// The longest a refusal may be, however long the arguments (characters).
constexpr int kMaxMessageChars = 600;

// A folder of the test's own as the current folder, with the files above; "{dir}" in a row
// stands for its absolute path.
class CommandLineParse : public testing::Test {
protected:
    // The order matters: the file, the links and most arguments in the tables are relative names,
    // so the current folder is switched before anything is made. link.pdf leads to the settings
    // file and here leads to the folder itself, so here/x.oxtavel and x.oxtavel are one file under
    // two names. A failed ASSERT in the set-up makes gtest skip the test's body.
    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        m_previous = QDir::currentPath();
        ASSERT_TRUE(QDir::setCurrent(m_dir.path()));
        QFile file(kSettingsName);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(kSettingsBytes), kSettingsBytes.size());
        // Closing flushes the bytes; a test that reads the file through its own handle would
        // otherwise find it empty.
        file.close();
        ASSERT_TRUE(QFile::link(kSettingsName, QStringLiteral("link.pdf")));
        ASSERT_TRUE(QFile::link(QStringLiteral("."), QStringLiteral("here")));
    }
    // The current folder belongs to the whole process, so it is put back for the tests that
    // follow, and before m_dir's destructor removes the folder it points to.
    void TearDown() override { QDir::setCurrent(m_previous); }

    // Asked of the system instead of taken from m_dir.path(): the two can differ when the
    // temporary folder is itself reached through a link, and the expected messages hold absolute
    // paths built from the current folder.
    QString folder() const { return QDir::currentPath(); }
    // Taken by value because replace() edits the string in place. A text without {dir} comes back
    // unchanged, so arguments and expected messages can all be passed through here.
    QString withFolder(QString text) const {
        return text.replace(QStringLiteral("{dir}"), folder());
    }

    // Runs the real parser with a stand-alone environment: whether there is a display is the
    // caller's choice, not that of the machine running the tests. Settings files are really read,
    // through ReadSettingsFile.
    TCommandLine parse(const QStringList& args, bool display = false) const {
        TCommandLineEnvironment environment;
        environment.display = display;
        environment.readSettingsFile = [](const QString& path, TSettingsChange* change) {
            // Error and change are handed over together. After a failed read the change is an
            // empty one, and the returned text is what marks the failure; an empty text means
            // success.
            const TSettingsFileRead read = ReadSettingsFile(path);
            *change = read.change;
            return read.error;
        };
        // The parser is given the program's name as argument 0, as main would give it, so the
        // arguments of a row start at 1.
        QStringList arguments{QStringLiteral("oxtavel")};
        for (const QString& arg : args) arguments << withFolder(arg);
        return ParseCommandLine(arguments, environment);
    }

    QTemporaryDir m_dir;
    QString m_previous;
};

// Settings files are not read here: every option --help names, with a value "1".
TCommandLineEnvironment withoutSettingsFiles() {
    TCommandLineEnvironment environment;
    // Answers with an error whatever the path, so "--settings 1" does not look for a file named 1
    // in the folder the tests happen to run in. The change is left untouched.
    environment.readSettingsFile = [](const QString&, TSettingsChange*) {
        return QStringLiteral("設定ファイルはこのテストでは読みません。");
    };
    return environment;
}

// Looks at whole code points and finds the two control ranges, 0x00 to 0x1F and 0x7F to 0x9F. The
// newline is let through because the messages themselves end with one. An escape (0x1B) or a
// carriage return (0x0D) gives true; a no-break space (0xA0) lies just past the second range and
// gives false.
bool holdsControlCharacter(const QString& text) {
    for (const uint c : text.toUcs4())
        if ((c < 0x20 && c != u'\n') || (c >= 0x7F && c < 0xA0)) return true;
    return false;
}

// ---------------------------------------------------------------------------------------------
// Command lines that are refused

struct RefusedRow {
    std::string name;
    QStringList args;
    QString says;      // the first line holds this ("{dir}": the test's folder)
    bool hint = true;  // a second line points to --help
    // Passed on to parse(). It matters for rows whose command line would be refused for want of a
    // display before the fault under test is reached.
    bool display = false;
};

// The parameter comes in through WithParamInterface and not TestWithParam, because
// CommandLineParse already derives from testing::Test and a second Test base would make the class
// ambiguous.
class RefusedCommandLine : public CommandLineParse,
                           public testing::WithParamInterface<RefusedRow> {};

TEST_P(RefusedCommandLine, WithExitTwoAndOneLineThatSaysWhy) {
    const RefusedRow& row = GetParam();
    const TCommandLine line = parse(row.args, row.display);
    // Fatal on purpose: error is dereferenced in the next lines, and an accepted command line has
    // none.
    ASSERT_FALSE(line.ok());
    EXPECT_EQ(line.error->exitCode, 2);
    EXPECT_EQ(line.error->pointToHelp, row.hint);
    const QString text = CommandLineErrorText(*line.error);
    const QStringList lines = text.split(u'\n');
    // The text ends with a newline, so split() gives an empty last part. With the hint that makes
    // three parts (the reason, the pointer to --help, the empty one), without it two. The ASSERT
    // also guards lines.at(1) further down.
    ASSERT_EQ(lines.size(), row.hint ? 3 : 2) << text.toStdString();
    EXPECT_EQ(lines.last(), QString());
    EXPECT_TRUE(lines.front().startsWith(QStringLiteral("oxtavel: "))) << text.toStdString();
    // Only a part of the first line is compared, so a row can name the words that matter and leave
    // the rest of the sentence free to change.
    EXPECT_TRUE(lines.front().contains(withFolder(row.says))) << text.toStdString();
    if (row.hint) {
        EXPECT_TRUE(lines.at(1).contains(QStringLiteral("oxtavel --help")));
    }
    EXPECT_FALSE(holdsControlCharacter(text)) << text.toStdString();
    // Counted over the whole text, hint included. The rows with a value of 102400 characters show
    // that the message does not grow with its argument.
    EXPECT_LE(text.size(), kMaxMessageChars);
}

QString repeated(QChar c, int count) {
    return QString(count, c);
}

// Rows that stop after says take the defaults: a hint is expected and there is no display. The two
// lengths in the rows on cutting come from kHugeValueChars: 100 * 1024 is 102400 characters, and
// the option has its two dashes as well, which makes 102402. When adding a control character as
// \x.., mind that C++ goes on reading hex digits: "\x1b[2J" ends the escape at the bracket, but a
// letter from a to f in that place would be swallowed.
INSTANTIATE_TEST_SUITE_P(
    Usage, RefusedCommandLine,
    testing::Values(
        RefusedRow{"EmptyPdfName",
                   {QStringLiteral("--pdf"), QString()},
                   QStringLiteral("--pdf には書き出す PDF ファイルの名前を指定してください")},
        RefusedRow{"EmptyPdfNameAfterEquals",
                   {QStringLiteral("--pdf=")},
                   QStringLiteral("--pdf には書き出す PDF ファイルの名前を指定してください")},
        RefusedRow{"PdfWithoutAValue",
                   {QStringLiteral("--pdf")},
                   QStringLiteral("--pdf のあとに値がありません。「--pdf <file>」の形で")},
        RefusedRow{"UnknownOption",
                   {QStringLiteral("--colour")},
                   QStringLiteral("「--colour」というオプションはありません")},
        RefusedRow{"UnknownShortOption",
                   {QStringLiteral("-x")},
                   QStringLiteral("「-x」というオプションはありません")},
        RefusedRow{"ValueOfASwitch",
                   {QStringLiteral("--help=yes")},
                   QStringLiteral("--help は値をとりません")},
        RefusedRow{"SecondStrayArgument",
                   {QStringLiteral("grade2.oxtavel"), QStringLiteral("sheet.pdf")},
                   QStringLiteral("「sheet.pdf」は使えない引数です")},
        RefusedRow{"TwoSettingsFiles",
                   {QStringLiteral("--settings"), QStringLiteral("a.oxtavel"),
                    QStringLiteral("b.oxtavel")},
                   QStringLiteral("設定ファイルは一度に一つだけ")},
        RefusedRow{
            "EmptySettingsName",
            {QStringLiteral("--settings="), QStringLiteral("--pdf"), QStringLiteral("s.pdf")},
            QStringLiteral("--settings には設定ファイルの名前を")},
        RefusedRow{"NoSheets",
                   {QStringLiteral("--pdf"), QStringLiteral("set.pdf"), QStringLiteral("--sheets"),
                    QStringLiteral("0")},
                   QStringLiteral("--sheets には 1 から 100 までの整数を指定してください（「0」")},
        RefusedRow{"TooManySheets",
                   {QStringLiteral("--pdf"), QStringLiteral("set.pdf"), QStringLiteral("--sheets"),
                    QStringLiteral("101")},
                   QStringLiteral("1 から 100 まで")},
        RefusedRow{"SheetsNotANumber",
                   {QStringLiteral("--pdf"), QStringLiteral("set.pdf"), QStringLiteral("--sheets"),
                    QStringLiteral("30.5")},
                   QStringLiteral("1 から 100 まで")},
        RefusedRow{"UnknownAnswers",
                   {QStringLiteral("--pdf"), QStringLiteral("set.pdf"), QStringLiteral("--answers"),
                    QStringLiteral("all")},
                   QStringLiteral("none、each、end、only のどれか")},
        RefusedRow{"CodeWithU",
                   {QStringLiteral("--pdf"), QStringLiteral("set.pdf"), QStringLiteral("--code"),
                    QStringLiteral("UUUUUU")},
                   QStringLiteral("I, L, O, U")},
        RefusedRow{"SetWithoutPdf",
                   {QStringLiteral("--sheets"), QStringLiteral("2")},
                   QStringLiteral("「--pdf <file>」と一緒に")},
        // Text from the command line never reaches the terminal as a control: an escape, a
        // carriage return, a NUL (which C's %s would have taken for the end) are written out.
        RefusedRow{"AnEscapeInAnOption",
                   {QStringLiteral("--col\x1b[2Jour")},
                   QStringLiteral("「--col\\x1B[2Jour」")},
        RefusedRow{"ACarriageReturnInAValue",
                   {QStringLiteral("--pdf"), QStringLiteral("set.pdf"), QStringLiteral("--answers"),
                    QStringLiteral("ea\rch")},
                   QStringLiteral("（「ea\\x0Dch」は使えません）")},
        RefusedRow{"ANulInACode",
                   {QStringLiteral("--pdf"), QStringLiteral("set.pdf"), QStringLiteral("--code"),
                    QStringLiteral("7K2") + QChar(0) + QStringLiteral("MQX")},
                   QStringLiteral("--code「7K2\\x00MQX」")},
        RefusedRow{"AStrayArgumentWithAnEscape",
                   {QStringLiteral("a.oxtavel"), QStringLiteral("\x1b]0;title\x07")},
                   QStringLiteral("「\\x1B]0;title\\x07」")},
        RefusedRow{"AHugeValueIsCut",
                   {QStringLiteral("--pdf"), QStringLiteral("set.pdf"), QStringLiteral("--answers"),
                    repeated(u'e', kHugeValueChars)},
                   QStringLiteral("（全 102400 文字）")},
        RefusedRow{"AHugeOptionIsCut",
                   {QStringLiteral("--") + repeated(u'x', kHugeValueChars)},
                   QStringLiteral("（全 102402 文字）")},
        // A --set that cannot be used is named as typed, but escaped.
        RefusedRow{"AnEscapeInASet",
                   {QStringLiteral("--set"), QStringLiteral("bar\x1b[31m")},
                   QStringLiteral("oxtavel: --set bar\\x1B[31m: "),
                   false}),
    rowName<RefusedRow>);

// A PDF written over the settings file read in the same run would replace the teacher's
// settings: refused, naming both, however the same file is named.
INSTANTIATE_TEST_SUITE_P(
    OutputOverInput, RefusedCommandLine,
    testing::Values(RefusedRow{"PdfOverTheSettingsFile",
                               {QStringLiteral("--settings"), QStringLiteral("x.oxtavel"),
                                QStringLiteral("--pdf"), QStringLiteral("x.oxtavel")},
                               QStringLiteral("書き出す先 {dir}/x.oxtavel は、読み込む設定ファイル "
                                              "{dir}/x.oxtavel と同じファイルです"),
                               false},
                    RefusedRow{"PdfOverTheFileNamedAlone",
                               {QStringLiteral("x.oxtavel"), QStringLiteral("--pdf"),
                                QStringLiteral("x.oxtavel")},
                               QStringLiteral("読み込む設定ファイル {dir}/x.oxtavel と同じ"),
                               false},
                    RefusedRow{"AClassSetOverTheSettingsFile",
                               {QStringLiteral("--settings"), QStringLiteral("x.oxtavel"),
                                QStringLiteral("--pdf"), QStringLiteral("x.oxtavel"),
                                QStringLiteral("--sheets"), QStringLiteral("30")},
                               QStringLiteral("読み込む設定ファイル {dir}/x.oxtavel と同じ"),
                               false},
                    RefusedRow{"ThroughDotSlash",
                               {QStringLiteral("--settings"), QStringLiteral("x.oxtavel"),
                                QStringLiteral("--pdf"), QStringLiteral("./x.oxtavel")},
                               QStringLiteral("読み込む設定ファイル {dir}/x.oxtavel と同じ"),
                               false},
                    RefusedRow{"ThroughTheAbsolutePath",
                               {QStringLiteral("x.oxtavel"), QStringLiteral("--pdf"),
                                QStringLiteral("{dir}/x.oxtavel")},
                               QStringLiteral("読み込む設定ファイル {dir}/x.oxtavel と同じ"),
                               false},
                    RefusedRow{"ThroughASymbolicLink",
                               {QStringLiteral("--settings"), QStringLiteral("x.oxtavel"),
                                QStringLiteral("--pdf"), QStringLiteral("link.pdf")},
                               QStringLiteral("書き出す先 {dir}/link.pdf は、読み込む設定ファイル "
                                              "{dir}/x.oxtavel と同じファイルです"),
                               false},
                    RefusedRow{"ThroughALinkedFolder",
                               {QStringLiteral("--settings"), QStringLiteral("here/x.oxtavel"),
                                QStringLiteral("--pdf"), QStringLiteral("x.oxtavel")},
                               QStringLiteral("読み込む設定ファイル {dir}/here/x.oxtavel と同じ"),
                               false},
                    RefusedRow{"AFileNotThereYet",
                               {QStringLiteral("--settings"), QStringLiteral("new.oxtavel"),
                                QStringLiteral("--pdf"), QStringLiteral("sub/../new.oxtavel")},
                               QStringLiteral("読み込む設定ファイル {dir}/new.oxtavel と同じ"),
                               false},
                    // Without a display the sheet goes to worksheet.pdf in the current folder.
                    RefusedRow{"TheDefaultPdfOverTheSettingsFile",
                               {QStringLiteral("worksheet.pdf")},
                               QStringLiteral("書き出す先 {dir}/worksheet.pdf は"),
                               false}),
    rowName<RefusedRow>);

// Settings files and --set: a file or a setting that cannot be used is the one line that says
// what is wrong, with exit 2.
struct SettingsErrorRow {
    std::string name;
    // Null and empty are told apart with isNull(): a null array leaves --settings out, while an
    // array that is empty but not null still gets its file written and read.
    QByteArray file;   // the settings file's content; none: no --settings
    QStringList sets;  // --set arguments
    // Compared with the whole output and not a part of it, so it has to hold the complete
    // sentence, without the newline at the end.
    QString line;      // the error after "oxtavel: "; "%1" stands for the file's path
};

class CommandLineSettingsError : public CommandLineParse,
                                 public testing::WithParamInterface<SettingsErrorRow> {};

// Builds the command line from a row: the settings file first when there is one, then the --set
// arguments in order, then a class set that is correct in itself. That leaves the settings as the
// one thing that can be refused.
TEST_P(CommandLineSettingsError, IsOneLineWithExitTwo) {
    const SettingsErrorRow& row = GetParam();
    const QString path = QDir(folder()).filePath(QStringLiteral("grade.oxtavel"));
    QStringList args;
    if (!row.file.isNull()) {
        // The file lives only inside this block: its destructor closes and flushes it before
        // parse() opens the same path.
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(row.file);
        args << QStringLiteral("--settings") << path;
    }
    for (const QString& set : row.sets) args << QStringLiteral("--set") << set;
    // A complete and valid request, so that the refusal cannot come from a missing --pdf or a
    // number of sheets out of range.
    args << QStringLiteral("--pdf") << QStringLiteral("set.pdf") << QStringLiteral("--sheets")
         << QStringLiteral("2");
    const TCommandLine line = parse(args);
    ASSERT_FALSE(line.ok());
    EXPECT_EQ(line.error->exitCode, 2);
    // arg() is called only when the row has a place for the path, because Qt prints a warning when
    // there is none; the rows about --set name no file. The path was built from folder(), so it is
    // the absolute one the message shows.
    const QString expected =
        QStringLiteral("oxtavel: ") +
        (row.line.contains(QStringLiteral("%1")) ? row.line.arg(path) : row.line) + u'\n';
    // Being exact, this also proves that no second line pointing to --help follows: expected holds
    // a single newline, at its end.
    EXPECT_EQ(CommandLineErrorText(*line.error), expected);
}

// Two rows, the unknown key and the empty file, spell out the thirteen keys in order, so a setting
// that is added, renamed or moved has to be changed in both. In the last row the file and bar=red
// are fine and spread alone is at fault; the message names only that --set.
INSTANTIATE_TEST_SUITE_P(
    Table, CommandLineSettingsError,
    testing::Values(
        SettingsErrorRow{
            "UnknownKeyInTheFile",
            "step = 10\ncolour = red\n",
            {},
            QStringLiteral("設定ファイル「%1」の2行目（colour）: 「colour」という設定は"
                           "ありません。使える設定は margins, lines, figures, "
                           "scale-min, scale-max, board, length-min, length-max, "
                           "step, start, spread, bar, unit です。")},
        SettingsErrorRow{"NumberOutsideItsFieldInTheFile",
                         "scale-max = 1200\n",
                         {},
                         QStringLiteral("設定ファイル「%1」の1行目（scale-max）: 1200 は範囲の外"
                                        "です。scale-max には 0 から 1000 までの整数（mm）を"
                                        "書きます。")},
        SettingsErrorRow{"AnEmptyFile",
                         "",
                         {},
                         QStringLiteral("設定ファイル「%1」: 設定が一つも書かれていません。使える"
                                        "設定は margins, lines, figures, scale-min, scale-max, "
                                        "board, length-min, length-max, step, start, spread, "
                                        "bar, unit です。")},
        SettingsErrorRow{"AnUnknownValueSet",
                         QByteArray(),
                         {QStringLiteral("bar=pink")},
                         QStringLiteral("--set bar=pink: 「pink」は bar の値として使えません。"
                                        "使える値は red, blue, silver, black, grey です。")},
        // The file is fine; the --set after it is not, and nothing of either is used.
        SettingsErrorRow{
            "ASetWithoutAValueAfterAGoodFile",
            "step = 10\n",
            {QStringLiteral("bar=red"), QStringLiteral("spread")},
            QStringLiteral("--set spread: 「名前=値」の形で書きます（例: step=10）。")}),
    rowName<SettingsErrorRow>);

// The file is never made, so opening it fails. The system's reason differs between platforms and
// languages, so only the start of the line is compared, up to the colon before the reason.
TEST_F(CommandLineParse, AMissingSettingsFileIsOneLineWithTheSystemsReason) {
    const QString path = QDir(folder()).filePath(QStringLiteral("gone.oxtavel"));
    const TCommandLine line = parse(
        {QStringLiteral("--settings"), path, QStringLiteral("--pdf"), QStringLiteral("s.pdf")});
    ASSERT_FALSE(line.ok());
    EXPECT_EQ(line.error->exitCode, 2);
    const QString text = CommandLineErrorText(*line.error);
    // One newline, the one at the end: the reason stays on the same line and no pointer to --help
    // follows.
    EXPECT_EQ(text.count(u'\n'), 1) << text.toStdString();
    EXPECT_TRUE(text.startsWith(
        QStringLiteral("oxtavel: 設定ファイル「%1」を読めませんでした: ").arg(path)))
        << text.toStdString();
}

// The test's own folder serves as the wrong argument. Its text is fixed, because the folder is
// recognised before any attempt to open it, so unlike a missing file no system reason is part of
// it and the whole line can be compared.
TEST_F(CommandLineParse, AFolderAsSettingsFileIsOneLine) {
    const TCommandLine line = parse(
        {QStringLiteral("--settings"), folder(), QStringLiteral("--pdf"), QStringLiteral("s.pdf")});
    ASSERT_FALSE(line.ok());
    EXPECT_EQ(line.error->exitCode, 2);
    EXPECT_EQ(CommandLineErrorText(*line.error),
              QStringLiteral("oxtavel: 設定ファイル「%1」はフォルダです。設定ファイルを"
                             "選んでください。\n")
                  .arg(folder()));
}

// ---------------------------------------------------------------------------------------------
// Command lines that are followed

struct PlanRow {
    std::string name;
    QStringList args;
    // Has no default, so each row has to say whether there is a display: the same empty command
    // line opens the window with one and writes worksheet.pdf without.
    bool display;
    TCommandAction action;
    QString pdf;  // the file written; empty: none
    // What a plan's class set holds when nothing asks for one. Rows that leave it out therefore
    // also check that no number, answer placement or code has slipped into a plan that is not
    // about a class set, or that asks for one sheet without a code.
    TClassSetRequest set{1, TAnswerPlacement::None, QString()};
};

class CommandLinePlan : public CommandLineParse, public testing::WithParamInterface<PlanRow> {};

// Compares the whole plan, field by field, so a row fails as well when an option changes something
// it should leave alone.
TEST_P(CommandLinePlan, IsWhatTheCommandLineAsks) {
    const PlanRow& row = GetParam();
    const TCommandLine line = parse(row.args, row.display);
    // The message after << is put together only when the check fails, which is why it may
    // dereference error: a line that is ok has none.
    ASSERT_TRUE(line.ok()) << CommandLineErrorText(*line.error).toStdString();
    EXPECT_EQ(line.plan.action, row.action);
    EXPECT_EQ(line.plan.pdfPath, row.pdf);
    // Checked apart from pdfPath, since outputs() is its own answer to what gets written. When
    // help is asked for beside --pdf sheet.pdf, both have to be empty although a name was given.
    EXPECT_EQ(line.plan.outputs(), row.pdf.isEmpty() ? QStringList() : QStringList{row.pdf});
    EXPECT_EQ(line.plan.classSet.sheets, row.set.sheets);
    EXPECT_EQ(line.plan.classSet.answers, row.set.answers);
    // Compared in its tidied form: typed as 7k2-mqx, it stands in the plan as 7K2MQX, in capitals
    // and without the hyphen. Without --code it stays empty, as the code is only made when the set
    // is written.
    EXPECT_EQ(line.plan.classSet.code, row.set.code);
}

const QString kSet = QStringLiteral("set.pdf");
const QString kSheet = QStringLiteral("sheet.pdf");
const QString kPdfOption = QStringLiteral("--pdf");

// Several rows settle which of two readings wins. Of two --pdf options the last counts; --sheets
// directly after --pdf is a file name and not an option; -vh is -v and -h together, and help goes
// before the version. The row on help and settings names a file that does not exist: had it been
// read, the line would have been refused. The number typed in full width with an ideographic space
// after it still gives 30.
INSTANTIATE_TEST_SUITE_P(
    Table, CommandLinePlan,
    testing::Values(
        PlanRow{"NothingWithADisplayOpensTheWindow", {}, true, TCommandAction::OpenWindow, {}},
        PlanRow{"NothingWithoutADisplayWritesTheDefaultPdf",
                {},
                false,
                TCommandAction::WriteSheetPdf,
                QStringLiteral("worksheet.pdf")},
        PlanRow{"PdfWritesOneSheetEvenWithADisplay",
                {kPdfOption, kSheet},
                true,
                TCommandAction::WriteSheetPdf,
                kSheet},
        PlanRow{"PdfAfterEquals",
                {QStringLiteral("--pdf=sheet.pdf")},
                false,
                TCommandAction::WriteSheetPdf,
                kSheet},
        PlanRow{"TheLastPdfCounts",
                {kPdfOption, QStringLiteral("a.pdf"), kPdfOption, kSheet},
                false,
                TCommandAction::WriteSheetPdf,
                kSheet},
        PlanRow{"AValueThatLooksLikeAnOption",
                {kPdfOption, QStringLiteral("--sheets")},
                false,
                TCommandAction::WriteSheetPdf,
                QStringLiteral("--sheets")},
        PlanRow{"AClassSetFromItsCode",
                {kPdfOption, kSet, QStringLiteral("--sheets"), QStringLiteral("2"),
                 QStringLiteral("--answers"), QStringLiteral("each"), QStringLiteral("--code"),
                 QStringLiteral("7k2-mqx")},
                false,
                TCommandAction::WriteClassSetPdf,
                kSet,
                {2, TAnswerPlacement::Each, QStringLiteral("7K2MQX")}},
        PlanRow{"AClassSetWithoutACodeGetsOneWhenWritten",
                {kPdfOption, kSet, QStringLiteral("--sheets"), QStringLiteral("1")},
                false,
                TCommandAction::WriteClassSetPdf,
                kSet},
        PlanRow{"AnswersAloneAskForAClassSetOfOneSheet",
                {kPdfOption, kSet, QStringLiteral("--answers"), QStringLiteral("only")},
                false,
                TCommandAction::WriteClassSetPdf,
                kSet,
                {1, TAnswerPlacement::Only, QString()}},
        // One rule for what a teacher types, as for --set: any case, full-width characters.
        PlanRow{"AnswersInCapitals",
                {kPdfOption, kSet, QStringLiteral("--answers"), QStringLiteral("Each")},
                false,
                TCommandAction::WriteClassSetPdf,
                kSet,
                {1, TAnswerPlacement::Each, QString()}},
        PlanRow{"AnswersInFullWidth",
                {kPdfOption, kSet, QStringLiteral("--answers"), QStringLiteral("ｅａｃｈ")},
                false,
                TCommandAction::WriteClassSetPdf,
                kSet,
                {1, TAnswerPlacement::Each, QString()}},
        PlanRow{"SheetsInFullWidth",
                {kPdfOption, kSet, QStringLiteral("--sheets"), QStringLiteral("５")},
                false,
                TCommandAction::WriteClassSetPdf,
                kSet,
                {5, TAnswerPlacement::None, QString()}},
        PlanRow{"SheetsInFullWidthWithAnIdeographicSpace",
                {kPdfOption, kSet, QStringLiteral("--sheets"), QStringLiteral("３０　")},
                false,
                TCommandAction::WriteClassSetPdf,
                kSet,
                {30, TAnswerPlacement::None, QString()}},
        PlanRow{"AnotherNameOfTheSettingsFileIsNoClash",
                {QStringLiteral("--settings"), QStringLiteral("x.oxtavel"), kPdfOption,
                 QStringLiteral("x.pdf")},
                false,
                TCommandAction::WriteSheetPdf,
                QStringLiteral("x.pdf")},
        // Help and the version are printed and nothing is written, with or without a display.
        PlanRow{"Help", {QStringLiteral("--help")}, false, TCommandAction::PrintHelp, {}},
        PlanRow{"HelpShort", {QStringLiteral("-h")}, false, TCommandAction::PrintHelp, {}},
        PlanRow{"HelpQuestionMark", {QStringLiteral("-?")}, false, TCommandAction::PrintHelp, {}},
        PlanRow{"HelpAll", {QStringLiteral("--help-all")}, false, TCommandAction::PrintHelp, {}},
        PlanRow{"HelpAllWithADisplay",
                {QStringLiteral("--help-all")},
                true,
                TCommandAction::PrintHelp,
                {}},
        PlanRow{"HelpAndVersionTogether",
                {QStringLiteral("-vh")},
                false,
                TCommandAction::PrintHelp,
                {}},
        PlanRow{"HelpWithAPdfWritesNothing",
                {kPdfOption, kSheet, QStringLiteral("--help")},
                false,
                TCommandAction::PrintHelp,
                {}},
        PlanRow{"HelpReadsNoSettingsFile",
                {QStringLiteral("--help"), QStringLiteral("--settings"),
                 QStringLiteral("no-such.oxtavel")},
                false,
                TCommandAction::PrintHelp,
                {}},
        PlanRow{"Version", {QStringLiteral("--version")}, false, TCommandAction::PrintVersion, {}},
        PlanRow{"VersionShort", {QStringLiteral("-v")}, true, TCommandAction::PrintVersion, {}}),
    rowName<PlanRow>);

// The settings a plan applies: the file's, then each --set's in order, the same as one file with
// the final values.
struct SettingsRow {
    std::string name;
    QStringList args;
    // Written as a file so that a row can list the final values without building a change by hand;
    // the test parses it with the same parser the settings files go through.
    QByteArray sameAs;  // a settings file with the same settings
};

class CommandLineSettings : public CommandLineParse,
                            public testing::WithParamInterface<SettingsRow> {};

// Runs the row's arguments together with a plain --pdf, so that there is something to write, and
// compares the settings of the plan with those parsed from sameAs.
TEST_P(CommandLineSettings, AreTheFilesThenTheSetsInOrder) {
    const SettingsRow& row = GetParam();
    const TCommandLine line = parse(row.args + QStringList{kPdfOption, kSheet});
    ASSERT_TRUE(line.ok()) << CommandLineErrorText(*line.error).toStdString();
    const TSettingsParse expected = ParseSettingsFile(row.sameAs);
    // Catches a mistake in the row itself: a sameAs that does not parse would otherwise be
    // compared as an empty change.
    ASSERT_TRUE(expected.ok());
    // Without this, a plan that had lost its settings would pass against an expectation that had
    // come out empty too.
    EXPECT_FALSE(line.plan.settings.isEmpty());
    EXPECT_TRUE(line.plan.settings == expected.change);
}

// In the row with three --set options, bar=red gives way to the later bar=blue, margins=no is kept
// although it stands before --settings, and step comes from x.oxtavel. The result is step 10, bar
// blue, margins no. In the last row the file says 10 and --set says 5, and 5 is what remains.
INSTANTIATE_TEST_SUITE_P(
    Table, CommandLineSettings,
    testing::Values(
        SettingsRow{
            "TheFileWithTheOption", {QStringLiteral("--settings"), kSettingsName}, "step = 10\n"},
        SettingsRow{"TheFileNamedAlone", {kSettingsName}, "step = 10\n"},
        SettingsRow{"SetsAlone",
                    {QStringLiteral("--set"), QStringLiteral("bar=red"), QStringLiteral("--set"),
                     QStringLiteral("unit=cm")},
                    "bar = red\nunit = cm\n"},
        SettingsRow{"SetsAfterTheFileTheLastCounting",
                    {QStringLiteral("--set"), QStringLiteral("bar=red"), QStringLiteral("--set"),
                     QStringLiteral("margins=no"), QStringLiteral("--settings"), kSettingsName,
                     QStringLiteral("--set"), QStringLiteral("bar=blue")},
                    "step = 10\nbar = blue\nmargins = no\n"},
        SettingsRow{"ASetOverTheFile",
                    {kSettingsName, QStringLiteral("--set"), QStringLiteral("step=5")},
                    "step = 5\n"}),
    rowName<SettingsRow>);

// A settings file given alone, as a file manager opens it, is the same as --settings FILE.
TEST_F(CommandLineParse, ASettingsFileAsTheArgumentIsTheSameAsSettings) {
    // The folder is a macro set by the build and joined to the name while compiling, so the path
    // holds wherever the tests run, even though the fixture has changed the current folder.
    const QString example =
        QStringLiteral(OXTAVEL_EXAMPLES_DIR "/grade2-whole-centimetres.oxtavel");
    const QStringList pdf{kPdfOption, kSet, QStringLiteral("--answers"), QStringLiteral("only")};
    const TCommandLine asArgument = parse(QStringList{example} + pdf);
    const TCommandLine asOption = parse(QStringList{QStringLiteral("--settings"), example} + pdf);
    // The same command line without the file, for comparison. If both ways of naming the file
    // ignored it, asArgument and asOption would still be equal; the difference from this one shows
    // that the file's settings did arrive.
    const TCommandLine without = parse(pdf);
    ASSERT_TRUE(asArgument.ok() && asOption.ok() && without.ok());
    // The path is kept as it was typed, and inputs() names it too; that list is where a file to be
    // read is looked up.
    EXPECT_EQ(asArgument.plan.settingsFile, example);
    EXPECT_EQ(asArgument.plan.inputs(), QStringList{example});
    EXPECT_TRUE(asArgument.plan.settings == asOption.plan.settings);
    EXPECT_FALSE(asArgument.plan.settings == without.plan.settings);
    // Ties the example to a known value: its step has to be the one that "step=10" gives.
    EXPECT_EQ(asArgument.plan.settings.step,
              ParseSettingAssignment(QStringLiteral("step=10")).change.step);
}

// ---------------------------------------------------------------------------------------------
// What the program prints

// Every option --help names is one the command line takes, and the other way round.
TEST(CommandLineHelp, NamesEveryOptionTheCommandLineTakes) {
    const QString help = HelpText();
    const QRegularExpression optionLine(QStringLiteral("^  (-(\\S), )?--([a-z-]+)( <[^>]+>)?  "),
                                        QRegularExpression::MultilineOption);
    QStringList names;
    // Each option found in the help is tried on the parser, long form first, with its short form
    // behind it where there is one. Options are taken one at a time, so a clash between two of
    // them cannot hide an unknown one.
    for (auto match = optionLine.globalMatch(help); match.hasNext();) {
        const QRegularExpressionMatch m = match.next();
        names << m.captured(3);
        // A switch alone, an option with a value after it: never "no such option".
        QStringList args{QStringLiteral("oxtavel"), QStringLiteral("--") + m.captured(3)};
        // The value 1 need not suit the option; it only has to be there, so that the option is not
        // refused for a missing value.
        if (!m.captured(4).isEmpty()) args << QStringLiteral("1");
        if (!m.captured(2).isEmpty()) args << QStringLiteral("-") + m.captured(2);
        const TCommandLine line = ParseCommandLine(args, withoutSettingsFiles());
        // A refusal is allowed as long as it is for another reason. "--sheets 1" alone, for
        // example, is refused because --pdf is missing, which still shows that the option is
        // known.
        if (!line.ok()) {
            EXPECT_FALSE(
                line.error->message.contains(QStringLiteral("というオプションはありません")))
                << line.error->message.toStdString();
        }
    }
    // The comparison covers order as well, so a new option has to be added here at the place where
    // the help prints it. It also guards the pattern above: if that stopped matching, names would
    // be empty and the loop would have checked nothing.
    EXPECT_EQ(
        names,
        (QStringList{QStringLiteral("help"), QStringLiteral("help-all"), QStringLiteral("version"),
                     QStringLiteral("pdf"), QStringLiteral("sheets"), QStringLiteral("answers"),
                     QStringLiteral("code"), QStringLiteral("scan-marks"), QStringLiteral("roster"),
                     QStringLiteral("settings"), QStringLiteral("set"), QStringLiteral("scan"),
                     QStringLiteral("crops"), QStringLiteral("readings"), QStringLiteral("grade"),
                     QStringLiteral("grading"), QStringLiteral("report"), QStringLiteral("csv"),
                     QStringLiteral("returns")}));
    // The list of names leaves the placeholders out, so the wording of the values is checked here,
    // for the options that take one and are listed.
    for (const char* syntax :
         {"--pdf <file>", "--settings <file>", "--set <key=value>", "--sheets <n>",
          "--answers <keys>", "--code <code>", "--scan-marks <yes|no>", "--scan <file>",
          "--crops <dir>", "--readings <file>", "--roster <file>"})
        EXPECT_TRUE(help.contains(QLatin1String(syntax))) << syntax;
}

// --set's line names every key of the settings table, so a setting added there is offered here
// and a key taken there is no longer offered.
TEST(CommandLineHelp, SetNamesEveryKeyOfTheSettingsTable) {
    // The help's wrapping may break a line between keys: read it as one text.
    const QString help = HelpText().simplified();
    // The text tested runs from the option's own heading to the first のどれか after it. A key that is
    // mentioned only elsewhere in the help does not count.
    const qsizetype from = help.indexOf(QStringLiteral("--set <key=value>"));
    ASSERT_GE(from, 0);
    const QString setLine = help.mid(from, help.indexOf(QStringLiteral("のどれか"), from) - from);
    // An empty table would let the loop pass without a single check.
    ASSERT_FALSE(SettingTable().empty());
    // A key counts only with a comma or a space after it, so a longer word that merely begins with
    // the key is not enough. The space is for the last key, which has no comma.
    for (const TSettingRow& setting : SettingTable())
        EXPECT_TRUE(setLine.contains(setting.key.toString() + QLatin1Char(',')) ||
                    setLine.contains(setting.key.toString() + QLatin1Char(' ')))
            << setting.key.toString().toStdString() << " not offered in: " << setLine.toStdString();
    // {keys} is the place the table's keys are put into; seeing it in the output would mean that
    // they were not filled in.
    EXPECT_FALSE(help.contains(QStringLiteral("{keys}")));
}

// Display columns of a line: two for a kanji or kana.
int columns(const QString& line) {
    // Counts code points, so a character outside the basic plane is one and not two. Everything
    // from U+1100 up is taken as two columns: "セット 3" gives 3 × 2 + 1 + 1 = 8. Some narrower signs
    // above that limit, such as … (U+2026), count as two as well, so a line may measure wider than
    // it is shown, and the limit of 80 errs on the strict side.
    int n = 0;
    for (const uint c : line.toUcs4()) n += c >= 0x1100 ? 2 : 1;
    return n;
}

// Checks the frame of the help (first line, both headings, last newline), then each line for its
// width.
TEST(CommandLineHelp, IsJapaneseAndFitsATerminal) {
    const QString help = HelpText();
    EXPECT_TRUE(help.startsWith(QStringLiteral("使い方: oxtavel [オプション] [file]\n")));
    EXPECT_TRUE(help.contains(QStringLiteral("\nオプション:\n")));
    EXPECT_TRUE(help.contains(QStringLiteral("\n引数:\n")));
    EXPECT_TRUE(help.endsWith(u'\n'));
    // Headings and words of an English help; one of them turning up means that a piece was left
    // untranslated.
    for (const char* english : {"Usage", "Options", "Displays", "Write", "With --pdf"})
        EXPECT_FALSE(help.contains(QLatin1String(english))) << english;
    for (const QString& line : help.split(u'\n')) {
        EXPECT_LE(columns(line), 80) << line.toStdString();
        // A wrapped line never looks like an option of its own.
        if (!line.startsWith(QStringLiteral("  -"))) {
            // An option of its own starts with exactly two spaces and a dash. Any other line that
            // begins with a dash after its indent could be taken for one, so a description must
            // not be wrapped just before a word such as --pdf.
            EXPECT_FALSE(line.trimmed().startsWith(u'-')) << line.toStdString();
        }
    }
}

// The texts are compared whole, newline included, because they are printed as they stand. The
// answer placement appears as the word typed on the command line, each, and not as a translation.
// The version comes from a macro set by the build, so this test needs no change for a new release.
TEST(CommandLineMessages, SayWhatWasWrittenWhereInJapanese) {
    EXPECT_EQ(SheetWrittenText(QStringLiteral("/tmp/sheet.pdf")),
              QStringLiteral("プリント 1 枚を /tmp/sheet.pdf に書き出しました\n"));
    EXPECT_EQ(
        ClassSetWrittenText({30, TAnswerPlacement::Each, QStringLiteral("7K2MQX")},
                            QStringLiteral("/tmp/set.pdf")),
        QStringLiteral("セット 7K2MQX: 30 枚（解答: each）を /tmp/set.pdf に書き出しました\n"));
    EXPECT_EQ(
        CannotWriteText(QStringLiteral("/dev/full"), QStringLiteral("No space left on device")),
        QStringLiteral("oxtavel: /dev/full に書き出せませんでした: No space left on device\n"));
    EXPECT_EQ(VersionText(), QStringLiteral("Oxtavel %1\n").arg(QStringLiteral(PROJECT_VERSION)));
}

TEST(CommandLineMessages, ShowAPathWholeButNoControlInIt) {
    // 200 characters are added so that a cut in the middle of the path would show. Unlike an
    // option's value, which is shortened, a path stands whole, since the teacher has to find the
    // file by it.
    const QString folder = QStringLiteral("/tmp/") + QString(200, u'd');
    // The escape is a legal character in a file name, so it can reach the message in a quite
    // ordinary way. It has to come out as the four characters \x1B.
    const QString written = SheetWrittenText(folder + QStringLiteral("/a\x1b[2Jb.pdf"));
    EXPECT_TRUE(written.contains(folder + QStringLiteral("/a\\x1B[2Jb.pdf に")))
        << written.toStdString();
    EXPECT_FALSE(holdsControlCharacter(written));
    // The display's name comes from outside the program as well, so a carriage return and an
    // escape in it are written out in the same way. The message then goes on to name the way that
    // works without a display, --pdf.
    const QString display = DisplayFailureText(QStringLiteral(":0\r\x1b[2J"));
    EXPECT_TRUE(display.startsWith(
        QStringLiteral("oxtavel: ディスプレイ「:0\\x0D\\x1B[2J」を開けませんでした。")))
        << display.toStdString();
    EXPECT_TRUE(display.contains(QStringLiteral("oxtavel --pdf <file>")));
    EXPECT_FALSE(holdsControlCharacter(display));
}

// A message goes out as its UTF-8 bytes, all of them: a NUL does not end it.
TEST(CommandLineMessages, AreWrittenWhole) {
    // tmpfile() gives a stream for writing and reading that is deleted when it is closed, so
    // nothing is left behind.
    std::FILE* file = std::tmpfile();
    ASSERT_NE(file, nullptr);
    // In UTF-8 this is 9 bytes, the NUL, 9 more bytes and the newline, 20 in all. A function that
    // treats the text as a C string would stop after the first 9.
    const QString text = QStringLiteral("セット") + QChar(0) + QStringLiteral("の後も\n");
    WriteText(file, text);
    // Besides going back to the start, this is the step C asks for between writing and reading on
    // one stream; without it the read would be undefined.
    std::rewind(file);
    // Much longer than the 20 bytes expected, so that anything written too much is read as well
    // and makes the comparison fail. The array is then cut to the number of bytes really read.
    QByteArray read(256, '\0');
    read.resize(qsizetype(std::fread(read.data(), 1, std::size_t(read.size()), file)));
    std::fclose(file);
    EXPECT_EQ(read, text.toUtf8());
}

// A class list makes a set of one sheet a pupil, by name; for a grading it is read to name the
// results. It is read, and refused, before anything is made.
TEST_F(CommandLineParse, RosterPrintsASheetForEachPupilOrNamesAGradingsResults) {
    {
        // The inner block closes the file before it is parsed. The list has a heading line, line
        // ends of CR and LF, and numbers with a gap (1, 2, 5), so that counting the pupils and
        // reading the highest number give different results.
        QFile file(QStringLiteral("class.csv"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QStringLiteral("出席番号,名前\r\n1,髙橋 一郎\r\n2,山﨑 花子\r\n5,佐藤 翔\r\n")
                       .toUtf8());
    }
    const QString list = QStringLiteral("class.csv");
    const TCommandLine set = parse(
        {QStringLiteral("--pdf"), QStringLiteral("set.pdf"), QStringLiteral("--roster"), list});
    ASSERT_TRUE(set.ok()) << CommandLineErrorText(*set.error).toStdString();
    EXPECT_EQ(set.plan.action, TCommandAction::WriteClassSetPdf);
    // No --sheets was given, so the 3 comes from the list: three pupils, although the last one has
    // number 5.
    EXPECT_EQ(set.plan.classSet.sheets, 3);
    ASSERT_EQ(set.plan.classSet.pupils.size(), 3u);
    // Pupils keep the order of the file, so the third place holds number 5. The ASSERT on the size
    // just before makes the index valid.
    EXPECT_EQ(set.plan.classSet.pupils[2], (TPupil{5, QStringLiteral("佐藤 翔"), {}}));
    EXPECT_TRUE(set.plan.inputs().contains(list));

    // Giving --sheets beside the list is allowed when both say the same; the row with 4 sheets
    // further down is its counterpart.
    const TCommandLine same = parse({QStringLiteral("--pdf=set.pdf"), QStringLiteral("--sheets=3"),
                                     QStringLiteral("--roster=class.csv")});
    EXPECT_TRUE(same.ok());

    // The display is there because grading opens a window and would be refused without one.
    const TCommandLine grade = parse(
        {QStringLiteral("--grade"), QStringLiteral("a.pdf"), QStringLiteral("--roster"), list},
        true);
    ASSERT_TRUE(grade.ok()) << CommandLineErrorText(*grade.error).toStdString();
    EXPECT_EQ(grade.plan.action, TCommandAction::GradeWindow);
    EXPECT_EQ(grade.plan.rosterFile, list);
    EXPECT_EQ(grade.plan.scanFiles, QStringList{QStringLiteral("a.pdf")});
    // Fatal because the next line reads through it.
    ASSERT_TRUE(grade.plan.roster);
    EXPECT_EQ(grade.plan.roster->pupils.size(), 3u);

    // Each row has one fault: a number of sheets that differs from the list, a list with nothing
    // to use it, a list beside --scan, a PDF that would replace the list, a list that does not
    // exist, and a folder in its place (here is the link to the test's folder).
    const struct {
        QStringList args;
        QString says;
    } refused[] = {
        {{QStringLiteral("--pdf=set.pdf"), QStringLiteral("--sheets=4"),
          QStringLiteral("--roster=class.csv")},
         QStringLiteral("--sheets 4 と名簿の人数（3 人）が違います")},
        {{QStringLiteral("--roster=class.csv")},
         QStringLiteral("--roster は「--pdf <file>」か「--grade <file>」と一緒に使います")},
        {{QStringLiteral("--scan=a.pdf"), QStringLiteral("--roster=class.csv")},
         QStringLiteral("--roster は「--pdf <file>」か「--grade <file>」と一緒に使います")},
        {{QStringLiteral("--pdf=class.csv"), QStringLiteral("--roster=class.csv")},
         QStringLiteral("読み込む名簿")},
        {{QStringLiteral("--pdf=set.pdf"), QStringLiteral("--roster=none.csv")},
         QStringLiteral("名簿 %1 を読み込めません")
             .arg(QDir(folder()).filePath(QStringLiteral("none.csv")))},
        {{QStringLiteral("--pdf=set.pdf"), QStringLiteral("--roster=here")},
         QStringLiteral("フォルダです")},
    };
    for (const auto& row : refused) {
        // Run with a display, so that no row can be refused merely for the lack of one.
        const TCommandLine line = parse(row.args, true);
        // Ends the test at the first row that is accepted, since error could not be read; the
        // arguments are printed because these rows have no names.
        ASSERT_FALSE(line.ok()) << row.args.join(u' ').toStdString();
        EXPECT_EQ(line.error->exitCode, kExitUsage);
        // Looks at the bare message, without the "oxtavel: " in front that CommandLineErrorText
        // puts there.
        EXPECT_TRUE(line.error->message.contains(row.says))
            << line.error->message.toStdString() << " / " << row.says.toStdString();
    }
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Reading scans, and the scan marks of a class set

INSTANTIATE_TEST_SUITE_P(
    Scan, RefusedCommandLine,
    testing::Values(
        RefusedRow{"ScanWithPdf",
                   {QStringLiteral("--scan"), QStringLiteral("scan.pdf"), kPdfOption, kSheet},
                   QStringLiteral("--scan は --pdf、--settings、--set と一緒には使えません")},
        RefusedRow{"ScanWithSettings",
                   {QStringLiteral("--scan"), QStringLiteral("scan.pdf"),
                    QStringLiteral("--settings"), kSettingsName},
                   QStringLiteral("--scan は --pdf、--settings、--set と一緒には使えません")},
        RefusedRow{
            "ScanWithSet",
            {QStringLiteral("--scan=scan.pdf"), QStringLiteral("--set"), QStringLiteral("step=10")},
            QStringLiteral("--scan は --pdf、--settings、--set と一緒には使えません")},
        RefusedRow{"ScanWithoutAFile",
                   {QStringLiteral("--scan")},
                   QStringLiteral("--scan のあとに値がありません")},
        RefusedRow{"ScanOfAnEmptyName",
                   {QStringLiteral("--scan="), QStringLiteral("b.pdf")},
                   QStringLiteral("--scan には読み込むファイルの名前を指定してください")},
        RefusedRow{"CropsWithoutScan",
                   {QStringLiteral("--crops"), QStringLiteral("out")},
                   QStringLiteral("--crops は「--scan <file>」と一緒に使います")},
        RefusedRow{"CropsOfAnEmptyName",
                   {QStringLiteral("--scan"), QStringLiteral("a.pdf"), QStringLiteral("--crops=")},
                   QStringLiteral("--crops には切り抜いた画像を書き出すフォルダの名前")},
        RefusedRow{"ReadingsWithoutScan",
                   {QStringLiteral("--readings"), QStringLiteral("r.csv")},
                   QStringLiteral("--readings は「--scan <file>」と一緒に使います")},
        RefusedRow{
            "ReadingsOfAnEmptyName",
            {QStringLiteral("--scan"), QStringLiteral("a.pdf"), QStringLiteral("--readings=")},
            QStringLiteral("--readings には読み取った答えを書き出す CSV ファイルの名前")},
        // The readings never replace a scan they are read from.
        RefusedRow{"ReadingsOverTheScan",
                   {QStringLiteral("--scan"), QStringLiteral("a.png"), QStringLiteral("b.png"),
                    QStringLiteral("--readings"), QStringLiteral("./b.png")},
                   QStringLiteral("読み込むスキャン {dir}/b.png と同じファイルです"),
                   false},
        RefusedRow{"ScanMarksWithoutPdf",
                   {QStringLiteral("--scan-marks"), QStringLiteral("no")},
                   QStringLiteral("--scan-marks は「--pdf <file>」と一緒に使います")},
        RefusedRow{"ScanMarksNeitherYesNorNo",
                   {kPdfOption, kSet, QStringLiteral("--scan-marks"), QStringLiteral("maybe")},
                   QStringLiteral("--scan-marks には yes か no を指定してください（「maybe」")}),
    rowName<RefusedRow>);

struct ScanPlanRow {
    std::string name;
    QStringList args;
    QStringList files;
    // The folder for the cut-outs; empty when --crops is not given.
    QString crops;
    // Has a default so that rows without --readings can leave it out.
    QString readings = {};
};

class ScanPlan : public CommandLineParse, public testing::WithParamInterface<ScanPlanRow> {};

// Every file after --scan is read, in order, with or without a display; nothing is written but
// the cut-outs and the readings.
TEST_P(ScanPlan, ReadsEveryFileNamedInOrder) {
    const ScanPlanRow& row = GetParam();
    // Reading a scan needs no window, so the plan has to be the same with a display and without
    // one.
    for (const bool display : {false, true}) {
        const TCommandLine line = parse(row.args, display);
        ASSERT_TRUE(line.ok()) << CommandLineErrorText(*line.error).toStdString();
        EXPECT_EQ(line.plan.action, TCommandAction::ReadScan);
        EXPECT_EQ(line.plan.scanFiles, row.files);
        EXPECT_EQ(line.plan.cropsDir, row.crops);
        EXPECT_EQ(line.plan.readingsCsv, row.readings);
        // The scan files are the only inputs; neither the folder for the cut-outs nor the CSV file
        // counts as one.
        EXPECT_EQ(line.plan.inputs(), row.files);
        // Only the CSV file is listed as an output. The folder of --crops is not, even in the rows
        // that name one; it stands in cropsDir alone.
        EXPECT_EQ(line.plan.outputs(),
                  row.readings.isEmpty() ? QStringList() : QStringList{row.readings});
    }
}

// The file names after --scan go on past another option: with --crops out in between, b.pdf is
// still the second scan, while out belongs to --crops. After a bare -- nothing is an option any
// more, so --crops is taken as the name of a file and the folder stays empty.
INSTANTIATE_TEST_SUITE_P(
    Table, ScanPlan,
    testing::Values(
        ScanPlanRow{"OneFile",
                    {QStringLiteral("--scan"), QStringLiteral("scan.pdf")},
                    {QStringLiteral("scan.pdf")},
                    {}},
        ScanPlanRow{"SeveralFilesAfterTheOption",
                    {QStringLiteral("--scan"), QStringLiteral("a.pdf"), QStringLiteral("b.png"),
                     QStringLiteral("c.tiff")},
                    {QStringLiteral("a.pdf"), QStringLiteral("b.png"), QStringLiteral("c.tiff")},
                    {}},
        ScanPlanRow{"CropsBetweenTheFiles",
                    {QStringLiteral("--scan=a.pdf"), QStringLiteral("--crops"),
                     QStringLiteral("out"), QStringLiteral("b.pdf")},
                    {QStringLiteral("a.pdf"), QStringLiteral("b.pdf")},
                    QStringLiteral("out")},
        ScanPlanRow{"ReadingsAndCrops",
                    {QStringLiteral("--readings=r.csv"), QStringLiteral("--scan"),
                     QStringLiteral("a.pdf"), QStringLiteral("--crops"), QStringLiteral("out")},
                    {QStringLiteral("a.pdf")},
                    QStringLiteral("out"),
                    QStringLiteral("r.csv")},
        ScanPlanRow{"AFileNamedLikeAnOptionAfterTheEnd",
                    {QStringLiteral("--scan"), QStringLiteral("a.pdf"), QStringLiteral("--"),
                     QStringLiteral("--crops")},
                    {QStringLiteral("a.pdf"), QStringLiteral("--crops")},
                    {}}),
    rowName<ScanPlanRow>);

// The marks are on by default and go off only for a "no", which may be typed in full-width
// capitals like other values. The rows with --scan-marks but no --sheets also show that this
// option alone turns a plain --pdf into a class set.
TEST_F(CommandLineParse, ScanMarksAreOnUnlessAClassSetSaysNo) {
    const struct {
        QStringList args;
        bool marks;
    } rows[] = {
        {{kPdfOption, kSet, QStringLiteral("--sheets"), QStringLiteral("3")}, true},
        {{kPdfOption, kSet, QStringLiteral("--scan-marks"), QStringLiteral("yes")}, true},
        {{kPdfOption, kSet, QStringLiteral("--scan-marks"), QStringLiteral("ＮＯ")}, false},
        {{kPdfOption, kSet, QStringLiteral("--sheets=2"), QStringLiteral("--scan-marks=no")},
         false},
    };
    for (const auto& row : rows) {
        const TCommandLine line = parse(row.args);
        ASSERT_TRUE(line.ok()) << CommandLineErrorText(*line.error).toStdString();
        EXPECT_EQ(line.plan.action, TCommandAction::WriteClassSetPdf);
        // The arguments are printed with a failure, since the rows share one test and have no
        // names to tell them apart.
        EXPECT_EQ(line.plan.classSet.scanMarks, row.marks) << row.args.join(u' ').toStdString();
    }
}

// ---------------------------------------------------------------------------------------------
// Grading: the window on a scan, and reports from a grading file

INSTANTIATE_TEST_SUITE_P(
    Grading, RefusedCommandLine,
    testing::Values(
        RefusedRow{
            "ReportWithoutGrading",
            {QStringLiteral("--report"), QStringLiteral("r.pdf")},
            QStringLiteral("--report、--csv、--returns は「--grading <file>」と一緒に使います")},
        RefusedRow{"GradingWithoutAnOutput",
                   {QStringLiteral("--grading"), QStringLiteral("g.grading.json")},
                   QStringLiteral("書き出す先を --report、--csv、--returns のどれかで")},
        RefusedRow{"GradingAndScan",
                   {QStringLiteral("--grading"), QStringLiteral("g.grading.json"),
                    QStringLiteral("--scan"), QStringLiteral("s.pdf")},
                   QStringLiteral("--scan、--grade、--grading は一度に一つだけ")},
        RefusedRow{"GradeWithPdf",
                   {QStringLiteral("--grade"), QStringLiteral("s.pdf"), kPdfOption, kSheet},
                   QStringLiteral("--grade と --grading は --pdf、--settings、--set と一緒には"),
                   true,
                   true},
        RefusedRow{"TheSameOutputTwice",
                   {QStringLiteral("--grading"), QStringLiteral("g.grading.json"),
                    QStringLiteral("--report"), QStringLiteral("r.pdf"),
                    QStringLiteral("--returns"), QStringLiteral("./r.pdf")},
                   QStringLiteral("{dir}/r.pdf が二度指定されています")},
        RefusedRow{"AReportOverTheGradingFile",
                   {QStringLiteral("--grading"), kSettingsName, QStringLiteral("--csv"),
                    QStringLiteral("here/") + kSettingsName},
                   QStringLiteral("読み込む採点のファイル {dir}/x.oxtavel と同じファイルです"),
                   false},
        RefusedRow{"AnEmptyReportName",
                   {QStringLiteral("--grading"), QStringLiteral("g.grading.json"),
                    QStringLiteral("--csv=")},
                   QStringLiteral("書き出す先を --report、--csv、--returns のどれかで")}),
    rowName<RefusedRow>);

TEST_F(CommandLineParse, GradeOpensTheWindowOnEveryScanFileAndNeedsADisplay) {
    // b.png needs no option of its own: as after --scan, the file names that follow belong to
    // --grade, in the order typed.
    const TCommandLine line =
        parse({QStringLiteral("--grade"), QStringLiteral("a.pdf"), QStringLiteral("b.png")}, true);
    ASSERT_TRUE(line.ok()) << CommandLineErrorText(*line.error).toStdString();
    EXPECT_EQ(line.plan.action, TCommandAction::GradeWindow);
    EXPECT_EQ(line.plan.scanFiles, (QStringList{QStringLiteral("a.pdf"), QStringLiteral("b.png")}));

    const TCommandLine without = parse({QStringLiteral("--grade"), QStringLiteral("a.pdf")}, false);
    ASSERT_FALSE(without.ok());
    // 1 and not the 2 of a wrong command line: the arguments are correct, and the same line works
    // where there is a display.
    EXPECT_EQ(without.error->exitCode, 1);
    EXPECT_TRUE(without.error->message.contains(QStringLiteral("ディスプレイがありません")));
}

TEST_F(CommandLineParse, GradingWritesTheReportsNamedAndNothingElse) {
    // --csv takes its value as the next argument and --returns after an equals sign, so both forms
    // are tried. There is no display here: writing reports from a grading file does not need one.
    const TCommandLine line = parse({QStringLiteral("--grading"), QStringLiteral("g.grading.json"),
                                     QStringLiteral("--csv"), QStringLiteral("c.csv"),
                                     QStringLiteral("--returns=r.pdf")});
    ASSERT_TRUE(line.ok()) << CommandLineErrorText(*line.error).toStdString();
    EXPECT_EQ(line.plan.action, TCommandAction::WriteGradingReports);
    EXPECT_EQ(line.plan.gradingFile, QStringLiteral("g.grading.json"));
    // --report was not given, so its path stays empty.
    EXPECT_EQ(line.plan.reportPdf, QString());
    // The missing report leaves no empty entry in the list, which holds just the two files named.
    EXPECT_EQ(line.plan.outputs(), (QStringList{QStringLiteral("c.csv"), QStringLiteral("r.pdf")}));
    EXPECT_EQ(line.plan.inputs(), QStringList{QStringLiteral("g.grading.json")});
}
