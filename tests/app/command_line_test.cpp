// The command line: usage errors end with exit 2 and one line, file errors with exit 1 and one
// line naming the file and the reason, a display that cannot be opened with exit 1 and one
// line instead of an abort; success is said only once the file is complete. Settings files and
// --set that cannot be used end with exit 2 and one line naming the file, line and key.
#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "named_rows.h"

namespace {

using ::PrintTo;  // a failing row prints its name

constexpr int kRunTimeoutMs = 60000;

struct Outcome {
    bool finished = false;
    QProcess::ExitStatus status = QProcess::CrashExit;
    int exitCode = -1;
    QString out;
    QStringList errLines;
};

class CommandLine : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }

    // The program, without a display unless one is given, in a fresh working folder.
    Outcome run(const QStringList& args, const QString& display = QString()) const {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
            env.remove(QString::fromLatin1(name));
        if (!display.isEmpty()) env.insert(QStringLiteral("DISPLAY"), display);
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_dir.path());
        QProcess process;
        process.setProcessEnvironment(env);
        process.setWorkingDirectory(m_dir.path());
        process.start(QStringLiteral(OXTAVEL_PROGRAM), args);
        Outcome result;
        result.finished = process.waitForFinished(kRunTimeoutMs);
        if (!result.finished) process.kill();
        result.status = process.exitStatus();
        result.exitCode = process.exitCode();
        result.out = QString::fromLocal8Bit(process.readAllStandardOutput());
        result.errLines =
            QString::fromLocal8Bit(process.readAllStandardError()).split(u'\n', Qt::SkipEmptyParts);
        return result;
    }

    QStringList leftInFolder() const {
        return QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden);
    }

    QTemporaryDir m_dir;
};

struct UsageRow {
    std::string name;
    QStringList args;
    QString says;
};

class Usage : public CommandLine, public testing::WithParamInterface<UsageRow> {};

TEST_P(Usage, IsRefusedWithExitTwoAndOneLine) {
    const UsageRow& row = GetParam();
    const Outcome r = run(row.args);
    ASSERT_TRUE(r.finished);
    EXPECT_EQ(r.status, QProcess::NormalExit);
    EXPECT_EQ(r.exitCode, 2);
    ASSERT_FALSE(r.errLines.isEmpty());
    EXPECT_TRUE(r.errLines.front().startsWith(QStringLiteral("oxtavel: ")));
    EXPECT_TRUE(r.errLines.front().contains(row.says)) << r.errLines.front().toStdString();
    EXPECT_EQ(r.out, QString());
    EXPECT_EQ(leftInFolder(), QStringList{});
}

INSTANTIATE_TEST_SUITE_P(
    Table, Usage,
    testing::Values(
        UsageRow{"EmptyPdfName", {QStringLiteral("--pdf"), QString()}, QStringLiteral("file name")},
        UsageRow{
            "EmptyPdfNameAfterEquals", {QStringLiteral("--pdf=")}, QStringLiteral("file name")},
        UsageRow{"UnknownOption", {QStringLiteral("--colour")}, QStringLiteral("colour")},
        UsageRow{"SecondStrayArgument",
                 {QStringLiteral("grade2.oxtavel"), QStringLiteral("sheet.pdf")},
                 QStringLiteral("\"sheet.pdf\"")},
        UsageRow{"TwoSettingsFiles",
                 {QStringLiteral("--settings"), QStringLiteral("a.oxtavel"),
                  QStringLiteral("b.oxtavel")},
                 QStringLiteral("one settings file")},
        UsageRow{"NoSheets",
                 {QStringLiteral("--pdf"), QStringLiteral("set.pdf"), QStringLiteral("--sheets"),
                  QStringLiteral("0")},
                 QStringLiteral("--sheets takes a whole number from 1 to 100")},
        UsageRow{"TooManySheets",
                 {QStringLiteral("--pdf"), QStringLiteral("set.pdf"), QStringLiteral("--sheets"),
                  QStringLiteral("101")},
                 QStringLiteral("from 1 to 100")},
        UsageRow{"SheetsNotANumber",
                 {QStringLiteral("--pdf"), QStringLiteral("set.pdf"), QStringLiteral("--sheets"),
                  QStringLiteral("30.5")},
                 QStringLiteral("from 1 to 100")},
        UsageRow{"UnknownAnswers",
                 {QStringLiteral("--pdf"), QStringLiteral("set.pdf"), QStringLiteral("--answers"),
                  QStringLiteral("all")},
                 QStringLiteral("none, each, end or only")},
        UsageRow{"CodeWithU",
                 {QStringLiteral("--pdf"), QStringLiteral("set.pdf"), QStringLiteral("--code"),
                  QStringLiteral("UUUUUU")},
                 QStringLiteral("I, L, O, U")},
        UsageRow{"SetWithoutPdf",
                 {QStringLiteral("--sheets"), QStringLiteral("2")},
                 QStringLiteral("go with --pdf")}),
    rowName<UsageRow>);

