// The command line as a process shows it: exit codes, what goes to standard output and standard
// error, and that nothing is left behind. Usage errors end with exit 2 and a line that says what
// is wrong (then one that points to --help), file errors with exit 1 and one line naming the
// file and the reason, a display that cannot be opened with exit 1 and one line instead of an
// abort; success is said only once the file is complete. Which command line gives which plan or
// message is tested in-process by command_line_parse_test.cpp.
#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QRegularExpression>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <functional>
#include <optional>

#include "grading/grading.h"
#include "grading/grading_file.h"
#include "model/answers.h"
#include "model/class_list.h"
#include "model/set_page_layout.h"
#include "named_rows.h"
#include "output/sheet_pages.h"
#include "scan/cut_out.h"
#include "scan/scan_reader.h"
#include "test_sheets.h"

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

    // The program, without a display unless one is given, in a fresh working folder; more: other
    // variables of its environment, NAME=value each.
    Outcome run(const QStringList& args, const QString& display = QString(),
                const QString& platform = QString(), const QStringList& more = {}) const {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
            env.remove(QString::fromLatin1(name));
        if (!display.isEmpty()) env.insert(QStringLiteral("DISPLAY"), display);
        if (!platform.isEmpty()) env.insert(QStringLiteral("QT_QPA_PLATFORM"), platform);
        for (const QString& variable : more)
            env.insert(variable.section(u'=', 0, 0), variable.section(u'=', 1));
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

TEST_F(CommandLine, AUsageErrorIsExitTwoAndTwoLinesAndWritesNothing) {
    const Outcome r =
        run({QStringLiteral("--pdf"), QStringLiteral("set.pdf"), QStringLiteral("--colour")});
    ASSERT_TRUE(r.finished);
    EXPECT_EQ(r.status, QProcess::NormalExit);
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_EQ(
        r.errLines,
        (QStringList{QStringLiteral("oxtavel: 「--colour」というオプションはありません。"),
                     QStringLiteral("使えるオプションは「oxtavel --help」で確かめてください。")}));
    EXPECT_EQ(r.out, QString());
    EXPECT_EQ(leftInFolder(), QStringList{});
}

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
    const QString prefix = QStringLiteral("oxtavel: %1 に書き出せませんでした: ")
                               .arg(QFileInfo(path).absoluteFilePath());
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
    EXPECT_EQ(r.out, QStringLiteral("プリント 1 枚を %1 に書き出しました\n").arg(path));
    EXPECT_EQ(leftInFolder(), QStringList{QStringLiteral("sheet.pdf")});
}

TEST_F(CommandLine, WritesASheetWithoutLoadingAModuleOrItsLibrary) {
    // The modules (QR codes, scanners' PDF files, handwriting) and the libraries they bring are
    // loaded on first use: a sheet needs none of them. The dynamic loader names every object it
    // loads when LD_DEBUG asks it to.
    const Outcome r = run({QStringLiteral("--pdf"), m_dir.filePath(QStringLiteral("sheet.pdf"))},
                          QString(), QString(), {QStringLiteral("LD_DEBUG=files")});
    ASSERT_TRUE(r.finished);
    EXPECT_EQ(r.exitCode, 0);
    const QStringList loaded = r.errLines.filter(QStringLiteral("file="));
    ASSERT_FALSE(loaded.filter(QStringLiteral("libQt6Core")).isEmpty())
        << "the dynamic loader did not say what it loads";
    for (const char* name : {"oxtavel_qr.so", "oxtavel_pdf.so", "oxtavel_reading.so", "libZXing",
                             "libpoppler", "libopencv"})
        EXPECT_EQ(loaded.filter(QLatin1String(name)), QStringList{}) << name;
}

TEST_F(CommandLine, MakesAClassSetFromItsCodeAndSaysWhich) {
    const QString path = m_dir.filePath(QStringLiteral("set.pdf"));
    const Outcome r = run({QStringLiteral("--pdf"), path, QStringLiteral("--sheets"),
                           QStringLiteral("2"), QStringLiteral("--answers"), QStringLiteral("each"),
                           QStringLiteral("--code"), QStringLiteral("7k2-mqx")});
    ASSERT_TRUE(r.finished);
    EXPECT_EQ(r.exitCode, 0) << r.errLines.join(u'\n').toStdString();
    EXPECT_EQ(r.errLines, QStringList{});
    EXPECT_EQ(
        r.out,
        QStringLiteral("セット 7K2MQX: 2 枚（解答: each）を %1 に書き出しました\n").arg(path));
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
        QStringLiteral(
            "^セット [0-9ABCDEFGHJKMNPQRSTVWXYZ]{6}: 1 枚（解答: none）を %1 に書き出しました\n$")
            .arg(QRegularExpression::escape(path)))))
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
    EXPECT_TRUE(r.errLines.front().startsWith(
        QStringLiteral("oxtavel: ディスプレイ「%1」を開けませんでした。").arg(display)))
        << r.errLines.front().toStdString();
    EXPECT_TRUE(r.errLines.front().contains(QStringLiteral("oxtavel --pdf <file>")));
    EXPECT_EQ(leftInFolder(), QStringList{});
}

