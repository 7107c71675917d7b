#include "app/run.h"

#include <QApplication>
#include <QMessageBox>
#include <QSettings>
#include <QTimer>
#include <cstdlib>
#include <utility>
#include <vector>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <functional>
#include <numeric>

#include <fcntl.h>
#include <unistd.h>

#include "grading/class_report.h"
#include "grading/grading_csv.h"
#include "grading/grading_file.h"
#include "grading/readings_csv.h"
#include "grading/return_pdf.h"
#include "grading/scan_readings.h"
#include "model/set_code.h"
#include "model/user_text.h"
#include "output/file_writer.h"
#include "output/sheet_pages.h"
#include "scan/answer_reading.h"
#include "scan/scan_reader.h"
#include "scan/scan_report.h"
#include "worksheet/form_oxtavel.h"
#include "worksheet/settings_io.h"
#include "worksheet/sheet_view.h"

namespace {

const QString kLastFolderKey = QStringLiteral("folders/last");

bool hasDisplay() {
    return !qEnvironmentVariableIsEmpty("DISPLAY") ||
           !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
}

// The display Qt is about to open, for the one line that says it could not.
QString displayName() {
    if (!qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") &&
        (qEnvironmentVariableIsEmpty("DISPLAY") ||
         qEnvironmentVariable("QT_QPA_PLATFORM").startsWith(QLatin1String("wayland"))))
        return qEnvironmentVariable("WAYLAND_DISPLAY");
    return qEnvironmentVariable("DISPLAY");
}

struct StartupMessages {
    static inline bool holding = false;
    static inline QtMessageHandler previous = nullptr;
    static inline std::vector<std::pair<QtMsgType, QString>> held;

    static void handle(QtMsgType type, const QMessageLogContext& context, const QString& text) {
        if (!holding) {
            previous(type, context, text);
            return;
        }
        if (type == QtFatalMsg) {
            WriteText(stderr, DisplayFailureText(displayName()));
            std::_Exit(kExitFailure);
        }
        held.emplace_back(type, text);
    }
};

// Quits once the sheet has been painted for the first time (start-up timing).
class QuitAfterFirstPaint : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint) QTimer::singleShot(0, qApp, &QCoreApplication::quit);
        return QObject::eventFilter(watched, event);
    }
};

// Says where a file went, or why it could not be written: success only once it is complete.
int reportWrite(const TPdfResult& result, const QString& path, const QString& written) {
    if (!result.written()) {
        WriteText(stderr, CannotWriteText(path, result.reason));
        return kExitFailure;
    }
    WriteText(stdout, written);
    return 0;
}

// Says a message of the window on standard error too, for whoever started it from a terminal.
void echo(const QString& message) {
    WriteText(stderr, ProgramMessageText(message));
}

// Two names of one file: the canonical paths where the files exist, else the clean absolute ones.
bool sameFile(const QString& a, const QString& b) {
    const auto identity = [](const QString& path) {
        const QFileInfo info(path);
        const QString canonical = info.canonicalFilePath();
        return canonical.isEmpty() ? QDir::cleanPath(info.absoluteFilePath()) : canonical;
    };
    return identity(a) == identity(b);
}

// The folder for the cut-outs, made when it is not there yet, checked before a scan is read so
// that a teacher does not wait for a long scan to learn the folder cannot be used. Returns why
// it cannot, or an empty text.
QString prepareCutOutFolder(const QString& folder) {
    const QString shown = ShownText(QDir::toNativeSeparators(folder), 4096);
    const QFileInfo info(folder);
    if (info.exists() && !info.isDir())
        return QStringLiteral(
                   "%1 はフォルダではありません。切り抜きを書き出すフォルダを"
                   "指定してください。")
            .arg(shown);
    if (!info.exists() && !QDir().mkpath(folder))
        return QStringLiteral("フォルダ %1 を作れません。書き込める場所を指定してください。")
            .arg(shown);
    // Writing a file there takes the right to write into it and to reach it.
    if (::access(QFile::encodeName(folder).constData(), W_OK | X_OK) != 0)
        return QStringLiteral(
                   "フォルダ %1 に書き込めません（%2）。書き込める場所を指定して"
                   "ください。")
            .arg(shown, qt_error_string(errno));
    return QString();
}