struct WriteFailureRow {
    std::string name;
    QString path;  // "%1" stands for the test's folder
};

class WriteFailure : public CommandLine, public testing::WithParamInterface<WriteFailureRow> {};

TEST_P(WriteFailure, SaysWhichFileAndWhyAndNeverClaimsSuccess) {
    const WriteFailureRow& row = GetParam();
    const QString path = row.path.contains(u'%') ? row.path.arg(m_dir.path()) : row.path;
    const Outcome r = run({QStringLiteral("--pdf"), path});
    ASSERT_TRUE(r.finished);
    EXPECT_EQ(r.status, QProcess::NormalExit);
    EXPECT_EQ(r.exitCode, 1);
    ASSERT_EQ(r.errLines.size(), 1) << r.errLines.join(u'\n').toStdString();
    const QString prefix =
        QStringLiteral("oxtavel: cannot write %1: ").arg(QFileInfo(path).absoluteFilePath());
    EXPECT_TRUE(r.errLines.front().startsWith(prefix)) << r.errLines.front().toStdString();
    EXPECT_GT(r.errLines.front().size(), prefix.size()) << "no reason given";
    EXPECT_EQ(r.out, QString());
    EXPECT_EQ(leftInFolder(), QStringList{});
}

INSTANTIATE_TEST_SUITE_P(Table, WriteFailure,
                         testing::Values(WriteFailureRow{"FullDisk", QStringLiteral("/dev/full")},
                                         WriteFailureRow{"MissingFolder",
                                                         QStringLiteral("%1/no/such/folder/x.pdf")},
                                         WriteFailureRow{"AFolder", QStringLiteral("%1")}),
                         rowName<WriteFailureRow>);

TEST_F(CommandLine, SaysWhereTheSheetWentOnceItIsWritten) {
    const QString path = m_dir.filePath(QStringLiteral("sheet.pdf"));
    const Outcome r = run({QStringLiteral("--pdf"), path});
    ASSERT_TRUE(r.finished);
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.errLines, QStringList{});
    EXPECT_EQ(r.out, QStringLiteral("Worksheet written to %1\n").arg(path));
    EXPECT_EQ(leftInFolder(), QStringList{QStringLiteral("sheet.pdf")});
}

TEST_F(CommandLine, MakesAClassSetFromItsCodeAndSaysWhich) {
    const QString path = m_dir.filePath(QStringLiteral("set.pdf"));
    const Outcome r = run({QStringLiteral("--pdf"), path, QStringLiteral("--sheets"),
                           QStringLiteral("2"), QStringLiteral("--answers"), QStringLiteral("each"),
                           QStringLiteral("--code"), QStringLiteral("7k2-mqx")});
    ASSERT_TRUE(r.finished);
    EXPECT_EQ(r.exitCode, 0) << r.errLines.join(u'\n').toStdString();
    EXPECT_EQ(r.out,
              QStringLiteral("Set 7K2MQX: 2 sheets (answers: each) written to %1\n").arg(path));
    QProcess pdfinfo;
    pdfinfo.start(QStringLiteral("pdfinfo"), {path});
    ASSERT_TRUE(pdfinfo.waitForFinished(30000));
    EXPECT_TRUE(QString::fromUtf8(pdfinfo.readAllStandardOutput())
                    .contains(QRegularExpression(QStringLiteral("Pages:\\s+4\\n"))));
}

TEST_F(CommandLine, AClassSetWithoutACodeGetsANewOneAndSaysIt) {
    const QString path = m_dir.filePath(QStringLiteral("set.pdf"));
    const Outcome r =
        run({QStringLiteral("--pdf"), path, QStringLiteral("--sheets"), QStringLiteral("1")});
    ASSERT_TRUE(r.finished);
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_TRUE(r.out.contains(QRegularExpression(
        QStringLiteral("^Set [0-9ABCDEFGHJKMNPQRSTVWXYZ]{6}: 1 sheet \\(answers: none\\)"))))
        << r.out.toStdString();
}