// Help and the version are printed on standard output, and nothing is written: --help-all once
// wrote worksheet.pdf into the current folder.
struct PrintRow {
    std::string name;
    QString option;
    QString starts;  // the output's first line
};

class Prints : public CommandLine, public testing::WithParamInterface<PrintRow> {};

TEST_P(Prints, ItsTextAndWritesNothing) {
    const PrintRow& row = GetParam();
    const Outcome r = run({row.option});
    ASSERT_TRUE(r.finished);
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.errLines, QStringList{});
    EXPECT_TRUE(r.out.startsWith(row.starts)) << r.out.toStdString();
    EXPECT_TRUE(r.out.endsWith(u'\n'));
    EXPECT_EQ(leftInFolder(), QStringList{});
}

INSTANTIATE_TEST_SUITE_P(Table, Prints,
                         testing::Values(PrintRow{"Help", QStringLiteral("--help"),
                                                  QStringLiteral("使い方: oxtavel [オプション]")},
                                         PrintRow{"HelpAll", QStringLiteral("--help-all"),
                                                  QStringLiteral("使い方: oxtavel [オプション]")},
                                         PrintRow{"Version", QStringLiteral("--version"),
                                                  QStringLiteral("Oxtavel ")}),
                         rowName<PrintRow>);

TEST_F(CommandLine, HelpAllIsTheHelp) {
    const Outcome help = run({QStringLiteral("--help")});
    const Outcome all = run({QStringLiteral("--help-all")});
    EXPECT_TRUE(help.out.contains(QStringLiteral("--pdf <file>"))) << help.out.toStdString();
    EXPECT_EQ(all.out, help.out);
}

// A file needs no window system: --pdf, and the sheet written for want of a display, are made
// off-screen whatever QT_QPA_PLATFORM names.
struct PlatformRow {
    std::string name;
    QStringList args;
    QString platform;
    QString file;  // written in the test's folder
};

class WithoutDisplay : public CommandLine, public testing::WithParamInterface<PlatformRow> {};

TEST_P(WithoutDisplay, AFileIsWrittenWhateverThePlatformVariableSays) {
    const PlatformRow& row = GetParam();
    const Outcome r = run(row.args, QString(), row.platform);
    ASSERT_TRUE(r.finished);
    EXPECT_EQ(r.exitCode, 0) << r.errLines.join(u'\n').toStdString();
    EXPECT_EQ(r.errLines, QStringList{});
    EXPECT_EQ(
        r.out,
        QStringLiteral("プリント 1 枚を %1 に書き出しました\n").arg(m_dir.filePath(row.file)));
    EXPECT_EQ(leftInFolder(), QStringList{row.file});
}

INSTANTIATE_TEST_SUITE_P(
    Table, WithoutDisplay,
    testing::Values(PlatformRow{"PdfOnXcb",
                                {QStringLiteral("--pdf"), QStringLiteral("sheet.pdf")},
                                QStringLiteral("xcb"),
                                QStringLiteral("sheet.pdf")},
                    PlatformRow{"PdfOnWayland",
                                {QStringLiteral("--pdf"), QStringLiteral("sheet.pdf")},
                                QStringLiteral("wayland"),
                                QStringLiteral("sheet.pdf")},
                    PlatformRow{"TheDefaultSheetOnXcb",
                                {},
                                QStringLiteral("xcb"),
                                QStringLiteral("worksheet.pdf")}),
    rowName<PlatformRow>);

// A PDF named like the settings file it is made from is refused, and the file is left as it was.
TEST_F(CommandLine, ThePdfNeverReplacesTheSettingsFile) {
    const QString settings = m_dir.filePath(QStringLiteral("grade2.oxtavel"));
    const QByteArray bytes = "step = 10\n";
    {
        QFile file(settings);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(bytes), bytes.size());
    }
    const Outcome r = run({QStringLiteral("--settings"), QStringLiteral("grade2.oxtavel"),
                           QStringLiteral("--pdf"), QStringLiteral("./grade2.oxtavel"),
                           QStringLiteral("--sheets"), QStringLiteral("2")});
    ASSERT_TRUE(r.finished);
    EXPECT_EQ(r.exitCode, 2);
    ASSERT_EQ(r.errLines.size(), 1) << r.errLines.join(u'\n').toStdString();
    EXPECT_TRUE(r.errLines.front().contains(settings)) << r.errLines.front().toStdString();
    EXPECT_EQ(r.out, QString());
    QFile file(settings);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), bytes);
    EXPECT_EQ(leftInFolder(), QStringList{QStringLiteral("grade2.oxtavel")});
}

