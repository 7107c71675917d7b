#include "private_cups.h"

#include <QDateTime>
#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QThread>

#include <cups/cups.h>

#include <pwd.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#include <cerrno>
#include <csignal>
#include <cstring>

namespace testcups {

namespace {

constexpr int kStopGrace = 5'000;   // ms between SIGTERM and SIGKILL
constexpr int kPollInterval = 100;  // ms
// The account cupsd runs filters and most backends as when it runs as root.
const char* const kFilterUser = "lp";
const QString kCupsPdfConf = QStringLiteral("/etc/cups/cups-pdf.conf");
const QString kCupsPdfPpd = QStringLiteral("lsb/usr/cups-pdf/CUPS-PDF_opt.ppd");

QString findCupsd() {
    return QStandardPaths::findExecutable(QStringLiteral("cupsd"),
                                          {QStringLiteral("/usr/sbin"), QStringLiteral("/sbin")});
}

bool writeFile(const QString& path, const QString& text, QString* error) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(text.toUtf8()) < 0 ||
        !file.flush()) {
        *error = QStringLiteral("cannot write %1: %2").arg(path, file.errorString());
        return false;
    }
    return true;
}

// The scheduler and the tools die with the test process, even when CTest's timeout kills it.
void dieWithParent() {
    ::prctl(PR_SET_PDEATHSIG, SIGTERM);
    if (::getppid() == 1) ::_exit(127);
}

QString tail(const QString& text, int lines) {
    const QStringList all = text.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    return all.mid(qMax(0, all.size() - lines)).join(QLatin1Char('\n'));
}

// Job numbers climb by one per job; a hundred per second of the clock keeps the numbers of
// later runs above those of earlier ones, and within cupsd's 31 bits for some 230 days before
// they wrap round.
int firstJobIdNow() {
    const qint64 seconds = QDateTime::currentSecsSinceEpoch() % 20'000'000;
    return int(seconds * 100 + 1);
}

}  // namespace

std::unique_ptr<PrivateCups> PrivateCups::start(QString* error) {
    const QString cupsd = findCupsd();
    if (cupsd.isEmpty()) {
        *error = QStringLiteral("cupsd is not installed (run scripts/install-deps)");
        return nullptr;
    }
    std::unique_ptr<PrivateCups> cups(new PrivateCups);
    // Under /tmp rather than $TMPDIR: the socket's path must fit a sockaddr_un. QTemporaryDir
    // makes the folder 0700.
    cups->m_dir = std::make_unique<QTemporaryDir>(QStringLiteral("/tmp/oxcups-XXXXXX"));
    if (!cups->m_dir->isValid()) {
        *error = QStringLiteral("no private folder: %1").arg(cups->m_dir->errorString());
        return nullptr;
    }
    cups->m_root = cups->m_dir->path();
    cups->m_socket = cups->m_root + QStringLiteral("/s");
    if (cups->m_socket.toLocal8Bit().size() >= int(sizeof(sockaddr_un::sun_path))) {
        *error = QStringLiteral("socket path too long: %1").arg(cups->m_socket);
        return nullptr;
    }
    if (!cups->writeConfiguration(error)) return nullptr;

    cups->m_cupsd.setProcessChannelMode(QProcess::MergedChannels);
    cups->m_cupsd.setStandardInputFile(QProcess::nullDevice());
    cups->m_cupsd.setStandardOutputFile(cups->m_root + QStringLiteral("/log/cupsd.out"));
    cups->m_cupsd.setChildProcessModifier(dieWithParent);
    // -f: in the foreground, so that the process id is the scheduler's own.
    cups->m_cupsd.start(cupsd,
                        {QStringLiteral("-f"), QStringLiteral("-c"),
                         cups->m_root + QStringLiteral("/etc/cupsd.conf"), QStringLiteral("-s"),
                         cups->m_root + QStringLiteral("/etc/cups-files.conf")});
    if (!cups->m_cupsd.waitForStarted(kCupsTimeout)) {
        *error = QStringLiteral("cupsd did not start: %1").arg(cups->m_cupsd.errorString());
        return nullptr;
    }
    if (!cups->waitUntilAnswering(error)) return nullptr;
    return cups;
}

