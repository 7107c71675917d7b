/*
 * Runs outside programs for the tests and turns what they print or write into values a test can
 * check. Short-lived tools go through runTool(), which returns their whole output; Xvfb and the
 * program under test are held by ChildProcess, whose output can be read while they run.
 * XServer::start() must succeed first, because its environment() carries the display to each
 * xdotool call, each screen grab and the program. ProgramWindow then finds the window, measures it
 * once and uses that geometry for later clicks and grabs. State that changes in another process is
 * polled through waitUntil(). The PDF functions need no display and stand apart from the X
 * classes.
 */
#include "e2e_support.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QThread>

#include <sys/prctl.h>
#include <unistd.h>
#include <csignal>

namespace e2e {

QString programPath() {
    return QStringLiteral(OXTAVEL_PROGRAM);
}
QString grabScreenPath() {
    return QStringLiteral(OXTAVEL_GRAB_SCREEN);
}

namespace {

constexpr int kStopGrace = 3'000;  // ms between SIGTERM and SIGKILL

QString tail(const QString& text, int lines = 15) {
    const QStringList all = text.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // Counts from the end over non-empty lines: 40 lines give mid(25), the last 15, while 3 lines
    // give mid(0), all of them.
    return all.mid(qMax(0, all.size() - lines)).join(QLatin1Char('\n'));
}

QString readFile(const QString& path) {
    QFile file(path);
    // A file that cannot be opened reads as empty text, so callers cannot tell it from a child
    // that wrote nothing.
    if (!file.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(file.readAll());
}

// Children die with the test process even when it is killed by CTest's timeout.
void dieWithParent() {
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    // If the parent died before prctl() took effect, no signal will come any more. A parent id of
    // 1 shows that the child has already been handed to init, so it leaves before running the
    // program.
    if (::getppid() == 1) ::_exit(127);
}

}  // namespace

// The timeout limits when polling stops, not how long one call of condition takes: a condition
// that runs a tool can overrun it by that tool's own timeout.
bool waitUntil(const std::function<bool()>& condition, int timeoutMs, int intervalMs) {
    QDeadlineTimer deadline(timeoutMs);
    for (;;) {
        // The condition is tested before the deadline, so it runs at least once even with a
        // timeout of 0, and once more after the last sleep.
        if (condition()) return true;
        if (deadline.hasExpired()) return false;
        // The last sleep is cut to the time left plus 1 ms, so that it ends past the deadline:
        // with an interval of 200 and 50 ms left it sleeps 51 ms, not 200.
        QThread::msleep(
            static_cast<unsigned long>(qMin<qint64>(intervalMs, deadline.remainingTime() + 1)));
    }
}

QString ToolResult::describe() const {
    // Without a normal end the exit code means nothing, so only the error text is given.
    if (!finished)
        return QStringLiteral("did not finish; stderr: %1").arg(QString::fromUtf8(err).trimmed());
    return QStringLiteral("exit code %1; stderr: %2")
        .arg(exitCode)
        .arg(tail(QString::fromUtf8(err)));
}

ToolResult runTool(const QString& program, const QStringList& args, int timeoutMs,
                   const QProcessEnvironment& env) {
    ToolResult result;
    QProcess process;
    process.setProcessEnvironment(env);
    process.setChildProcessModifier(dieWithParent);
    process.start(program, args);
    if (!process.waitForStarted(timeoutMs)) {
        // finished stays false and exitCode stays -1, so ok() is false; the reason travels in err,
        // where describe() picks it up.
        result.err =
            QStringLiteral("%1 did not start: %2").arg(program, process.errorString()).toUtf8();
        return result;
    }
    // A tool that reads its standard input sees the end of it at once instead of waiting until the
    // timeout.
    process.closeWriteChannel();
    if (!process.waitForFinished(timeoutMs)) {
        process.kill();
        // Waiting after the kill lets QProcess take in the child's end and its remaining output,
        // so that the partial output still reaches the result.
        process.waitForFinished(kStopGrace);
        result.out = process.readAllStandardOutput();
        result.err = process.readAllStandardError() +
                     QStringLiteral("\n%1 killed after %2 ms").arg(program).arg(timeoutMs).toUtf8();
        return result;
    }
    // A tool ended by a signal counts as not finished, whatever its exit code says.
    result.finished = process.exitStatus() == QProcess::NormalExit;
    result.exitCode = process.exitCode();
    result.out = process.readAllStandardOutput();
    result.err = process.readAllStandardError();
    return result;
}

// ChildProcess

ChildProcess::ChildProcess() {
    // The modifier runs in the child between fork and exec, so it has to be in place before
    // start().
    m_process.setChildProcessModifier(dieWithParent);
    m_process.setStandardInputFile(QProcess::nullDevice());
}

// Stopping here gives the child its SIGTERM and grace period, whereas QProcess's own destructor
// would kill it outright. The members are destroyed only afterwards, m_process before m_dir, so
// the output folder outlasts the process writing to it.
ChildProcess::~ChildProcess() {
    stop();
}

bool ChildProcess::start(const QString& program, const QStringList& args,
                         const QProcessEnvironment& env, QString* error) {
    if (!m_dir.isValid()) {
        *error = QStringLiteral("no temporary directory for the output of %1").arg(program);
        return false;
    }
    m_program = QFileInfo(program).fileName();
    // With files instead of pipes the child cannot block on a full pipe that nobody drains, and
    // its output can be read while it still runs, as XServer::start() does to learn the display
    // number.
    m_process.setStandardOutputFile(m_dir.filePath(QStringLiteral("stdout")));
    m_process.setStandardErrorFile(m_dir.filePath(QStringLiteral("stderr")));
    m_process.setProcessEnvironment(env);
    m_process.start(program, args);
    if (!m_process.waitForStarted(kToolTimeout)) {
        *error = QStringLiteral("%1 did not start: %2").arg(program, m_process.errorString());
        return false;
    }
    return true;
}

bool ChildProcess::isRunning() const {
    // QProcess learns of the child's end from its event loop or a wait; the tests poll without
    // an event loop, so ask without waiting.
    if (m_process.state() == QProcess::Running) m_process.waitForFinished(0);
    return m_process.state() == QProcess::Running;
}

qint64 ChildProcess::pid() const {
    return m_process.processId();
}

void ChildProcess::stop() {
    // Makes a second call, or a call on a process that never started, do nothing; the destructor
    // relies on this after a test has already waited for the exit.
    if (m_process.state() == QProcess::NotRunning) return;
    m_process.terminate();
    // A child that ignores SIGTERM costs 3 s here, and up to 3 s more for the kill to take effect.
    if (!m_process.waitForFinished(kStopGrace)) {
        m_process.kill();
        m_process.waitForFinished(kStopGrace);
    }
}

bool ChildProcess::waitForExit(int timeoutMs) {
    // waitForFinished() returns false for a process that has already ended, which would look like
    // a timeout.
    if (m_process.state() == QProcess::NotRunning) return true;
    return m_process.waitForFinished(timeoutMs);
}

int ChildProcess::exitCode() const {
    return m_process.exitCode();
}

// True for an end by any signal, so also for a child that stop() had to kill.
bool ChildProcess::crashed() const {
    return m_process.exitStatus() == QProcess::CrashExit;
}

QString ChildProcess::stdoutText() const {
    return readFile(m_dir.filePath(QStringLiteral("stdout")));
}

QString ChildProcess::stderrText() const {
    return readFile(m_dir.filePath(QStringLiteral("stderr")));
}

QString ChildProcess::describe() const {
    QString state;
    // isRunning() has to come first: it takes in an end that has already happened, and only then
    // do crashed() and exitCode() speak of this run.
    if (isRunning())
        state = QStringLiteral("running");
    else if (crashed())
        state = QStringLiteral("crashed");
    else
        state = QStringLiteral("exited with %1").arg(exitCode());
    return QStringLiteral("%1 (%2)\n-- stdout:\n%3\n-- stderr:\n%4")
        .arg(m_program, state, tail(stdoutText()), tail(stderrText()));
}

// XServer

std::unique_ptr<XServer> XServer::start(QString* error) {
    // The constructor is private, so std::make_unique cannot reach it. From here on each early
    // return destroys the object, and with it stops an Xvfb that is already running.
    std::unique_ptr<XServer> x(new XServer);
    if (!x->m_runtimeDir.isValid()) {
        *error = QStringLiteral("no temporary directory for XDG_RUNTIME_DIR");
        return nullptr;
    }
    // The XDG rules want this directory open to its owner alone, and Qt warns about other
    // permissions.
    QFile::setPermissions(x->m_runtimeDir.path(),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // -displayfd 1: Xvfb takes the first free display number and writes it to its standard output
    // once it accepts connections.
    const QStringList args = {
        QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
        QStringLiteral("0"), QStringLiteral("1280x1024x24"), QStringLiteral("-dpi"),
        QStringLiteral("96"), QStringLiteral("-nolisten"), QStringLiteral("tcp"),
        // Without it the server resets whenever its last client leaves (a program closed, an
        // xdotool call done) and refuses whoever connects meanwhile: the next program started.
        QStringLiteral("-noreset")};
    if (!x->m_xvfb.start(QStringLiteral("Xvfb"), args, QProcessEnvironment::systemEnvironment(),
                         error))
        return nullptr;
    // The newline is part of the match so that a half-written number is not taken: "1" on the way
    // to "12\n" does not match yet.
    static const QRegularExpression number(QStringLiteral("^(\\d+)\\n"));
    QString display;
    const bool ready = waitUntil(
        [&] {
            const QRegularExpressionMatch m = number.match(x->m_xvfb.stdoutText());
            if (m.hasMatch()) display = m.captured(1);
            // A dead Xvfb also ends the wait, so that the failure shows at once and not after the
            // full timeout. ready can therefore be true without a display number, which is why
            // both are tested below.
            return m.hasMatch() || !x->m_xvfb.isRunning();
        },
        kToolTimeout);
    if (!ready || display.isEmpty()) {
        *error = QStringLiteral("Xvfb did not report a display: %1").arg(x->m_xvfb.describe());
        return nullptr;
    }
    // Must be set before the xdotool call below, which gets DISPLAY from m_display through
    // environment(). The output "99\n" becomes ":99".
    x->m_display = QLatin1Char(':') + display;
    // The server answers a client before a test counts on it.
    const ToolResult geometry = x->xdotool({QStringLiteral("getdisplaygeometry")});
    if (!geometry.ok()) {
        *error = QStringLiteral("the X server does not answer: %1\n%2")
                     .arg(geometry.describe(), x->describe());
        return nullptr;
    }
    return x;
}

QString XServer::describe() const {
    return QStringLiteral("X server %1: %2").arg(m_display, m_xvfb.describe());
}

XServer::~XServer() = default;

QProcessEnvironment XServer::environment() const {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), m_display);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_runtimeDir.path());
    // What the program remembers between runs (the last folder used) stays in the test's folder.
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), m_runtimeDir.filePath(QStringLiteral("config")));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    // ProgramWindow::start() puts the variable back only when a test names a scheduler of its own.
    env.remove(QStringLiteral("CUPS_SERVER"));
    return env;
}