// A setting that cannot be used: exit 2 and the one line that says why, nothing else.
TEST_F(CommandLine, ASettingThatCannotBeUsedIsOneLineWithExitTwo) {
    const Outcome r =
        run({QStringLiteral("--set"), QStringLiteral("bar=pink"), QStringLiteral("--pdf"),
             QStringLiteral("set.pdf"), QStringLiteral("--sheets"), QStringLiteral("2")});
    ASSERT_TRUE(r.finished);
    EXPECT_EQ(r.status, QProcess::NormalExit);
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_EQ(r.errLines, QStringList{QStringLiteral(
                              "oxtavel: --set bar=pink: 「pink」は bar の値として使えません。"
                              "使える値は red, blue, silver, black, grey です。")});
    EXPECT_EQ(r.out, QString());
    EXPECT_EQ(leftInFolder(), QStringList{});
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

// A saved file, then a --set that puts the shortest bar within a step of the longest: the file
// opens as it was saved, and the --set ends where clicks on the panel would (197, a step of 2
// below 200), not at a state no click reaches.
TEST_F(CommandLine, ASetAfterASavedFileEndsWhereClicksEnd) {
    QTemporaryDir settingsDir;
    ASSERT_TRUE(settingsDir.isValid());
    const QString settings = settingsDir.filePath(QStringLiteral("saved.oxtavel"));
    {
        QFile file(settings);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(
            "[oxtavel]\nversion = 1\nmargins = yes\nlines = 1\nfigures = 1cm-continue\n"
            "scale-min = 0\nscale-max = 200\nboard = grey\nlength-min = 15\nlength-max = 200\n"
            "step = 2\nstart = 20\nspread = 10\nbar = blue\nunit = cm-mm\n");
    }
    const QString path = m_dir.filePath(QStringLiteral("sheet.pdf"));
    for (const bool withSet : {false, true}) {
        QStringList args{QStringLiteral("--settings"), settings, QStringLiteral("--pdf"), path};
        if (withSet) args << QStringLiteral("--set") << QStringLiteral("length-min=199");
        const Outcome r = run(args);
        ASSERT_TRUE(r.finished);
        ASSERT_EQ(r.exitCode, 0) << r.errLines.join(u'\n').toStdString();
        QProcess pdftotext;
        pdftotext.start(QStringLiteral("pdftotext"), {path, QStringLiteral("-")});
        ASSERT_TRUE(pdftotext.waitForFinished(30000));
        const QString text =
            QString::fromUtf8(pdftotext.readAllStandardOutput()).simplified().remove(u' ');
        const QString shortest =
            withSet ? QStringLiteral("最小値:197,") : QStringLiteral("最小値:15,");
        EXPECT_TRUE(text.contains(shortest))
            << shortest.toStdString() << " in " << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("棒の長さの最大値:200"))) << text.toStdString();
    }
}

}  // namespace

// A class set written by the program is read back by it: one line a page in the order of the
// files, a summary, the cut-outs named after code, sheet and question, and exit 1 when a page
// could not be read (a file that is not there, a set printed without marks).
TEST_F(CommandLine, ReadsItsOwnClassSetBackPageByPage) {
    const QString set = m_dir.filePath(QStringLiteral("set.pdf"));
    const QString plain = m_dir.filePath(QStringLiteral("plain.pdf"));
    ASSERT_EQ(run({QStringLiteral("--pdf"), set, QStringLiteral("--sheets=2"),
                   QStringLiteral("--answers=each"), QStringLiteral("--code=7K2MQX"),
                   QStringLiteral("--set"), QStringLiteral("unit=cm-mm")})
                  .exitCode,
              0);
    ASSERT_EQ(run({QStringLiteral("--pdf"), plain, QStringLiteral("--code=7K2MQX"),
                   QStringLiteral("--scan-marks=no")})
                  .exitCode,
              0);

    const Outcome whole = run({QStringLiteral("--scan"), set});
    ASSERT_TRUE(whole.finished);
    EXPECT_EQ(whole.exitCode, 0) << whole.out.toStdString();
    EXPECT_EQ(whole.out, QStringLiteral("%1 1: sheet 7K2MQX 1/2\n"
                                        "%1 2: key 7K2MQX 1/2\n"
                                        "%1 3: sheet 7K2MQX 2/2\n"
                                        "%1 4: key 7K2MQX 2/2\n"
                                        "4 ページ: 生徒のシート 2、解答 2、白紙 0、読めない 0\n"
                                        "セット 7K2MQX: 2 枚中 2 枚\n")
                             .arg(set));

    const QString crops = m_dir.filePath(QStringLiteral("crops"));
    const Outcome some = run({QStringLiteral("--scan"), plain, QStringLiteral("missing.png"),
                              QStringLiteral("--crops"), crops, set});
    ASSERT_TRUE(some.finished);
    EXPECT_EQ(some.exitCode, 1);
    const QStringList lines = some.out.split(u'\n', Qt::SkipEmptyParts);
    ASSERT_GE(lines.size(), 6) << some.out.toStdString();
    EXPECT_TRUE(lines[0].startsWith(plain + QStringLiteral(" 1: unreadable: ")))
        << lines[0].toStdString();
    EXPECT_TRUE(lines[1].startsWith(QStringLiteral("missing.png 0: unreadable: ")))
        << lines[1].toStdString();
    EXPECT_EQ(lines[2], set + QStringLiteral(" 1: sheet 7K2MQX 1/2"));
    EXPECT_EQ(lines.last(), QStringLiteral("読めないページ: %1 1, missing.png 0").arg(plain));

    // Two sheets, six answers in centimetres and millimetres: 24 areas, each a grey image.
    QStringList expected;
    for (const int sheet : {1, 2})
        for (int question = 1; question <= 6; ++question)
            for (const char* part : {"a", "b"})
                expected << QStringLiteral("7K2MQX_%1_%2%3.png")
                                .arg(sheet)
                                .arg(question)
                                .arg(QLatin1String(part));
    expected.sort();
    EXPECT_EQ(QDir(crops).entryList(QDir::Files, QDir::Name), expected);
    const QImage cut(QDir(crops).filePath(QStringLiteral("7K2MQX_2_6b.png")));
    EXPECT_FALSE(cut.isNull());
    // The millimetres' writing area with its clearance: tall enough for digits 12 mm high that
    // cross the line by 2 mm, wide enough for its blank and 2 mm past either side.
    EXPECT_GE(cut.height() * kCutOutPixel, 12 + 2 + 2 * kWritingAreaClearance);
    EXPECT_GE(cut.width() * kCutOutPixel, 14 + 2 * 2);
}