// The folder, 0700 throughout:
//   etc/        ServerRoot: cupsd.conf, cups-files.conf, printers.conf, ppd/
//   spool/      RequestRoot      cache/  CacheDir      state/  StateDir (pid file, certificates)
//   tmp/        TempDir          log/    the logs      s       the socket
// Run as root, cupsd starts filters and most backends as lp; they must read the spooled files
// and write temporary ones. So the folder belongs to lp (still 0700): root passes any permission,
// lp is the owner, and nobody else may enter. cupsd itself sets its sub-folders to root:lp with
// the modes it wants.
bool PrivateCups::writeConfiguration(QString* error) {
    const QDir root(m_root);
    for (const char* sub : {"etc", "spool", "cache", "state", "tmp", "log"}) {
        if (!root.mkpath(QString::fromLatin1(sub))) {
            *error = QStringLiteral("cannot make %1/%2").arg(m_root, QString::fromLatin1(sub));
            return false;
        }
    }
    const bool asRoot = ::geteuid() == 0;
    QString userLines;
    if (asRoot) {
        const passwd* lp = ::getpwnam(kFilterUser);
        if (!lp) {
            *error = QStringLiteral("no user %1 for the scheduler's filters")
                         .arg(QString::fromLatin1(kFilterUser));
            return false;
        }
        const QByteArray top = QFile::encodeName(m_root);
        const QByteArray tmp = QFile::encodeName(root.filePath(QStringLiteral("tmp")));
        // The filters write their temporary files here: root:lp, sticky, like /var/spool/cups/tmp.
        if (::chown(top.constData(), lp->pw_uid, lp->pw_gid) != 0 ||
            ::chmod(top.constData(), 0700) != 0 || ::chown(tmp.constData(), 0, lp->pw_gid) != 0 ||
            ::chmod(tmp.constData(), 01770) != 0) {
            *error = QStringLiteral("cannot hand %1 to %2: %3")
                         .arg(m_root, QString::fromLatin1(kFilterUser),
                              QString::fromLocal8Bit(strerror(errno)));
            return false;
        }
        userLines = QStringLiteral("User %1\nGroup %1\n").arg(QString::fromLatin1(kFilterUser));
    }
    // Every file the scheduler writes goes into the folder; nothing to /run/cups, /etc/cups or
    // /var/log/cups of the machine.
    const QString files =
        QStringLiteral(
            "ServerRoot %1/etc\nRequestRoot %1/spool\nCacheDir %1/cache\nStateDir %1/state\n"
            "TempDir %1/tmp\nServerKeychain %1/etc/ssl\nPrintcap %1/printcap\n"
            "AccessLog %1/log/access_log\nErrorLog %1/log/error_log\nPageLog %1/log/page_log\n"
            "FileDevice Yes\n")
            .arg(m_root) +
        userLines;
    // Only the socket, no network, no sharing, no web pages; anyone who reaches the socket (the
    // folder lets only root and lp in) may administer it.
    const QString daemon = QStringLiteral(
                               "Listen %1\nLogLevel info\nAccessLogLevel all\nWebInterface No\n"
                               "Browsing No\n"
                               "BrowseLocalProtocols none\nDefaultShared No\n"
                               "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
                               "<Policy default>\n  <Limit All>\n    Order deny,allow\n"
                               "  </Limit>\n</Policy>\n")
                               .arg(m_socket);
    m_firstJobId = firstJobIdNow();
    return writeFile(root.filePath(QStringLiteral("etc/cups-files.conf")), files, error) &&
           writeFile(root.filePath(QStringLiteral("etc/cupsd.conf")), daemon, error) &&
           writeFile(root.filePath(QStringLiteral("cache/job.cache")),
                     QStringLiteral("NextJobId %1\n").arg(m_firstJobId), error);
}

bool PrivateCups::waitUntilAnswering(QString* error) {
    QDeadlineTimer deadline(kCupsTimeout);
    QString out;
    QString failure;
    while (!deadline.hasExpired()) {
        if (!isRunning()) {
            *error = QStringLiteral("cupsd ended at start-up (exit code %1):\n%2")
                         .arg(m_cupsd.exitCode())
                         .arg(logTail());
            return false;
        }
        if (QFileInfo::exists(m_socket) &&
            runTool(QStringLiteral("lpstat"), {QStringLiteral("-r")}, &out, &failure) &&
            out.trimmed() == QStringLiteral("scheduler is running"))
            return true;
        QThread::msleep(kPollInterval);
    }
    *error = QStringLiteral("cupsd does not answer on %1 after %2 ms: %3\n%4")
                 .arg(m_socket)
                 .arg(kCupsTimeout)
                 .arg(failure, logTail());
    return false;
}

