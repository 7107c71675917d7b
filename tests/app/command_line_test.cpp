// The command line: usage errors end with exit 2 and one line, file errors with exit 1 and one
// line naming the file and the reason, a display that cannot be opened with exit 1 and one
// line instead of an abort; success is said only once the file is complete.
#include <gtest/gtest.h>
#include <QDir>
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
        UsageRow{"StrayArgument", {QStringLiteral("sheet.pdf")}, QStringLiteral("sheet.pdf")},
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

}  // namespace