// Writes bytes as the file name in folder, all or nothing and never through a symbolic link
// that someone put there: the bytes go to a new file of the folder's own (O_EXCL creates it and
// does not follow a link), which then takes the name's place. rename() replaces the name itself,
// whatever it pointed to; the file a planted link names stays as it was.
TFileResult writeFileNoFollow(const QString& folder, const QString& name, const QByteArray& bytes) {
    const auto failed = [](int error) {
        return TFileResult{TFileResult::Status::Failed, qt_error_string(error)};
    };
    const QByteArray target = QFile::encodeName(QDir(folder).filePath(name));
    QByteArray temporary;
    int fd = -1;
    for (int attempt = 0; fd < 0; ++attempt) {
        temporary = QFile::encodeName(QDir(folder).filePath(
            QStringLiteral(".%1.%2-%3.part").arg(name).arg(::getpid()).arg(attempt)));
        fd = ::open(temporary.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                    0666);
        if (fd < 0 && (errno != EEXIST || attempt > 100)) return failed(errno);
    }
    int error = 0;
    for (qsizetype done = 0; done < bytes.size() && error == 0;) {
        const ssize_t written =
            ::write(fd, bytes.constData() + done, std::size_t(bytes.size() - done));
        if (written > 0)
            done += written;
        else if (written < 0 && errno != EINTR)
            error = errno;
        else if (written == 0)
            error = EIO;
    }
    if (error == 0 && ::fsync(fd) != 0) error = errno;
    if (::close(fd) != 0 && error == 0) error = errno;
    if (error == 0 && ::rename(temporary.constData(), target.constData()) != 0) error = errno;
    if (error != 0) {
        ::unlink(temporary.constData());
        return failed(error);
    }
    return {TFileResult::Status::Written, QString()};
}

// Writes the cut-outs of each pupil's page read (the first of a sheet scanned twice) into folder.
// Returns the message that says why one could not be written, or an empty text.
QString writeCutOuts(const TScanResult& result, const QString& folder) {
    for (const TScanPage& page : result.pages) {
        if (page.kind != TScanPageKind::Pupil || page.duplicateOf >= 0) continue;
        for (int question = 0; question < kMarkProblems; ++question) {
            const auto& areas = page.answers[std::size_t(question)];
            for (int area = 0; area < int(areas.size()); ++area) {
                QByteArray png;
                QBuffer buffer(&png);
                buffer.open(QIODevice::WriteOnly);
                areas[std::size_t(area)].image.save(&buffer, "PNG");
                const QString name =
                    CutOutFileName(*page.mark, question + 1, area, int(areas.size()));
                if (const TFileResult written = writeFileNoFollow(folder, name, png);
                    !written.written())
                    return CannotWriteMessage(QDir(folder).filePath(name), written.reason);
            }
        }
    }
    return QString();
}

// Reads the pupils' answers of each page the readings file has rows for and writes the file.
// Returns the message that says why they could not be read or written, or an empty text.
QString writeReadings(const TScanResult& result, const QString& path) {
    std::vector<int> all(result.pages.size());
    std::iota(all.begin(), all.end(), 0);
    const TScanReadings read = ReadScanAnswers(result, all, ClassSetPageLayout);
    if (!read.failure.isEmpty())
        return QStringLiteral("生徒の答えを読めませんでした: %1").arg(read.failure);
    const std::vector<TPageReading>& readings = read.pages;
    if (const TFileResult written = WriteReadingsCsv(path, result, readings); !written.written())
        return CannotWriteMessage(path, written.reason);
    return QString();
}

}  // namespace

int WriteGradingReports(const TCommandPlan& plan) {
    const TGradingRead read = ReadGradingFile(plan.gradingFile);
    if (!read.grading) {
        WriteText(stderr, ProgramMessageText(read.error));
        return kExitFailure;
    }
    const TGrading& grading = *read.grading;
    // A report never replaces the scan it was graded from.
    for (const QString& output : plan.outputs())
        for (const TScanFileFingerprint& scan : grading.scanFiles)
            if (sameFile(output, scan.path)) {
                WriteText(stderr, ProgramMessageText(
                                      QStringLiteral("書き出す先 %1 は、採点したスキャンの"
                                                     "ファイルです。スキャンを消さないよう、別の"
                                                     "名前を指定してください。")
                                          .arg(ShownText(output, 4096))));
                return kExitUsage;
            }
    struct Report {
        QString path;
        QString what;
        std::function<TFileResult()> write;
    };
    const std::vector<Report> reports = {
        {plan.reportPdf, QStringLiteral("クラスの結果"),
         [&] { return WriteClassReportPdf(grading, plan.reportPdf); }},
        {plan.reportCsv, QStringLiteral("クラスの結果（CSV）"),
         [&] { return WriteGradingCsv(plan.reportCsv, grading); }},
        {plan.returnsPdf, QStringLiteral("返却用のページ"),
         [&] { return WriteReturnPdf(grading, plan.returnsPdf, ClassSetPageLayout); }},
    };
    int status = 0;
    for (const Report& report : reports) {
        if (report.path.isEmpty()) continue;
        const TFileResult result = report.write();
        if (result.written()) {
            WriteText(stdout, QStringLiteral("%1を %2 に書き出しました\n")
                                  .arg(report.what,
                                       ShownText(QFileInfo(report.path).absoluteFilePath(), 4096)));
        } else {
            WriteText(stderr, CannotWriteText(report.path, result.reason));
            status = kExitFailure;
        }
    }
    return status;
}

