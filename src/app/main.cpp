// Oxtavel: the program entry. Opens the worksheet window; without a display, or with
// --pdf, writes the worksheet to a PDF file instead. --settings and --set set the panel first.
#include <QApplication>
#include <QCommandLineParser>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QMessageBox>
#include <QSettings>
#include <QTimer>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

#ifdef __GLIBC__
#include <malloc.h>
#endif

#include "model/class_set.h"
#include "model/set_code.h"
#include "model/settings_file.h"
#include "worksheet/app_setup.h"
#include "worksheet/form_oxtavel.h"
#include "worksheet/settings_io.h"
#include "worksheet/sheet_view.h"

namespace {

const char* const kDefaultPdf = "worksheet.pdf";
const QString kLastFolderKey = QStringLiteral("folders/last");

// Exit codes: 1 when the sheet could not be made or written, 2 for a wrong command line.
constexpr int kExitFailure = 1;
constexpr int kExitUsage = 2;

// Blocks of memory up to this size are taken from the heap and kept there once freed.
constexpr int kLargeBufferBytes = 64 << 20;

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

// While the window system comes up, Qt's messages are held back: if it cannot, Qt aborts
// with a page about platform plugins; one plain line says what happened instead.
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
            std::fprintf(stderr,
                         "oxtavel: cannot open the display \"%s\"; without a display, "
                         "\"oxtavel --pdf FILE\" writes the worksheet to a PDF file\n",
                         qPrintable(displayName()));
            std::fflush(stderr);
            std::_Exit(kExitFailure);
        }
        held.emplace_back(type, text);
    }

    static void begin() {
        holding = true;
        previous = qInstallMessageHandler(&StartupMessages::handle);
    }

    // The window system is up: what was held back is said after all.
    static void end() {
        holding = false;
        for (const auto& [type, text] : held) previous(type, QMessageLogContext(), text);
        held.clear();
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

int usageError(const QString& message) {
    std::fprintf(stderr, "oxtavel: %s\nTry \"oxtavel --help\" for more information.\n",
                 qPrintable(message));
    return kExitUsage;
}

// A settings file or --set that cannot be used: the one line that says why, nothing else.
int settingsError(const QString& message) {
    std::fprintf(stderr, "oxtavel: %s\n", qPrintable(message));
    return kExitUsage;
}

// The settings of --settings FILE, then of each --set KEY=VALUE in order, checked whole before
// anything is made; or the exit code of the line that says what is wrong.
std::optional<int> readSettings(const QString& file, const QStringList& assignments,
                                TSettingsChange* change) {
    if (!file.isNull()) {
        const TSettingsFileRead read = ReadSettingsFile(file);
        if (!read.ok()) return settingsError(read.error);
        *change = read.change;
    }
    for (const QString& assignment : assignments) {
        const TSettingsParse parsed = ParseSettingAssignment(assignment);
        if (!parsed.ok())
            return settingsError(
                SettingsErrorText(QStringLiteral("--set %1").arg(assignment), *parsed.error));
        change->mergeFrom(parsed.change);
    }
    return std::nullopt;
}

// Writes a PDF file with write and says where it went, or why it could not, in one line.
int writeFile(const QString& fileName, const std::function<TPdfResult(const QString&)>& write,
              const std::function<QString()>& whatWasWritten) {
    const QString shown = QDir::toNativeSeparators(QFileInfo(fileName).absoluteFilePath());
    const TPdfResult result = write(fileName);
    if (!result.written()) {
        std::fprintf(stderr, "oxtavel: cannot write %s: %s\n", qPrintable(shown),
                     qPrintable(result.reason));
        return kExitFailure;
    }
    std::printf("%s written to %s\n", qPrintable(whatWasWritten()), qPrintable(shown));
    return 0;
}

int writePdf(const TFormOxtavel& form, const QString& fileName) {
    return writeFile(
        fileName, [&](const QString& path) { return form.WritePdf(path); },
        [] { return QStringLiteral("Worksheet"); });
}

int writeClassSet(TFormOxtavel& form, const QString& fileName,
                  const TFormOxtavel::TClassSetRequest& set) {
    return writeFile(
        fileName, [&](const QString& path) { return form.WriteClassSetPdf(path, set); },
        [&] {
            return QStringLiteral("Set %1: %2 %3 (answers: %4)")
                .arg(set.code)
                .arg(set.sheets)
                .arg(set.sheets == 1 ? QStringLiteral("sheet") : QStringLiteral("sheets"))
                .arg(AnswerPlacementName(set.answers));
        });
}

}  // namespace

