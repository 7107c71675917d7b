#pragma once

// Support for the end-to-end tests: child processes that never outlive the test, a private Xvfb,
// the real program inside it driven with xdotool, screen grabs, and the PDF tools of poppler.
// Every wait is bounded; every function that can fail says why in *error.

#include <QByteArray>
#include <QImage>
#include <QMap>
#include <QPoint>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <functional>
#include <memory>
#include <string>

namespace e2e {

// Paths compiled in by CMake.
QString programPath();
QString grabScreenPath();

// Milliseconds.
inline constexpr int kToolTimeout = 30'000;
inline constexpr int kWindowTimeout = 60'000;  // generous: the sanitizer build starts slowly
inline constexpr int kSettleTimeout = 15'000;
// No menu bar is taller than this (pixels).
inline constexpr int kMaxMenuBarHeight = 60;

// Polls condition every intervalMs until it returns true or timeoutMs have passed.
bool waitUntil(const std::function<bool()>& condition, int timeoutMs, int intervalMs = 100);

struct ToolResult {
    bool finished = false;  // false: did not start, crashed, or was killed at the timeout
    int exitCode = -1;
    QByteArray out;
    QByteArray err;

    bool ok() const { return finished && exitCode == 0; }
    QString describe() const;
};

// Runs a program to its end, killing it at the timeout.
ToolResult runTool(const QString& program, const QStringList& args, int timeoutMs = kToolTimeout,
                   const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment());

// A child process whose standard output and error go to files of its own. The destructor stops
// it, and the kernel kills it if the test process dies first (PR_SET_PDEATHSIG).
class ChildProcess {
public:
    ChildProcess();
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    bool start(const QString& program, const QStringList& args, const QProcessEnvironment& env,
               QString* error);
    bool isRunning() const;
    qint64 pid() const;
    // Terminates, then kills after a grace period; returns once the process is gone.
    void stop();
    // Waits for the process to end by itself; false at the timeout.
    bool waitForExit(int timeoutMs);
    int exitCode() const;
    bool crashed() const;
    QString stdoutText() const;
    QString stderrText() const;
    QString describe() const;  // program, state and the tail of its output, for failure messages

private:
    QTemporaryDir m_dir;
    mutable QProcess m_process;  // mutable: isRunning() takes in an end that has happened
    QString m_program;
};

// A private X server on a display number that Xvfb chooses itself (-displayfd), 1280 x 1024 at
// 96 dots per inch, without TCP, never reset between clients, answering when start() returns.
class XServer {
public:
    static std::unique_ptr<XServer> start(QString* error);
    ~XServer();

    QString display() const { return m_display; }
    // The system environment with DISPLAY set to this server, QT_QPA_PLATFORM=xcb, no Wayland, and
    // no CUPS_SERVER of the test's environment.
    QProcessEnvironment environment() const;
    QImage grabScreen(QString* error) const;
    ToolResult xdotool(const QStringList& args, int timeoutMs = kToolTimeout) const;
    QString describe() const;  // display, state and Xvfb's output, for failure messages

private:
    XServer() = default;
    ChildProcess m_xvfb;
    QTemporaryDir m_runtimeDir;  // XDG_RUNTIME_DIR for the clients, so Qt does not complain
    QString m_display;
};

// The real program in an XServer, found by its window caption.
class ProgramWindow {
public:
    // cupsServer: the CUPS_SERVER of the program, a test's private scheduler; empty leaves the
    // program the machine's CUPS, for tests that never print.
    static std::unique_ptr<ProgramWindow> start(const XServer& x, QString* error,
                                                const QString& cupsServer = QString());
    ~ProgramWindow();

    ChildProcess& process() { return m_process; }
    QString windowId() const { return m_window; }
    // The sheet's area, below the menu bar, in screen coordinates: "client coordinates" below are
    // relative to its top-left corner, as the sheet's design is.
    QRect clientRect() const { return m_client; }
    // The whole window in screen coordinates, and the menu bar's height above the sheet.
    QRect windowRect() const { return m_windowRect; }
    int menuBarHeight() const { return m_client.top() - m_windowRect.top(); }
    // A left click at a point in client coordinates.
    bool click(QPoint client, QString* error);
    // The client area of one screen grab.
    QImage grabClient(QString* error) const;
    // The client area once two grabs in a row agree (the window has finished repainting).
    QImage settledClient(QString* error) const;
    // Visible top-level windows of the program's process, main window included.
    QStringList visibleWindows() const;
    // Gives the keyboard focus to a window and types a key (xdotool key names).
    bool pressKeyIn(const QString& window, const QString& key, QString* error);
    // Gives the keyboard focus to a window and types text, character by character.
    bool typeIn(const QString& window, const QString& text, QString* error);
    // Waits for a visible window of the program other than the main window, e.g. a dialog.
    QString waitForOtherWindow(int timeoutMs) const;

private:
    explicit ProgramWindow(const XServer& x) : m_x(x) {}
    bool readClientRect(QString* error);

    const XServer& m_x;
    ChildProcess m_process;
    QString m_window;
    QRect m_windowRect;
    QRect m_client;
};

// poppler-utils
QMap<QString, QString> pdfInfo(const QString& pdf, QString* error);
QString pdfText(const QString& pdf, QString* error);
// Renders page 1 at the given resolution, with the page's /Rotate applied as a viewer would.
QImage renderPdfPage(const QString& pdf, int dpi, QString* error);

// Faults one per line, for EXPECT_EQ(..., "").
std::string joinedLines(const QStringList& faults);

// Saves an image next to the test's output for a person to look at after a failure; returns the
// path or an empty string.
QString keepForInspection(const QImage& image, const QString& name);

}  // namespace e2e