// The picture passes through a PNG in a temporary folder that is deleted on return, so it is
// loaded into memory before that.
QImage XServer::grabScreen(QString* error) const {
    QTemporaryDir dir;
    const QString png = dir.filePath(QStringLiteral("screen.png"));
    const ToolResult grab = runTool(grabScreenPath(), {png}, kToolTimeout, environment());
    if (!grab.ok()) {
        *error = QStringLiteral("grab_screen: %1").arg(grab.describe());
        return {};
    }
    QImage image(png);
    if (image.isNull()) {
        *error = QStringLiteral("grab_screen wrote no readable PNG");
        return {};
    }
    // One fixed format without alpha lets grabs be compared with == and single pixels with qRgb().
    return image.convertToFormat(QImage::Format_RGB32);
}

ToolResult XServer::xdotool(const QStringList& args, int timeoutMs) const {
    return runTool(QStringLiteral("xdotool"), args, timeoutMs, environment());
}

// ProgramWindow

std::unique_ptr<ProgramWindow> ProgramWindow::start(const XServer& x, QString* error,
                                                    const QString& cupsServer) {
    // The window keeps a reference to x, not a copy, so the XServer must outlive it.
    std::unique_ptr<ProgramWindow> w(new ProgramWindow(x));
    QProcessEnvironment env = x.environment();
    if (!cupsServer.isEmpty()) env.insert(QStringLiteral("CUPS_SERVER"), cupsServer);
    if (!w->m_process.start(programPath(), {}, env, error)) return nullptr;
    // Polled rather than "search --sync" so that a program that dies early is noticed at once.
    const QStringList search = {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                QStringLiteral("--name"), QStringLiteral("^Oxtavel$")};
    // As with Xvfb, the wait also ends when the program does, so found alone does not mean that
    // there is a window.
    const bool found = waitUntil(
        [&] {
            const ToolResult r = x.xdotool(search);
            const QStringList ids =
                QString::fromUtf8(r.out).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
            if (r.ok() && !ids.isEmpty()) w->m_window = ids.first().trimmed();
            return !w->m_window.isEmpty() || !w->m_process.isRunning();
        },
        kWindowTimeout, 200);
    if (!found || w->m_window.isEmpty()) {
        *error = QStringLiteral("no visible window titled \"Oxtavel\" within %1 ms: %2\n%3")
                     .arg(kWindowTimeout)
                     .arg(w->m_process.describe(), x.describe());
        return nullptr;
    }
    // Comes last because it needs m_window; click() and grabClient() depend on the rectangles it
    // sets.
    if (!w->readClientRect(error)) return nullptr;
    return w;
}