int ReadScanFiles(const TCommandPlan& plan) {
    if (!plan.cropsDir.isEmpty()) {
        if (const QString error = prepareCutOutFolder(plan.cropsDir); !error.isEmpty()) {
            WriteText(stderr, ProgramMessageText(error));
            return kExitFailure;
        }
    }
    // A line a page on standard error, whether or not it is a terminal: a script reads the page
    // lines on standard output, which stay as they are, and a log of standard error shows how far
    // a run that was stopped came.
    const TScanResult result =
        ReadScan(plan.scanFiles, ClassSetPageLayout, [](int done, int total) {
            WriteText(stderr, ProgramMessageText(ScanProgressText(done, total)));
            return true;
        });
    QString text;
    for (int i = 0; i < int(result.pages.size()); ++i) text += ScanPageLine(result, i) + u'\n';
    for (const QString& line : ScanSummaryLines(result)) text += line + u'\n';
    WriteText(stdout, text);
    if (!plan.cropsDir.isEmpty()) {
        if (const QString error = writeCutOuts(result, plan.cropsDir); !error.isEmpty()) {
            WriteText(stderr, ProgramMessageText(error));
            return kExitFailure;
        }
    }
    if (!plan.readingsCsv.isEmpty()) {
        if (const QString error = writeReadings(result, plan.readingsCsv); !error.isEmpty()) {
            WriteText(stderr, ProgramMessageText(error));
            return kExitFailure;
        }
        WriteText(stdout,
                  QStringLiteral("読み取った答えを %1 に書き出しました\n")
                      .arg(ShownText(QFileInfo(plan.readingsCsv).absoluteFilePath(), 4096)));
    }
    return ScanFullyRead(result) ? 0 : kExitFailure;
}

TCommandLineEnvironment ProgramEnvironment() {
    TCommandLineEnvironment environment;
    environment.display = hasDisplay();
    environment.readSettingsFile = [](const QString& path, TSettingsChange* change) {
        const TSettingsFileRead read = ReadSettingsFile(path);
        *change = read.change;
        return read.error;
    };
    return environment;
}

void HoldStartupMessages() {
    StartupMessages::holding = true;
    StartupMessages::previous = qInstallMessageHandler(&StartupMessages::handle);
}

void ReleaseStartupMessages() {
    StartupMessages::holding = false;
    for (const auto& [type, text] : StartupMessages::held)
        StartupMessages::previous(type, QMessageLogContext(), text);
    StartupMessages::held.clear();
}

// The one place that asks for the files a run writes.
int WriteOutputs(TFormOxtavel& form, TCommandPlan plan) {
    if (plan.action == TCommandAction::WriteClassSetPdf) {
        if (plan.classSet.code.isEmpty()) plan.classSet.code = NewSetCodeNow();
        return reportWrite(WriteClassSetPdf(form, plan.pdfPath, plan.classSet), plan.pdfPath,
                           ClassSetWrittenText(plan.classSet, plan.pdfPath));
    }
    return reportWrite(WriteSheetPdf(form, plan.pdfPath), plan.pdfPath,
                       SheetWrittenText(plan.pdfPath));
}

int RunWindow(TFormOxtavel& form) {
    form.SetErrorReporter([&form](const QString& message) {
        echo(message);
        QMessageBox::critical(&form, form.windowTitle(), message);
    });
    form.SetNoticeReporter([&form](const QString& message) {
        echo(message);
        QMessageBox::information(&form, form.windowTitle(), message);
    });
    if (qEnvironmentVariableIntValue("OXTAVEL_QUIT_AFTER_FIRST_PAINT") == 1)
        form.SheetView()->installEventFilter(new QuitAfterFirstPaint(&form));
    // The folder the file dialogs open in is remembered from one run to the next; nothing else
    // is, so every start shows the sheet's own defaults.
    QSettings memory(QStringLiteral("Oxtavel"), QStringLiteral("Oxtavel"));
    const QString lastFolder = memory.value(kLastFolderKey).toString();
    form.SetLastFolder(lastFolder);
    form.show();
    const int exitCode = QApplication::exec();
    if (!form.LastFolder().isEmpty() && form.LastFolder() != lastFolder)
        memory.setValue(kLastFolderKey, form.LastFolder());
    return exitCode;
}