// A display number with no X server behind it on this machine.
QString unusedDisplay() {
    for (int n = 917; n < 1000; ++n) {
        if (!QFileInfo::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(n)) &&
            !QFileInfo::exists(QStringLiteral("/tmp/.X%1-lock").arg(n)))
            return QStringLiteral(":%1").arg(n);
    }
    return QString();
}

TEST_F(CommandLine, ADisplayThatCannotBeOpenedIsOneLineNotAnAbort) {
    const QString display = unusedDisplay();
    ASSERT_FALSE(display.isEmpty());
    const Outcome r = run({}, display);
    ASSERT_TRUE(r.finished);
    EXPECT_EQ(r.status, QProcess::NormalExit) << "the program aborted";
    EXPECT_EQ(r.exitCode, 1);
    ASSERT_EQ(r.errLines.size(), 1) << r.errLines.join(u'\n').toStdString();
    EXPECT_TRUE(r.errLines.front().contains(QStringLiteral("\"%1\"").arg(display)));
    EXPECT_TRUE(r.errLines.front().contains(QStringLiteral("--pdf FILE")));
    EXPECT_EQ(leftInFolder(), QStringList{});
}

TEST_F(CommandLine, HelpNamesThePdfOption) {
    const Outcome r = run({QStringLiteral("--help")});
    ASSERT_TRUE(r.finished);
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_TRUE(r.out.contains(QStringLiteral("--pdf <file>"))) << r.out.toStdString();
}

TEST_F(CommandLine, HelpNamesTheSettingsOptions) {
    const Outcome r = run({QStringLiteral("--help")});
    ASSERT_TRUE(r.finished);
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_TRUE(r.out.contains(QStringLiteral("--settings <file>"))) << r.out.toStdString();
    EXPECT_TRUE(r.out.contains(QStringLiteral("--set <key=value>"))) << r.out.toStdString();
}

// Settings files and --set: a file or a setting that cannot be used is refused with exit 2 and
// one line that says what is wrong, and nothing is made.

struct SettingsErrorRow {
    std::string name;
    QByteArray file;   // the settings file's content; none: no --settings
    QStringList sets;  // --set arguments
    QString line;      // the error after "oxtavel: "; "%1" stands for the file's path
};

class SettingsError : public CommandLine, public testing::WithParamInterface<SettingsErrorRow> {
protected:
    QTemporaryDir m_settingsDir;
};

TEST_P(SettingsError, IsOneLineWithExitTwoAndNoFile) {
    const SettingsErrorRow& row = GetParam();
    ASSERT_TRUE(m_settingsDir.isValid());
    const QString path = m_settingsDir.filePath(QStringLiteral("grade.oxtavel"));
    QStringList args;
    if (!row.file.isNull()) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(row.file);
        args << QStringLiteral("--settings") << path;
    }
    for (const QString& set : row.sets) args << QStringLiteral("--set") << set;
    args << QStringLiteral("--pdf") << QStringLiteral("set.pdf") << QStringLiteral("--sheets")
         << QStringLiteral("2");
    const Outcome r = run(args);
    ASSERT_TRUE(r.finished);
    EXPECT_EQ(r.status, QProcess::NormalExit);
    EXPECT_EQ(r.exitCode, 2);
    const QString expected =
        QStringLiteral("oxtavel: ") +
        (row.line.contains(QStringLiteral("%1")) ? row.line.arg(path) : row.line);
    EXPECT_EQ(r.errLines, QStringList{expected});
    EXPECT_EQ(r.out, QString());
    EXPECT_EQ(leftInFolder(), QStringList{});
}