ProgramWindow::~ProgramWindow() = default;

// Measures the window in two steps: position and size come from xdotool, the menu bar's height
// from the pixels of a screen grab. The results are stored once and not refreshed, so they hold
// only while the window is neither moved nor resized.
bool ProgramWindow::readClientRect(QString* error) {
    const ToolResult r =
        m_x.xdotool({QStringLiteral("getwindowgeometry"), QStringLiteral("--shell"), m_window});
    if (!r.ok()) {
        *error = QStringLiteral("xdotool getwindowgeometry: %1").arg(r.describe());
        return false;
    }
    QMap<QString, int> values;
    for (const QString& line : QString::fromUtf8(r.out).split(QLatin1Char('\n'))) {
        const int eq = line.indexOf(QLatin1Char('='));
        // Each line has the form KEY=number, such as WIDTH=800; lines without a key before the
        // sign are skipped.
        if (eq > 0) values.insert(line.left(eq), line.mid(eq + 1).toInt());
    }
    // No window manager runs in the Xvfb, so the program's window is its client area.
    m_windowRect =
        QRect(values.value(QStringLiteral("X")), values.value(QStringLiteral("Y")),
              values.value(QStringLiteral("WIDTH")), values.value(QStringLiteral("HEIGHT")));
    // A missing or unreadable WIDTH or HEIGHT counts as 0, which makes the rectangle empty and is
    // caught here.
    if (m_windowRect.isEmpty()) {
        *error = QStringLiteral("unreadable window geometry: %1").arg(QString::fromUtf8(r.out));
        return false;
    }
    // The menu bar lies above the sheet in the window's colour; the sheet's left margin is white
    // from its first row. The first white row at the window's left edge is the sheet's top.
    int menuHeight = -1;
    // The result of the wait is not used, since menuHeight itself tells whether a bar was found.
    waitUntil(
        [&] {
            QString grabError;
            const QImage screen = m_x.grabScreen(&grabError);
            // A failed grab or a window partly off the screen is not final: the next poll tries
            // again until the timeout.
            if (screen.isNull() || !screen.rect().contains(m_windowRect)) return false;
            const int x = m_windowRect.left() + 2;
            for (int y = m_windowRect.top(); y < m_windowRect.top() + kMaxMenuBarHeight; ++y) {
                if (screen.pixel(x, y) == qRgb(255, 255, 255)) {
                    menuHeight = y - m_windowRect.top();
                    break;
                }
            }
            // White in the window's very first row gives 0, which is no menu bar, so polling goes
            // on.
            return menuHeight > 0;
        },
        kWindowTimeout, 200);
    if (menuHeight <= 0) {
        *error = QStringLiteral("no menu bar above a white sheet at the window's left edge");
        return false;
    }
    // Only the top edge moves: an 800 x 600 window at 0,0 with a 25 pixel bar leaves a client area
    // of 800 x 575 at 0,25.
    m_client = m_windowRect.adjusted(0, menuHeight, 0, 0);
    return true;
}

