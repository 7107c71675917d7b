#include "app/run.h"

#include <QApplication>
#include <QMessageBox>
#include <QSettings>
#include <QTimer>
#include <cstdlib>
#include <utility>
#include <vector>

#include "model/set_code.h"
#include "output/sheet_pages.h"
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
    WriteText(stderr, QStringLiteral("oxtavel: %1\n").arg(message));
}

}  // namespace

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