PrivateCups::~PrivateCups() {
    stop();
}

qint64 PrivateCups::pid() const {
    return m_cupsd.processId();
}

bool PrivateCups::isRunning() const {
    return m_cupsd.state() == QProcess::Running;
}

void PrivateCups::stop() {
    if (m_cupsd.state() == QProcess::NotRunning) return;
    resumeScheduler();    // a suspended scheduler would not see the signal
    m_cupsd.terminate();  // SIGTERM to this scheduler's own process id
    if (!m_cupsd.waitForFinished(kStopGrace)) {
        m_cupsd.kill();
        m_cupsd.waitForFinished(kStopGrace);
    }
}

QProcessEnvironment PrivateCups::clientEnvironment() const {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("CUPS_SERVER"), m_socket);
    return env;
}

bool PrivateCups::runTool(const QString& program, const QStringList& args, QString* out,
                          QString* error) const {
    QProcess process;
    QProcessEnvironment env = clientEnvironment();
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C"));
    process.setProcessEnvironment(env);
    process.setStandardInputFile(QProcess::nullDevice());
    process.setChildProcessModifier(dieWithParent);
    process.start(program, args);
    const QString command = program + QLatin1Char(' ') + args.join(QLatin1Char(' '));
    if (!process.waitForStarted(kCupsTimeout)) {
        *error = QStringLiteral("%1 did not start: %2").arg(command, process.errorString());
        return false;
    }
    if (!process.waitForFinished(kCupsTimeout)) {
        process.kill();
        process.waitForFinished(kStopGrace);
        *error = QStringLiteral("%1 did not finish within %2 ms").arg(command).arg(kCupsTimeout);
        return false;
    }
    if (out) *out = QString::fromLocal8Bit(process.readAllStandardOutput());
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        *error = QStringLiteral("%1: exit code %2: %3")
                     .arg(command)
                     .arg(process.exitCode())
                     .arg(QString::fromLocal8Bit(process.readAllStandardError()).trimmed());
        return false;
    }
    return true;
}

bool PrivateCups::addPdfQueue(const QString& name, QString* error) {
    return runTool(QStringLiteral("lpadmin"),
                   {QStringLiteral("-p"), name, QStringLiteral("-v"), QStringLiteral("cups-pdf:/"),
                    QStringLiteral("-E"), QStringLiteral("-m"), kCupsPdfPpd},
                   nullptr, error);
}

bool PrivateCups::addNullQueue(const QString& name, QString* error) {
    return runTool(
        QStringLiteral("lpadmin"),
        {QStringLiteral("-p"), name, QStringLiteral("-v"), QStringLiteral("file:/dev/null"),
         QStringLiteral("-E"), QStringLiteral("-m"), QStringLiteral("raw")},
        nullptr, error);
}

bool PrivateCups::setDefault(const QString& name, QString* error) {
    // Only ever run against this scheduler's socket (runTool sets CUPS_SERVER).
    return runTool(QStringLiteral("lpadmin"), {QStringLiteral("-d"), name}, nullptr, error);
}

bool PrivateCups::reject(const QString& name, QString* error) {
    return runTool(QStringLiteral("cupsreject"), {name}, nullptr, error);
}

bool PrivateCups::accept(const QString& name, QString* error) {
    return runTool(QStringLiteral("cupsaccept"), {name}, nullptr, error);
}

bool PrivateCups::pause(const QString& name, QString* error) {
    return runTool(QStringLiteral("cupsdisable"), {name}, nullptr, error);
}

bool PrivateCups::resume(const QString& name, QString* error) {
    return runTool(QStringLiteral("cupsenable"), {name}, nullptr, error);
}

bool PrivateCups::remove(const QString& name, QString* error) {
    return runTool(QStringLiteral("lpadmin"), {QStringLiteral("-x"), name}, nullptr, error);
}