bool ProgramWindow::click(QPoint client, QString* error) {
    // xdotool counts from the window's corner, not the sheet's, so the bar's height is added: with
    // a 25 pixel bar, client point 10,5 is clicked at 10,30.
    const ToolResult r = m_x.xdotool(
        {QStringLiteral("mousemove"), QStringLiteral("--sync"), QStringLiteral("--window"),
         m_window, QString::number(client.x()), QString::number(client.y() + menuBarHeight()),
         QStringLiteral("click"), QStringLiteral("1")});
    if (!r.ok()) {
        *error = QStringLiteral("xdotool click at %1,%2: %3")
                     .arg(client.x())
                     .arg(client.y())
                     .arg(r.describe());
        return false;
    }
    return true;
}

QImage ProgramWindow::grabClient(QString* error) const {
    const QImage screen = m_x.grabScreen(error);
    if (screen.isNull()) return {};
    // QImage::copy() would fill the parts outside the screen with blank pixels instead of failing,
    // and a test would compare those.
    if (!screen.rect().contains(m_client)) {
        *error = QStringLiteral("the window (%1,%2 %3x%4) is not wholly on the screen")
                     .arg(m_client.x())
                     .arg(m_client.y())
                     .arg(m_client.width())
                     .arg(m_client.height());
        return {};
    }
    return screen.copy(m_client);
}