int main(int argc, char** argv) {
#ifdef __GLIBC__
    // A PDF page's content is built in buffers of some megabytes, which glibc would map and
    // unmap afresh for every page; kept on the heap they cost no page faults, and a class set
    // of 60 pages is written about a sixth faster. The peak stays that of one page.
    mallopt(M_MMAP_THRESHOLD, kLargeBufferBytes);
    mallopt(M_TRIM_THRESHOLD, kLargeBufferBytes);
#endif
    QStringList arguments;
    for (int i = 0; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);

    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral(
            "Makes printable length-measurement worksheets. With no option it opens the worksheet\n"
            "window; without a display it writes the worksheet to %1 instead.")
            .arg(QLatin1String(kDefaultPdf)));
    const QCommandLineOption helpOption = parser.addHelpOption();
    const QCommandLineOption versionOption = parser.addVersionOption();
    const QCommandLineOption pdfOption(
        QStringLiteral("pdf"),
        QStringLiteral("Write one sheet to <file> as a landscape PDF page, and quit. Nothing is "
                       "printed."),
        QStringLiteral("file"));
    parser.addOption(pdfOption);
    const QCommandLineOption sheetsOption(
        QStringLiteral("sheets"),
        QStringLiteral("With --pdf: a class set of <n> different sheets (%1-%2), one page each.")
            .arg(kMinSheets)
            .arg(kMaxSheets),
        QStringLiteral("n"));
    const QCommandLineOption answersOption(
        QStringLiteral("answers"),
        QStringLiteral("With --pdf: answer keys - none, each (after each sheet), end (all after "
                       "the sheets) or only (the keys alone). Default: none."),
        QStringLiteral("keys"));
    const QCommandLineOption codeOption(
        QStringLiteral("code"),
        QStringLiteral("With --pdf: the set code of a set made before (six characters), to make "
                       "the same sheets and keys again. Default: a new code, which is printed."),
        QStringLiteral("code"));
    parser.addOptions({sheetsOption, answersOption, codeOption});
    const QCommandLineOption settingsOption(
        QStringLiteral("settings"),
        QStringLiteral("Set the panel from the settings file <file> (as the window's 設定を保存 "
                       "writes it) before the sheet is made, in the window or with --pdf."),
        QStringLiteral("file"));
    const QCommandLineOption setOption(
        QStringLiteral("set"),
        QStringLiteral("Set one setting, after --settings; may be given again. <key> is one of "
                       "margins, lines, figures, scale-min, scale-max, board, length-min, "
                       "length-max, step, start, spread, bar, unit (e.g. --set step=10)."),
        QStringLiteral("key=value"));
    parser.addOptions({settingsOption, setOption});
    // What a file manager passes when a settings file is opened with Oxtavel.
    parser.addPositionalArgument(
        QStringLiteral("file"),
        QStringLiteral("A settings file to open, the same as --settings <file>."),
        QStringLiteral("[file]"));

    if (!parser.parse(arguments)) return usageError(parser.errorText());
    if (parser.positionalArguments().size() > 1)
        return usageError(
            QStringLiteral("unexpected argument \"%1\"").arg(parser.positionalArguments().at(1)));
    if (parser.isSet(pdfOption) && parser.value(pdfOption).isEmpty())
        return usageError(QStringLiteral("--pdf needs a file name"));

    // A class set: any of its options asks for one; plain --pdf stays one plain sheet.
    const bool classSet =
        parser.isSet(sheetsOption) || parser.isSet(answersOption) || parser.isSet(codeOption);
    TFormOxtavel::TClassSetRequest set;
    set.sheets = 1;
    set.answers = TAnswerPlacement::None;
    if (classSet && !parser.isSet(pdfOption))
        return usageError(QStringLiteral("--sheets, --answers and --code go with --pdf FILE"));
    if (parser.isSet(sheetsOption)) {
        bool number = false;
        set.sheets = parser.value(sheetsOption).toInt(&number);
        if (!number || set.sheets < kMinSheets || set.sheets > kMaxSheets)
            return usageError(QStringLiteral("--sheets takes a whole number from %1 to %2")
                                  .arg(kMinSheets)
                                  .arg(kMaxSheets));
    }
    if (parser.isSet(answersOption)) {
        const std::optional<TAnswerPlacement> answers =
            AnswerPlacementFromName(parser.value(answersOption));
        if (!answers) return usageError(QStringLiteral("--answers takes none, each, end or only"));
        set.answers = *answers;
    }
    if (parser.isSet(codeOption)) {
        const std::optional<QString> code = ParseSetCode(parser.value(codeOption));
        if (!code) return usageError(QStringLiteral("--code: ") + SetCodeRule());
        set.code = *code;
    }

    const bool asksOnly = parser.isSet(helpOption) || parser.isSet(versionOption);
    const QStringList settingsFiles = parser.values(settingsOption) + parser.positionalArguments();
    if (settingsFiles.size() > 1)
        return usageError(QStringLiteral("one settings file at a time (--settings or a file)"));
    if (!settingsFiles.isEmpty() && settingsFiles.constFirst().isEmpty())
        return usageError(QStringLiteral("--settings needs a file name"));
    TSettingsChange settings;
    if (!asksOnly) {
        const QString file = settingsFiles.value(0);
        if (const std::optional<int> exit = readSettings(file, parser.values(setOption), &settings))
            return *exit;
    }
    const bool window = !asksOnly && !parser.isSet(pdfOption) && hasDisplay();
    // Without a window system the sheet is still made, off-screen, and written to a file.
    if (!window && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");

    StartupMessages::begin();
    QApplication app(argc, argv);
    StartupMessages::end();
    QApplication::setApplicationName(QStringLiteral("Oxtavel"));
    QApplication::setApplicationVersion(QStringLiteral(PROJECT_VERSION));
    if (parser.isSet(helpOption)) parser.showHelp(0);
    if (parser.isSet(versionOption)) parser.showVersion();

    SetUpApplication(app);
    TFormOxtavel form;
    ApplySettingsChange(form, settings);

    if (!window && classSet) {
        if (set.code.isEmpty())
            set.code = NewSetCode(std::uint64_t(QDateTime::currentMSecsSinceEpoch()));
        return writeClassSet(form, parser.value(pdfOption), set);
    }
    if (!window)
        return writePdf(form, parser.isSet(pdfOption) ? parser.value(pdfOption)
                                                      : QString::fromLatin1(kDefaultPdf));

    form.SetErrorReporter([&form](const QString& message) {
        std::fprintf(stderr, "oxtavel: %s\n", qPrintable(message));
        QMessageBox::critical(&form, form.windowTitle(), message);
    });
    form.SetNoticeReporter([&form](const QString& message) {
        std::fprintf(stderr, "oxtavel: %s\n", qPrintable(message));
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