// Reports from a grading file, as a script writes them: each named file written and said, the
// scan never replaced, a grading file with bad content refused without a file written.
TEST_F(CommandLine, WritesTheReportsOfAGradingFile) {
    const QString set = m_dir.filePath(QStringLiteral("set.pdf"));
    ASSERT_EQ(run({QStringLiteral("--pdf"), set, QStringLiteral("--sheets=2"),
                   QStringLiteral("--code=7K2MQX")})
                  .exitCode,
              0);
    const TScanResult scan = ReadScan({set}, ClassSetPageLayout);
    TGrading grading = MakeGrading(scan, {set});
    ASSERT_EQ(grading.sheets.size(), 2u);
    grading.sheets[0].marks = {TMark::Correct,    TMark::Correct, TMark::Wrong,
                               TMark::EndReading, TMark::Correct, TMark::Correct};
    grading.sheets[1].marks.fill(TMark::Correct);
    const QString file = GradingFilePath({set});
    ASSERT_TRUE(WriteGradingFile(file, grading).written());

    const QString report = m_dir.filePath(QStringLiteral("report.pdf"));
    const QString csv = m_dir.filePath(QStringLiteral("marks.csv"));
    const QString returns = m_dir.filePath(QStringLiteral("returns.pdf"));
    const Outcome r = run({QStringLiteral("--grading"), file, QStringLiteral("--report"), report,
                           QStringLiteral("--csv"), csv, QStringLiteral("--returns"), returns});
    ASSERT_TRUE(r.finished);
    EXPECT_EQ(r.exitCode, 0) << r.errLines.join(u'\n').toStdString();
    EXPECT_EQ(r.out, QStringLiteral("クラスの結果を %1 に書き出しました\n"
                                    "クラスの結果（CSV）を %2 に書き出しました\n"
                                    "返却用のページを %3 に書き出しました\n")
                         .arg(report, csv, returns));
    QFile table(csv);
    ASSERT_TRUE(table.open(QIODevice::ReadOnly));
    const QByteArray bytes = table.readAll();
    EXPECT_TRUE(bytes.startsWith("\xEF\xBB\xBF")) << "a byte-order mark for spreadsheets";
    EXPECT_EQ(bytes.count("\r\n"), 3) << bytes.toStdString();
    QProcess pdfinfo;
    pdfinfo.start(QStringLiteral("pdfinfo"), {returns});
    ASSERT_TRUE(pdfinfo.waitForFinished(30000));
    EXPECT_TRUE(QString::fromUtf8(pdfinfo.readAllStandardOutput())
                    .contains(QRegularExpression(QStringLiteral("Pages:\\s+2\\n"))));

    // The scan itself is never a report's target.
    const QByteArray before = [&] {
        QFile f(set);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    const Outcome over = run({QStringLiteral("--grading"), file, QStringLiteral("--returns"), set});
    EXPECT_EQ(over.exitCode, 2);
    ASSERT_EQ(over.errLines.size(), 1);
    EXPECT_TRUE(over.errLines[0].contains(QStringLiteral("採点したスキャンのファイルです")));
    QFile after(set);
    ASSERT_TRUE(after.open(QIODevice::ReadOnly));
    EXPECT_EQ(after.readAll(), before);

    // A grading file that is not one: one line, exit 1, nothing written.
    const QString bad = m_dir.filePath(QStringLiteral("bad.grading.json"));
    QFile broken(bad);
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write("{\"format\": \"something else\"}");
    broken.close();
    const QString notWritten = m_dir.filePath(QStringLiteral("never.pdf"));
    const Outcome refused =
        run({QStringLiteral("--grading"), bad, QStringLiteral("--report"), notWritten});
    EXPECT_EQ(refused.exitCode, 1);
    ASSERT_EQ(refused.errLines.size(), 1) << refused.errLines.join(u'\n').toStdString();
    EXPECT_TRUE(refused.errLines[0].startsWith(QStringLiteral("oxtavel: ")));
    EXPECT_FALSE(QFileInfo::exists(notWritten));
}

// A class of 30 from the class list Excel saves (CP932, with 髙 and 﨑, which only CP932's
// extensions hold): each pupil's name on their own sheet and key, then the grading of the scan
// with that list names them in the report and the CSV.
TEST_F(CommandLine, PrintsAClassByNameAndItsResultsNameThePupils) {
    // Under AddressSanitizer, fewer pages are scanned back.
    const int pupils = std::getenv("OXTAVEL_SANITIZER_PASS") ? 6 : 30;
    const QStringList family{QStringLiteral("髙橋"), QStringLiteral("山﨑"),
                             QStringLiteral("佐藤"), QStringLiteral("鈴木"),
                             QStringLiteral("田中"), QStringLiteral("伊藤")};
    QString csv = QStringLiteral("出席番号,名前,ふりがな\r\n");
    QStringList names;
    for (int k = 1; k <= pupils; ++k) {
        names << QStringLiteral("%1 %2").arg(family[(k - 1) % 6]).arg(k);
        csv += QStringLiteral("%1,%2,\r\n").arg(40 - k).arg(names.last());
    }
    QStringEncoder cp932("CP932");
    ASSERT_TRUE(cp932.isValid());
    const QByteArray bytes = cp932.encode(csv);
    ASSERT_FALSE(cp932.hasError());
    const QString list = m_dir.filePath(QStringLiteral("名簿.csv"));
    {
        QFile file(list);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(bytes), bytes.size());
    }
    const QString set = m_dir.filePath(QStringLiteral("set.pdf"));
    const Outcome printed =
        run({QStringLiteral("--pdf"), set, QStringLiteral("--roster"), list,
             QStringLiteral("--answers=each"), QStringLiteral("--code=7K2MQX")});
    ASSERT_EQ(printed.exitCode, 0) << printed.errLines.join(u'\n').toStdString();
    EXPECT_TRUE(printed.out.contains(QStringLiteral("%1 枚").arg(pupils)))
        << printed.out.toStdString();
    QProcess pdftotext;
    pdftotext.start(QStringLiteral("pdftotext"),
                    {QStringLiteral("-raw"), set, QStringLiteral("-")});
    ASSERT_TRUE(pdftotext.waitForFinished(60000));
    const QStringList pages = QString::fromUtf8(pdftotext.readAllStandardOutput()).split(u'\f');
    ASSERT_GE(pages.size(), 2 * pupils);
    for (int k = 1; k <= pupils; ++k)
        for (const int page : {2 * k - 2, 2 * k - 1}) {
            const QString text =
                QString(pages[page]).remove(QRegularExpression(QStringLiteral("\\s")));
            const QString name = QString(names[k - 1]).remove(u' ');
            EXPECT_TRUE(text.contains(name)) << "page " << page + 1 << ": " << text.toStdString();
            EXPECT_TRUE(text.contains(
                QStringLiteral("No.%1/%2（出席番号%3）").arg(k).arg(pupils).arg(40 - k)))
                << "page " << page + 1;
        }

    // The sheets scanned back and graded with the list, as the window keeps it.
    const TScanResult scan = ReadScan({set}, ClassSetPageLayout);
    TGrading grading = MakeGrading(scan, {set});
    ASSERT_EQ(grading.sheets.size(), std::size_t(pupils));
    const TClassListRead read = ReadClassListFile(list);
    ASSERT_TRUE(read.list) << read.error.toStdString();
    EXPECT_EQ(read.list->encoding, QStringLiteral("CP932"));
    EXPECT_EQ(ClassListMismatch(grading, read.list->pupils), QString());
    grading.pupils = read.list->pupils;
    for (TGradedSheet& sheet : grading.sheets) sheet.marks.fill(TMark::Correct);
    const QString file = GradingFilePath({set});
    ASSERT_TRUE(WriteGradingFile(file, grading).written());
    const QString report = m_dir.filePath(QStringLiteral("report.pdf"));
    const QString table = m_dir.filePath(QStringLiteral("marks.csv"));
    const Outcome graded = run({QStringLiteral("--grading"), file, QStringLiteral("--report"),
                                report, QStringLiteral("--csv"), table});
    ASSERT_EQ(graded.exitCode, 0) << graded.errLines.join(u'\n').toStdString();
    QFile marks(table);
    ASSERT_TRUE(marks.open(QIODevice::ReadOnly));
    const QStringList rows =
        QString::fromUtf8(marks.readAll().mid(3)).split(QStringLiteral("\r\n"));
    ASSERT_EQ(rows.size(), pupils + 2);
    EXPECT_TRUE(rows[0].startsWith(QStringLiteral("シート,出席番号,名前,問1")));
    for (int k = 1; k <= pupils; ++k)
        EXPECT_TRUE(
            rows[k].startsWith(QStringLiteral("%1,%2,%3,○").arg(k).arg(40 - k).arg(names[k - 1])))
            << rows[k].toStdString();
    pdftotext.start(QStringLiteral("pdftotext"), {report, QStringLiteral("-")});
    ASSERT_TRUE(pdftotext.waitForFinished(60000));
    const QString reportText = QString::fromUtf8(pdftotext.readAllStandardOutput())
                                   .remove(QRegularExpression(QStringLiteral("[\\s\u2060]")));
    for (int k = 1; k <= pupils; ++k)
        EXPECT_TRUE(reportText.contains(
            QStringLiteral("%1%2").arg(40 - k).arg(QString(names[k - 1]).remove(u' '))))
            << names[k - 1].toStdString() << " in " << reportText.toStdString();
}