QList<Job> PrivateCups::jobs(const QString& queue, QString* error) const {
    QList<Job> result;
    // A connection of its own to this socket: the process's default server stays as it is.
    http_t* http = httpConnect2(QFile::encodeName(m_socket).constData(), 0, nullptr, AF_LOCAL,
                                HTTP_ENCRYPTION_NEVER, 1, kCupsTimeout, nullptr);
    if (!http) {
        *error = QStringLiteral("cannot connect to %1").arg(m_socket);
        return result;
    }
    cups_job_t* jobs = nullptr;
    const QByteArray name = queue.toUtf8();
    const int count = cupsGetJobs2(http, &jobs, queue.isEmpty() ? nullptr : name.constData(), 0,
                                   CUPS_WHICHJOBS_ALL);
    if (count < 0)
        *error = QStringLiteral("Get-Jobs on %1: %2")
                     .arg(m_socket, QString::fromUtf8(cupsLastErrorString()));
    for (int i = 0; i < count; ++i) {
        Job job;
        job.id = jobs[i].id;
        job.queue = QString::fromUtf8(jobs[i].dest);
        job.title = QString::fromUtf8(jobs[i].title);
        job.user = QString::fromUtf8(jobs[i].user);
        job.state = int(jobs[i].state);
        job.sizeKb = jobs[i].size;
        result << job;
    }
    if (count > 0) cupsFreeJobs(count, jobs);
    httpClose(http);
    return result;
}

QString PrivateCups::logTail() const {
    QFile log(m_root + QStringLiteral("/log/error_log"));
    QFile out(m_root + QStringLiteral("/log/cupsd.out"));
    QString text;
    if (out.open(QIODevice::ReadOnly)) text += QString::fromLocal8Bit(out.readAll());
    if (log.open(QIODevice::ReadOnly)) text += QString::fromLocal8Bit(log.readAll());
    return tail(text, 20);
}

QString cupsPdfOutputDirectory() {
    const passwd* user = ::getpwuid(::geteuid());
    const QString name = user ? QString::fromLocal8Bit(user->pw_name) : QString();
    const QString home = user ? QString::fromLocal8Bit(user->pw_dir) : QDir::homePath();
    QString out = QStringLiteral("/var/spool/cups-pdf/${USER}");  // cups-pdf's own default
    QFile conf(kCupsPdfConf);
    if (conf.open(QIODevice::ReadOnly | QIODevice::Text)) {
        while (!conf.atEnd()) {
            const QString line = QString::fromLocal8Bit(conf.readLine()).trimmed();
            if (line.startsWith(QStringLiteral("Out")) && line.size() > 3 && line.at(3).isSpace())
                out = line.mid(3).trimmed();
        }
    }
    out.replace(QStringLiteral("${HOME}"), home);
    out.replace(QStringLiteral("${USER}"), name);
    return out;
}

QStringList cupsPdfFilesOfJob(const QDir& dir, int jobId) {
    // The queue's PPD has cups-pdf append "-job_<id>" (its Label option); other settings put
    // "job_<id>-" in front.
    const QString id = QString::number(jobId);
    return dir.entryList(
        {QStringLiteral("*-job_%1.pdf").arg(id), QStringLiteral("job_%1-*.pdf").arg(id)},
        QDir::Files, QDir::Name);
}

QString userLockPath(const QString& name) {
    QString dir = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (dir.isEmpty() || !QFileInfo(dir).isDir()) dir = QDir::tempPath();
    return QDir(dir).filePath(QStringLiteral("oxtavel-%1-%2.lock").arg(name).arg(::geteuid()));
}

QStringList PrivateCups::accessLog() const {
    QFile file(m_root + QStringLiteral("/log/access_log"));
    if (!file.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
}

bool PrivateCups::suspendScheduler() const {
    return ::kill(pid_t(pid()), SIGSTOP) == 0;
}

bool PrivateCups::resumeScheduler() const {
    return ::kill(pid_t(pid()), SIGCONT) == 0;
}

// NoRealPrinterEnvironment

void NoRealPrinterEnvironment::SetUp() {
    QString error;
    s_scheduler = PrivateCups::start(&error);
    if (s_scheduler) {
        qputenv("CUPS_SERVER", QFile::encodeName(s_scheduler->socketPath()));
        return;
    }
    // Still keep the client off the machine's scheduler: a CUPS_SERVER that names no file at all
    // would let it fall back to the machine's, so it names a file that no server listens on.
    m_fence = std::make_unique<QTemporaryDir>(QStringLiteral("/tmp/oxcups-XXXXXX"));
    const QString fence = m_fence->filePath(QStringLiteral("s"));
    QFile(fence).open(QIODevice::WriteOnly);
    qputenv("CUPS_SERVER", QFile::encodeName(fence));
    GTEST_FAIL() << "no private CUPS scheduler, so no test runs: " << error.toStdString();
}

void NoRealPrinterEnvironment::TearDown() {
    s_scheduler.reset();
}

}  // namespace testcups