// Pass an empty *error: text left in it from before would keep the timeout message from being
// written.
QImage ProgramWindow::settledClient(QString* error) const {
    QImage previous = grabClient(error);
    QImage settled;
    waitUntil(
        [&] {
            // A null grab, the first or a later one, ends the wait with settled still null;
            // grabClient() has already put the reason in *error.
            if (previous.isNull()) return true;
            // The pause between the two grabs is made here, hence the interval of 0 given to
            // waitUntil().
            QThread::msleep(250);
            const QImage next = grabClient(error);
            if (next == previous) {
                settled = next;
                return true;
            }
            previous = next;
            return false;
        },
        kSettleTimeout, 0);
    if (settled.isNull() && error->isEmpty())
        *error = QStringLiteral("the window kept changing for %1 ms").arg(kSettleTimeout);
    return settled;
}

// A failed search gives an empty list, the same as no visible window.
QStringList ProgramWindow::visibleWindows() const {
    const ToolResult r = m_x.xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                      QStringLiteral("--pid"), QString::number(m_process.pid())});
    QStringList ids = QString::fromUtf8(r.out).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (QString& id : ids) id = id.trimmed();
    return ids;
}

bool ProgramWindow::pressKeyIn(const QString& window, const QString& key, QString* error) {
    // Focus and key go in one xdotool call, and --sync holds the key back until the window has the
    // focus; without it the key could reach the window focused before.
    const ToolResult r = m_x.xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"),
                                      window, QStringLiteral("key"), key});
    if (!r.ok()) {
        *error = QStringLiteral("xdotool key %1 in window %2: %3").arg(key, window, r.describe());
        return false;
    }
    return true;
}