namespace {

bool holdsControl(const QString& text) {
    for (const QChar c : text)
        if (c != u'\n' && (c.unicode() < 0x20 || c.unicode() == 0x7F)) return true;
    return false;
}

}  // namespace

// A long scan says how far it has come, page by page, on standard error only: the page lines a
// script reads on standard output stay exactly as they were.
TEST_F(CommandLine, ScanShowsItsProgressOnStandardErrorOnly) {
    const QString set = m_dir.filePath(QStringLiteral("set.pdf"));
    ASSERT_EQ(run({QStringLiteral("--pdf"), set, QStringLiteral("--sheets=2"),
                   QStringLiteral("--code=7K2MQX")})
                  .exitCode,
              0);
    const Outcome r = run({QStringLiteral("--scan"), set});
    ASSERT_TRUE(r.finished);
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.out, QStringLiteral("%1 1: sheet 7K2MQX 1/2\n"
                                    "%1 2: sheet 7K2MQX 2/2\n"
                                    "2 ページ: 生徒のシート 2、解答 0、白紙 0、読めない 0\n"
                                    "セット 7K2MQX: 2 枚中 2 枚\n")
                         .arg(set));
    EXPECT_EQ(r.errLines, (QStringList{QStringLiteral("oxtavel: 1/2 ページ"),
                                       QStringLiteral("oxtavel: 2/2 ページ")}));
}

