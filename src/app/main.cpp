// Oxtavel: the program entry. Reads the command line whole, then opens the worksheet window or
// writes the file it asks for (without a display, the worksheet to a PDF file).
#include <QApplication>
#include <cstdio>
#include <cstdlib>
#include <vector>

#ifdef __GLIBC__
#include <malloc.h>
#endif

#include "app/command_line.h"
#include "app/run.h"
#include "ruler/fonts.h"
#include "worksheet/app_setup.h"
#include "worksheet/form_oxtavel.h"
#include "worksheet/grading_window.h"
#include "worksheet/settings_io.h"
#include "worksheet/sheet_view.h"

namespace {

// Blocks of memory up to this size are taken from the heap and kept there once freed.
constexpr int kLargeBufferBytes = 64 << 20;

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
    const TCommandLine line = ParseCommandLine(arguments, ProgramEnvironment());
    if (!line.ok()) {
        WriteText(stderr, CommandLineErrorText(*line.error));
        return line.error->exitCode;
    }
    const TCommandPlan& plan = line.plan;
    if (plan.action == TCommandAction::PrintHelp || plan.action == TCommandAction::PrintVersion) {
        WriteText(stdout, plan.action == TCommandAction::PrintHelp ? HelpText() : VersionText());
        return 0;
    }

    const bool window =
        plan.action == TCommandAction::OpenWindow || plan.action == TCommandAction::GradeWindow;
    // A file is made off-screen: it needs no window system, whatever QT_QPA_PLATFORM names.
    if (!window) qputenv("QT_QPA_PLATFORM", "offscreen");
    HoldStartupMessages();
    QApplication app(argc, argv);
    ReleaseStartupMessages();
    QApplication::setApplicationName(QStringLiteral("Oxtavel"));
    QApplication::setApplicationVersion(QStringLiteral(PROJECT_VERSION));
    SetUpApplication(app);

    // A scan is read without a sheet: nothing of the window is made.
    if (plan.action == TCommandAction::ReadScan) return ReadScanFiles(plan);
    if (plan.action == TCommandAction::WriteGradingReports) return WriteGradingReports(plan);
    if (plan.action == TCommandAction::GradeWindow)
        return RunGradingWindow(plan.scanFiles,
                                plan.roster ? plan.roster->pupils : std::vector<TPupil>());

    // A run without a window shows no text of Qt's own: its font is the form's. Qt lays out a
    // line edit's text in the application's font before the edit takes its parent's, and in a
    // desktop font that meant two more faces and a fallback search of fontconfig at start-up.
    // All its text goes onto paper, so it is not hinted (ruler/fonts.h).
    if (!window) {
        SetTextForPaperOnly(true);
        QApplication::setFont(TFormOxtavel::FilesOnlyFont());
    }
    TFormOxtavel form(nullptr, window ? TFormOxtavel::TUse::Window : TFormOxtavel::TUse::FilesOnly);
    ApplySettingsChange(form, plan.fileSettings);
    ApplySettingsChange(form, plan.setSettings);
    if (window) GiveIconAfterFirstPaint(*form.SheetView());
    const int exitCode = window ? RunWindow(form) : WriteOutputs(form, plan);
    // Everything the run makes is written and closed: tearing the window's objects and Qt down
    // one by one would only give back memory that the process's end gives back at once, and
    // takes a tenth of a one-page PDF's time.
    std::fflush(nullptr);
    std::_Exit(exitCode);
}