bool ProgramWindow::typeIn(const QString& window, const QString& text, QString* error) {
    // The 20 ms delay between characters applies to the whole text, so a long text uses up part of
    // the tool's timeout: 100 characters take about 2 s.
    const ToolResult r = m_x.xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"),
                                      window, QStringLiteral("type"), QStringLiteral("--delay"),
                                      QStringLiteral("20"), text});
    if (!r.ok()) {
        *error =
            QStringLiteral("xdotool type \"%1\" in window %2: %3").arg(text, window, r.describe());
        return false;
    }
    return true;
}

QString ProgramWindow::waitForOtherWindow(int timeoutMs) const {
    QString other;
    waitUntil(
        [&] {
            // If several other windows are visible, the last one listed is returned. The result is
            // empty at the timeout or when the program ends without showing one.
            for (const QString& w : visibleWindows())
                if (w != m_window) other = w;
            return !other.isEmpty() || !m_process.isRunning();
        },
        timeoutMs, 200);
    return other;
}

// poppler-utils

QMap<QString, QString> pdfInfo(const QString& pdf, QString* error) {
    QMap<QString, QString> info;
    const ToolResult r = runTool(QStringLiteral("pdfinfo"), {pdf});
    if (!r.ok()) {
        *error = QStringLiteral("pdfinfo %1: %2").arg(pdf, r.describe());
        return info;
    }
    for (const QString& line : QString::fromUtf8(r.out).split(QLatin1Char('\n'))) {
        // Splits at the first colon only, so a value such as a time, 10:20:30, keeps its own
        // colons.
        const int colon = line.indexOf(QLatin1Char(':'));
        if (colon > 0) info.insert(line.left(colon).trimmed(), line.mid(colon + 1).trimmed());
    }
    return info;
}

QString pdfText(const QString& pdf, QString* error) {
    // The final "-" sends the text to standard output, so no file has to be written and removed.
    const ToolResult r =
        runTool(QStringLiteral("pdftotext"), {QStringLiteral("-q"), QStringLiteral("-enc"),
                                              QStringLiteral("UTF-8"), pdf, QStringLiteral("-")});
    if (!r.ok()) {
        *error = QStringLiteral("pdftotext %1: %2").arg(pdf, r.describe());
        return {};
    }
    return QString::fromUtf8(r.out);
}

QImage renderPdfPage(const QString& pdf, int dpi, QString* error) {
    QTemporaryDir dir;
    const QString prefix = dir.filePath(QStringLiteral("page"));
    // -singlefile makes pdftoppm write exactly prefix.png, without a page number in the name,
    // which is the path loaded below.
    const ToolResult r =
        runTool(QStringLiteral("pdftoppm"),
                {QStringLiteral("-q"), QStringLiteral("-png"), QStringLiteral("-singlefile"),
                 QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-r"),
                 QString::number(dpi), pdf, prefix});
    if (!r.ok()) {
        *error = QStringLiteral("pdftoppm %1: %2").arg(pdf, r.describe());
        return {};
    }
    QImage page(prefix + QStringLiteral(".png"));
    if (page.isNull()) {
        *error = QStringLiteral("pdftoppm wrote no readable PNG for %1").arg(pdf);
        return {};
    }
    return page.convertToFormat(QImage::Format_RGB32);
}

std::string joinedLines(const QStringList& faults) {
    return faults.join(QLatin1Char('\n')).toStdString();
}

QString keepForInspection(const QImage& image, const QString& name) {
    // The folder depends on the directory the test runs in, and a later image with the same name
    // replaces the earlier one.
    const QString dir = QDir::current().filePath(QStringLiteral("e2e-artifacts"));
    const QString path = QDir(dir).filePath(name + QStringLiteral(".png"));
    if (image.isNull() || !QDir().mkpath(dir) || !image.save(path)) return {};
    return path;
}

}  // namespace e2e