// Names from outside (a file's name, with an escape and a bell in it) reach the terminal escaped
// in every line that shows them: the page's line, its reason, the summary and a refusal.
TEST_F(CommandLine, ScanShowsOutsideNamesEscapedInReasonsAndRefusals) {
    const QString name = QStringLiteral("lost\x1b[2J\x07.png");
    const Outcome r = run({QStringLiteral("--scan"), name});
    ASSERT_TRUE(r.finished);
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_FALSE(holdsControl(r.out)) << r.out.toStdString();
    EXPECT_TRUE(r.out.startsWith(
        QStringLiteral("lost\\x1B[2J\\x07.png 0: unreadable: ファイル「lost\\x1B[2J\\x07.png」")))
        << r.out.toStdString();

    const QString notAFolder = m_dir.filePath(QStringLiteral("crops\x1b]0;owned\x07"));
    QFile file(notAFolder);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    const Outcome refused =
        run({QStringLiteral("--scan"), name, QStringLiteral("--crops"), notAFolder});
    ASSERT_EQ(refused.errLines.size(), 1);
    EXPECT_FALSE(holdsControl(refused.errLines[0])) << refused.errLines[0].toStdString();
    EXPECT_TRUE(refused.errLines[0].contains(QStringLiteral("crops\\x1B]0;owned\\x07")))
        << refused.errLines[0].toStdString();
}

// A folder for the cut-outs that cannot be used is said at once, in one line, before a page is
// read: nothing on standard output, no progress.
struct CropsFolderRow {
    std::string name;
    QString folder;  // "%1" stands for the test's folder, which holds a file "a-file"
};

class CropsFolder : public CommandLine, public testing::WithParamInterface<CropsFolderRow> {};

TEST_P(CropsFolder, IsRefusedBeforeTheScanIsRead) {
    QFile file(m_dir.filePath(QStringLiteral("a-file")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    const Outcome r = run({QStringLiteral("--scan"), QStringLiteral("scan.png"),
                           QStringLiteral("--crops"), GetParam().folder.arg(m_dir.path())});
    ASSERT_TRUE(r.finished);
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.out, QString());
    ASSERT_EQ(r.errLines.size(), 1) << r.errLines.join(u'\n').toStdString();
    EXPECT_TRUE(r.errLines[0].startsWith(QStringLiteral("oxtavel: ")));
    EXPECT_FALSE(r.errLines[0].startsWith(QStringLiteral("oxtavel: oxtavel:")));
    EXPECT_TRUE(r.errLines[0].contains(QStringLiteral("a-file"))) << r.errLines[0].toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Table, CropsFolder,
    testing::Values(CropsFolderRow{"AFileNotAFolder", QStringLiteral("%1/a-file")},
                    CropsFolderRow{"UnderAFile", QStringLiteral("%1/a-file/crops")}),
    rowName<CropsFolderRow>);

// The cut-outs never go through a link someone put in their folder: the file it names stays as
// it was, and the cut-out takes the link's place. One that cannot be written (a folder in its
// way) is said in one line with one "oxtavel:".
TEST_F(CommandLine, CropsNeverWriteThroughALinkInTheirFolder) {
    const QString set = m_dir.filePath(QStringLiteral("set.pdf"));
    ASSERT_EQ(run({QStringLiteral("--pdf"), set, QStringLiteral("--code=7K2MQX"),
                   QStringLiteral("--set"), QStringLiteral("unit=cm")})
                  .exitCode,
              0);
    const QString crops = m_dir.filePath(QStringLiteral("crops"));
    ASSERT_TRUE(QDir().mkpath(crops));
    const QString precious = m_dir.filePath(QStringLiteral("precious.txt"));
    QFile file(precious);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("a teacher's notes");
    file.close();
    const QString planted = QDir(crops).filePath(QStringLiteral("7K2MQX_1_1.png"));
    ASSERT_TRUE(QFile::link(precious, planted));

    const Outcome r = run({QStringLiteral("--scan"), set, QStringLiteral("--crops"), crops});
    ASSERT_TRUE(r.finished);
    EXPECT_EQ(r.exitCode, 0) << r.errLines.join(u'\n').toStdString();
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("a teacher's notes"));
    EXPECT_FALSE(QFileInfo(planted).isSymLink());
    EXPECT_FALSE(QImage(planted).isNull());
    EXPECT_EQ(QDir(crops).entryList(QDir::Files | QDir::Hidden).size(), 6)
        << "no temporary file left";

    ASSERT_TRUE(QFile::remove(planted));
    ASSERT_TRUE(QDir().mkpath(planted));
    const Outcome blocked = run({QStringLiteral("--scan"), set, QStringLiteral("--crops"), crops});
    EXPECT_EQ(blocked.exitCode, 1);
    ASSERT_EQ(blocked.errLines.size(), 2) << blocked.errLines.join(u'\n').toStdString();
    EXPECT_EQ(blocked.errLines[0], QStringLiteral("oxtavel: 1/1 ページ"));
    EXPECT_TRUE(blocked.errLines[1].startsWith(
        QStringLiteral("oxtavel: %1 に書き出せませんでした: ").arg(planted)))
        << blocked.errLines[1].toStdString();
    EXPECT_EQ(QDir(crops).entryList(QDir::Files | QDir::Hidden).size(), 5)
        << "no temporary file left";
}

