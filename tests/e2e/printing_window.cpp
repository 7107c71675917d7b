/*
 * Builds and dismantles the surroundings of a printing test and finds the PDF of its first job.
 * SetUp goes in order of dependence: the lock, the scheduler with its default queue, the X server,
 * and last the program, which is given the scheduler's socket path. What each step starts is kept
 * in a member, and TearDown and waitForJobPdf work from these. A PDF that waitForJobPdf returns is
 * noted in m_ownPdfs, the list TearDown deletes from.
 */
#include "printing_window.h"

#include <QFile>
#include <QFileInfo>
#include <QImage>

#include <iostream>

namespace e2e {

namespace {

constexpr int kLockWait = 300'000;  // ms; another build tree's printing tests may use cups-pdf
constexpr int kJobCompleted = 9;    // IPP_JSTATE_COMPLETED

}  // namespace

void PrintingWindowTest::SetUp() {
    // Zero turns off expiry by age: a test may hold the lock for longer than QLockFile's default
    // of 30 seconds.
    m_lock.setStaleLockTime(0);
    ASSERT_TRUE(m_lock.tryLock(kLockWait))
        << "another test run holds " << m_lock.fileName().toStdString();
    QString error;
    m_cups = testcups::PrivateCups::start(&error);
    ASSERT_TRUE(m_cups) << error.toStdString();
    ASSERT_TRUE(m_cups->addPdfQueue(kPdfQueue, &error)) << error.toStdString();
    ASSERT_TRUE(m_cups->setDefault(kPdfQueue, &error)) << error.toStdString();
    m_outDir = QDir(testcups::cupsPdfOutputDirectory());
    // Noted before anything is printed. The member's default of true keeps TearDown from removing
    // the folder if SetUp fails before this point.
    m_outDirExisted = m_outDir.exists();
    // This run's job numbers are new, so no earlier PDF can be taken for this run's.
    ASSERT_EQ(testcups::cupsPdfFilesOfJob(m_outDir, m_cups->firstJobId()), QStringList{})
        << "in " << m_outDir.path().toStdString();

    m_x = XServer::start(&error);
    ASSERT_TRUE(m_x) << error.toStdString();
    m_program = ProgramWindow::start(*m_x, &error, m_cups->socketPath());
    ASSERT_TRUE(m_program) << error.toStdString();
}

void PrintingWindowTest::TearDown() {
    if (HasFailure()) {
        QString error;
        const QString name =
            QString::fromUtf8(::testing::UnitTest::GetInstance()->current_test_info()->name());
        // GoogleTest runs TearDown even after a fatal failure in SetUp, so the program and the
        // scheduler may be null.
        if (m_program) {
            std::cout << "screenshot: "
                      << keepForInspection(m_program->grabClient(&error), name).toStdString()
                      << '\n'
                      << m_program->process().describe().toStdString() << '\n';
        }
        if (m_cups) {
            QString out;
            m_cups->runTool(QStringLiteral("lpstat"), {QStringLiteral("-t")}, &out, &error);
            std::cout << "lpstat -t:\n"
                      << out.toStdString() << error.toStdString() << '\n'
                      << "scheduler log:\n"
                      << m_cups->logTail().toStdString() << '\n';
        }
    }
    // The program goes first because it uses both the display and the scheduler.
    m_program.reset();
    m_x.reset();
    m_cups.reset();
    // This run's PDFs only, and the output folder if cups-pdf made it for them.
    if (!HasFailure())
        for (const QString& pdf : m_ownPdfs) QFile::remove(pdf);
    // rmdir removes an empty folder only, so PDFs kept after a failure stay.
    if (!m_outDirExisted) QDir().rmdir(m_outDir.path());
    if (m_lock.isLocked()) m_lock.unlock();
}

QString PrintingWindowTest::waitForJobPdf() {
    QString path;
    qint64 lastSize = -1;
    const int job = m_cups->firstJobId();
    waitUntil(
        [&] {
            QString error;
            const QList<testcups::Job> all = m_cups->jobs(QString(), &error);
            if (all.isEmpty() || all.first().state != kJobCompleted) return false;
            const QStringList pdfs = testcups::cupsPdfFilesOfJob(m_outDir, job);
            if (pdfs.size() != 1) return false;
            const QString candidate = m_outDir.filePath(pdfs.first());
            const qint64 size = QFileInfo(candidate).size();
            // Two polls in a row must see the same nonzero size; lastSize starts at -1, so the
            // first sighting never counts.
            const bool stable = size > 0 && size == lastSize;
            lastSize = size;
            if (stable && !pdfInfo(candidate, &error).isEmpty()) path = candidate;
            return !path.isEmpty();
        },
        kPrintedPdfTimeout, 500);
    if (!path.isEmpty()) m_ownPdfs << path;
    return path;
}

}  // namespace e2e