INSTANTIATE_TEST_SUITE_P(
    Table, SettingsError,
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

TEST_F(CommandLine, AMissingSettingsFileIsOneLineWithTheSystemsReason) {
    const QString path = m_dir.filePath(QStringLiteral("gone.oxtavel"));
    const Outcome r = run(
        {QStringLiteral("--settings"), path, QStringLiteral("--pdf"), QStringLiteral("sheet.pdf")});
    ASSERT_TRUE(r.finished);
    EXPECT_EQ(r.exitCode, 2);
    ASSERT_EQ(r.errLines.size(), 1) << r.errLines.join(u'\n').toStdString();
    EXPECT_TRUE(r.errLines.front().startsWith(
        QStringLiteral("oxtavel: 設定ファイル「%1」を読めませんでした: ").arg(path)))
        << r.errLines.front().toStdString();
    EXPECT_EQ(leftInFolder(), QStringList{});
}

TEST_F(CommandLine, AFolderAsSettingsFileIsOneLine) {
    const Outcome r = run({QStringLiteral("--settings"), m_dir.path(), QStringLiteral("--pdf"),
                           QStringLiteral("sheet.pdf")});
    ASSERT_TRUE(r.finished);
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_EQ(r.errLines,
              QStringList{QStringLiteral("oxtavel: 設定ファイル「%1」はフォルダです。設定ファイルを"
                                         "選んでください。")
                              .arg(m_dir.path())});
    EXPECT_EQ(leftInFolder(), QStringList{});
}

// A settings file given alone, as a file manager opens it, is the same as --settings FILE: the
// same key (its answers come from the settings and the code), unlike a key without the file.
TEST_F(CommandLine, ASettingsFileAsTheArgumentIsTheSameAsSettings) {
    const QString settings =
        QStringLiteral(OXTAVEL_EXAMPLES_DIR "/grade2-whole-centimetres.oxtavel");
    auto keyText = [&](const QStringList& first, const QString& name) {
        const QString path = m_dir.filePath(name);
        const Outcome r =
            run(first + QStringList{QStringLiteral("--pdf"), path, QStringLiteral("--answers"),
                                    QStringLiteral("only"), QStringLiteral("--code"),
                                    QStringLiteral("7K2MQX")});
        EXPECT_EQ(r.exitCode, 0) << r.errLines.join(u'\n').toStdString();
        QProcess pdftotext;
        pdftotext.start(QStringLiteral("pdftotext"), {path, QStringLiteral("-")});
        EXPECT_TRUE(pdftotext.waitForFinished(30000));
        return QString::fromUtf8(pdftotext.readAllStandardOutput());
    };
    const QString asArgument = keyText({settings}, QStringLiteral("argument.pdf"));
    const QString asOption =
        keyText({QStringLiteral("--settings"), settings}, QStringLiteral("option.pdf"));
    const QString without = keyText({}, QStringLiteral("defaults.pdf"));
    EXPECT_TRUE(asArgument.contains(QStringLiteral("刻み:10mm"))) << asArgument.toStdString();
    EXPECT_EQ(asArgument, asOption);
    EXPECT_NE(asArgument, without);
}

// The settings line at the foot of the sheet records what the file and --set put in force.
TEST_F(CommandLine, AClassSetFromASettingsFileAndSetsRecordsThemOnEveryPage) {
    QTemporaryDir settingsDir;
    ASSERT_TRUE(settingsDir.isValid());
    const QString settings = settingsDir.filePath(QStringLiteral("grade2.oxtavel"));
    {
        QFile file(settings);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(
            "[oxtavel]\nversion = 1\nstep = 10\nlength-min = 30\nlength-max = 150\n"
            "unit = cm\nbar = red\n");
    }
    const QString path = m_dir.filePath(QStringLiteral("set.pdf"));
    const Outcome r =
        run({QStringLiteral("--settings"), settings, QStringLiteral("--set"),
             QStringLiteral("bar=blue"), QStringLiteral("--set"), QStringLiteral("margins=no"),
             QStringLiteral("--pdf"), path, QStringLiteral("--sheets"), QStringLiteral("2"),
             QStringLiteral("--answers"), QStringLiteral("each")});
    ASSERT_TRUE(r.finished);
    EXPECT_EQ(r.exitCode, 0) << r.errLines.join(u'\n').toStdString();
    QProcess pdftotext;
    pdftotext.start(QStringLiteral("pdftotext"),
                    {QStringLiteral("-f"), QStringLiteral("3"), QStringLiteral("-l"),
                     QStringLiteral("3"), path, QStringLiteral("-")});
    ASSERT_TRUE(pdftotext.waitForFinished(30000));
    // Page 3 is the second pupil's sheet; its line wraps where the sheet ends.
    const QString text =
        QString::fromUtf8(pdftotext.readAllStandardOutput()).simplified().remove(u' ');
    for (const char* piece : {"両端の余白:なし", "最小値:30", "棒の長さの最大値:150", "刻み:10mm",
                              "棒の色:青", "単位:cm"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(piece)))
            << piece << " in " << text.toStdString();
}

}  // namespace