namespace {

// Pupils' pages of a class set the program wrote: written on as pupils write, in Breip (a face the
// digit classifier never saw), and saved as one PNG file a page. written(sheet, answer) gives the
// texts of an answer's writing areas for the page's mark, none for an empty answer. Returns the
// files, or none (with a failure) when something could not be made.
QStringList writeOnPages(
    const QString& pdf, int sheets, const QDir& folder,
    const std::function<QStringList(const TSetMark& mark, int answer)>& written) {
    QStringList files;
    for (int k = 1; k <= sheets; ++k) {
        QString failure;
        QImage image = ReadScanPageImage(pdf, k, &failure);
        EXPECT_FALSE(image.isNull()) << failure.toStdString();
        if (image.isNull()) return {};
        image = image.convertToFormat(QImage::Format_Grayscale8);
        const TScanPage page = ReadScanPage(image, ClassSetPageLayout);
        EXPECT_EQ(page.kind, TScanPageKind::Pupil) << page.reason.toStdString();
        if (page.kind != TScanPageKind::Pupil) return {};
        const std::optional<TSetPageLayout> layout = ClassSetPageLayout(*page.mark);
        {
            QPainter pencil(&image);
            pencil.setRenderHint(QPainter::Antialiasing, true);
            pencil.setTransform(page.paperToImage);
            for (int answer = 0; answer < kMarkProblems; ++answer) {
                const QStringList texts = written(*page.mark, answer);
                const auto& blanks = layout->answers[std::size_t(answer)].blanks;
                for (int area = 0; area < int(texts.size()) && area < int(blanks.size()); ++area)
                    test_sheets::writeAsPupil(pencil, blanks[std::size_t(area)], texts[area],
                                              k * 7 + answer * 5 + area * 3,
                                              test_sheets::Hand().font());
            }
        }
        const QString file = folder.filePath(QStringLiteral("scan-%1.png").arg(k));
        EXPECT_TRUE(image.save(file)) << file.toStdString();
        files << file;
    }
    return files;
}

}  // namespace

