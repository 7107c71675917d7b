#pragma once

// A CUPS scheduler of the test's own, so that no test ever reaches the machine's scheduler or its
// printers. Everything it keeps (configuration, spool, logs, cache, state, temporary files and
// its socket) lies in one private folder; it listens only on that folder's socket; it is stopped
// by its own process id and dies with the test process. Only clients that are given its socket
// in CUPS_SERVER see it. Every wait is bounded.

#include <QDir>
#include <QList>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace testcups {

// Milliseconds.
inline constexpr int kCupsTimeout = 30'000;

// One job as the scheduler lists it.
struct Job {
    int id = 0;
    QString queue;
    QString title;
    QString user;
    int state = 0;   // ipp_jstate_t: 3 pending, 4 held, 5 processing, 9 completed ...
    int sizeKb = 0;  // the document as submitted, in kilobytes
};

class PrivateCups {
public:
    // Starts the scheduler with no queue. Returns nullptr and says why in *error.
    static std::unique_ptr<PrivateCups> start(QString* error);
    ~PrivateCups();
    PrivateCups(const PrivateCups&) = delete;
    PrivateCups& operator=(const PrivateCups&) = delete;

    // The local socket, for CUPS_SERVER.
    QString socketPath() const { return m_socket; }
    qint64 pid() const;
    bool isRunning() const;
    // The number the scheduler gives its first job; chosen per run, so that the PDFs cups-pdf
    // names after the job id never collide with those of an earlier run.
    int firstJobId() const { return m_firstJobId; }

    // The system environment with CUPS_SERVER set to this scheduler, for a child process.
    QProcessEnvironment clientEnvironment() const;

    // Queues. A cups-pdf queue writes PDFs to cupsPdfOutputDirectory(); a null queue prints to
    // /dev/null. setDefault chooses the default inside this scheduler only.
    bool addPdfQueue(const QString& name, QString* error);
    bool addNullQueue(const QString& name, QString* error);
    bool setDefault(const QString& name, QString* error);
    bool reject(const QString& name, QString* error);
    bool accept(const QString& name, QString* error);
    bool pause(const QString& name, QString* error);  // stopped: jobs are kept, not printed
    bool resume(const QString& name, QString* error);
    bool remove(const QString& name, QString* error);  // with the jobs it holds

    // Every job the scheduler knows of, finished ones too, on one queue or (empty name) all.
    QList<Job> jobs(const QString& queue, QString* error) const;

    // Runs a CUPS client program against this scheduler (LC_ALL=C). False with the program's
    // output in *error when it fails or does not finish in time.
    bool runTool(const QString& program, const QStringList& args, QString* out,
                 QString* error) const;

    // Stops the scheduler (SIGTERM to its own process id, SIGKILL after a grace period).
    void stop();
    // The end of the scheduler's error log, for failure messages.
    QString logTail() const;
    // Every request the scheduler has answered (its access log logs them all), oldest first.
    QStringList accessLog() const;
    // Stops the scheduler's process where it is (SIGSTOP), as a scheduler that hangs; resume()
    // lets it go on (SIGCONT).
    bool suspendScheduler() const;
    bool resumeScheduler() const;

private:
    PrivateCups() = default;
    bool writeConfiguration(QString* error);
    bool waitUntilAnswering(QString* error);

    std::unique_ptr<QTemporaryDir> m_dir;
    QProcess m_cupsd;
    QString m_root;
    QString m_socket;
    int m_firstJobId = 1;
};

// The folder where cups-pdf puts the jobs of the user running the tests: the "Out" setting of
// /etc/cups/cups-pdf.conf with ${HOME} and ${USER} expanded for that user.
QString cupsPdfOutputDirectory();
// The PDFs cups-pdf has written in dir for job jobId (it adds the job id to the file name).
QStringList cupsPdfFilesOfJob(const QDir& dir, int jobId);

// A lock file of this user, for what several test runs of the same user share (cups-pdf's
// output folder). Its path names the user id; it lives in the user's runtime folder.
QString userLockPath(const QString& name);

// A global test environment for test programs that print inside the test process: before the
// first test it starts a private scheduler with no queue and points this process's CUPS client
// at it, so that running the program by hand can never print on a real printer. Queues the tests
// add are theirs to remove. Register it with testing::AddGlobalTestEnvironment before
// RUN_ALL_TESTS; the CUPS client must not have been used before its SetUp.
class NoRealPrinterEnvironment : public testing::Environment {
public:
    void SetUp() override;
    void TearDown() override;
    // The scheduler of the running test program; nullptr before SetUp or after TearDown.
    static PrivateCups* scheduler() { return s_scheduler.get(); }

private:
    static inline std::unique_ptr<PrivateCups> s_scheduler;
    std::unique_ptr<QTemporaryDir> m_fence;
};

}  // namespace testcups