// The pupils' answers read from a scan of the program's own set: one row an answer of each
// pupil's page, in a UTF-8 file with a byte order mark and CR LF lines; the correct answer, the
// reading at the bar's end and another number suggested as written, empty answers empty.
TEST_F(CommandLine, WritesTheReadingsOfItsOwnClassSet) {
    const QString set = m_dir.filePath(QStringLiteral("set.pdf"));
    ASSERT_EQ(run({QStringLiteral("--pdf"), set, QStringLiteral("--sheets=2"),
                   QStringLiteral("--code=7K2MQX"), QStringLiteral("--set"),
                   QStringLiteral("unit=cm"), QStringLiteral("--set"), QStringLiteral("start=20"),
                   QStringLiteral("--set"), QStringLiteral("spread=15")})
                  .exitCode,
              0);
    const QStringList suggested{QStringLiteral("correct"), QStringLiteral("end"),
                                QStringLiteral("wrong"),   QStringLiteral("empty"),
                                QStringLiteral("empty"),   QStringLiteral("empty")};
    const QStringList files = writeOnPages(
        set, 2, QDir(m_dir.path()), [](const TSetMark& mark, int answer) -> QStringList {
            const TMarkProblem& problem = mark.problems[std::size_t(answer)];
            if (mark.sheet == 2) return {};
            if (answer == 0) return AnswerTexts(problem.length, mark.unit);
            if (answer == 1) return EndReadingTexts(problem, mark.unit);
            if (answer == 2) return AnswerTexts(problem.length + 1, mark.unit);
            return {};
        });
    ASSERT_EQ(files.size(), 2);
    const QString csv = m_dir.filePath(QStringLiteral("readings.csv"));

    const Outcome r = run({QStringLiteral("--scan"), QStringLiteral("scan-1.png"),
                           QStringLiteral("scan-2.png"), QStringLiteral("--readings"), csv});
    ASSERT_TRUE(r.finished);
    EXPECT_EQ(r.exitCode, 0) << r.errLines.join(u'\n').toStdString();
    // The page lines and the summary as without --readings, then where the readings went.
    EXPECT_TRUE(
        r.out.startsWith(QStringLiteral("scan-1.png 1: sheet 7K2MQX 1/2\n"
                                        "scan-2.png 1: sheet 7K2MQX 2/2\n")))
        << r.out.toStdString();
    EXPECT_TRUE(r.out.endsWith(QStringLiteral("読み取った答えを %1 に書き出しました\n").arg(csv)))
        << r.out.toStdString();

    QFile file(csv);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    ASSERT_TRUE(bytes.startsWith("\xEF\xBB\xBF"));
    const QString text = QString::fromUtf8(bytes.mid(3));
    EXPECT_FALSE(text.contains(QRegularExpression(QStringLiteral("[^\r]\n"))));
    QStringList lines = text.split(QStringLiteral("\r\n"));
    ASSERT_EQ(lines.size(), 1 + 12 + 1) << text.toStdString();
    EXPECT_EQ(lines.takeFirst(),
              QStringLiteral("file,page,code,sheet,question,reading,confidence,suggestion"));
    EXPECT_EQ(lines.takeLast(), QString());
    const QRegularExpression row(QStringLiteral(
        "^(scan-[12]\\.png),1,7K2MQX,([12]),([1-6]),([0-9.?]*),([01]\\.[0-9]{3}),(\\w+)$"));
    for (int i = 0; i < lines.size(); ++i) {
        const QRegularExpressionMatch m = row.match(lines[i]);
        ASSERT_TRUE(m.hasMatch()) << lines[i].toStdString();
        const int sheet = i / kMarkProblems + 1;
        const int question = i % kMarkProblems + 1;
        EXPECT_EQ(m.captured(1), QStringLiteral("scan-%1.png").arg(sheet));
        EXPECT_EQ(m.captured(2).toInt(), sheet);
        EXPECT_EQ(m.captured(3).toInt(), question);
        EXPECT_EQ(m.captured(6).toStdString(),
                  (sheet == 1 ? suggested[question - 1] : QStringLiteral("empty")).toStdString())
            << lines[i].toStdString();
        if (m.captured(6) == u"empty") {
            EXPECT_EQ(m.captured(4), QString());
            EXPECT_EQ(m.captured(5), QStringLiteral("1.000"));
        }
    }
}

// Handwriting is read by a module of its own: a plain --scan never loads it or OpenCV; with
// --readings it is loaded.
TEST_F(CommandLine, ReadsAScanWithoutTheReadingModuleUnlessAskedForReadings) {
    const QString set = m_dir.filePath(QStringLiteral("set.pdf"));
    ASSERT_EQ(run({QStringLiteral("--pdf"), set, QStringLiteral("--code=7K2MQX")}).exitCode, 0);
    const QStringList files = writeOnPages(
        set, 1, QDir(m_dir.path()), [](const TSetMark& mark, int answer) -> QStringList {
            if (answer != 0) return {};
            return AnswerTexts(mark.problems[0].length, mark.unit);
        });
    ASSERT_EQ(files.size(), 1);
    const auto loaded = [this](const QStringList& arguments) {
        const Outcome r = run(arguments, QString(), QString(), {QStringLiteral("LD_DEBUG=files")});
        EXPECT_TRUE(r.finished);
        EXPECT_EQ(r.exitCode, 0);
        const QStringList found = r.errLines.filter(QStringLiteral("file="));
        EXPECT_FALSE(found.filter(QStringLiteral("libQt6Core")).isEmpty())
            << "the dynamic loader did not say what it loads";
        return found;
    };
    const QStringList plain = loaded({QStringLiteral("--scan"), files[0]});
    for (const char* name : {"oxtavel_reading.so", "libopencv"})
        EXPECT_EQ(plain.filter(QLatin1String(name)), QStringList{}) << name;
    const QStringList reading =
        loaded({QStringLiteral("--scan"), files[0], QStringLiteral("--readings"),
                m_dir.filePath(QStringLiteral("readings.csv"))});
    EXPECT_FALSE(reading.filter(QStringLiteral("oxtavel_reading.so")).isEmpty());
}

// A readings file that cannot be written is said, with its name and the system's reason, and
// nothing is claimed; the scan's page lines are printed all the same.
TEST_F(CommandLine, SaysWhyTheReadingsCouldNotBeWritten) {
    const QString set = m_dir.filePath(QStringLiteral("set.pdf"));
    ASSERT_EQ(run({QStringLiteral("--pdf"), set, QStringLiteral("--code=7K2MQX")}).exitCode, 0);
    const QString csv = m_dir.filePath(QStringLiteral("no-such-folder/readings.csv"));
    const Outcome r = run({QStringLiteral("--scan"), set, QStringLiteral("--readings"), csv});
    ASSERT_TRUE(r.finished);
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.out.startsWith(set + QStringLiteral(" 1: sheet 7K2MQX 1/1\n")))
        << r.out.toStdString();
    EXPECT_FALSE(r.out.contains(QStringLiteral("読み取った答え")));
    ASSERT_FALSE(r.errLines.isEmpty());
    EXPECT_TRUE(r.errLines.last().startsWith(
        QStringLiteral("oxtavel: %1 に書き出せませんでした: ").arg(csv)))
        << r.errLines.last().toStdString();
    EXPECT_FALSE(QFileInfo::exists(csv));
}
