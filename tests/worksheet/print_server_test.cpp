// A print server that does not answer: nothing waits for it until the teacher prints, and then
// only for a bounded time, with the window answering all along.
//
// Two kinds of silent server: a private CUPS scheduler stopped with SIGSTOP (a local scheduler
// that hangs), and a socket that takes connections and never says a word (a central server that
// is down behind a working network). Neither is the machine's own scheduler.
#include <gtest/gtest.h>
#include <QApplication>
#include <QElapsedTimer>
#include <QGroupBox>
#include <QLabel>
#include <QLocalServer>
#include <QLocalSocket>
#include <QPrinter>
#include <QProcess>
#include <QProgressDialog>
#include <QPushButton>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <memory>
#include <string>
#include <vector>

#include "named_rows.h"
#include "output/cups_queue.h"
#include "output/sheet_pages.h"
#include "private_cups.h"
#include "problem_cells.h"
#include "worksheet/form_oxtavel.h"
#include "worksheet/sheet_view.h"

namespace {

using ::PrintTo;  // a failing row prints its name

testing::Environment* const kNoRealPrinter =
    testing::AddGlobalTestEnvironment(new testcups::NoRealPrinterEnvironment);

const QString kQueue = QStringLiteral("Classroom");
// The window may take the server's limit and a little more before it says so; past that it hung.
constexpr int kAnswerWithinMs = kPrintServerWaitMs + 3000;
// A program that starts or writes its PDF in this time did not wait for any server.
constexpr int kProgramTimeoutMs = 8000;

// A socket that takes every connection and never answers.
class SilentServer {
public:
    bool start(QString* error) {
        if (!m_dir.isValid()) return false;
        m_server.setSocketOptions(QLocalServer::UserAccessOption);
        if (!m_server.listen(m_dir.filePath(QStringLiteral("s")))) {
            *error = m_server.errorString();
            return false;
        }
        QObject::connect(&m_server, &QLocalServer::newConnection, &m_server, [this] {
            while (QLocalSocket* client = m_server.nextPendingConnection())
                m_clients.push_back(client);
        });
        return true;
    }
    QString path() const { return m_server.fullServerName(); }

private:
    QTemporaryDir m_dir;
    QLocalServer m_server;
    std::vector<QLocalSocket*> m_clients;
};

enum class Silence { StoppedScheduler, SocketThatNeverAnswers };

struct SilenceRow {
    std::string name;
    Silence silence;
};

class SilentPrintServer : public testing::TestWithParam<SilenceRow> {
protected:
    void SetUp() override {
        m_cups = testcups::NoRealPrinterEnvironment::scheduler();
        ASSERT_NE(m_cups, nullptr);
        QString error;
        ASSERT_TRUE(m_cups->addNullQueue(kQueue, &error)) << error.toStdString();
        ASSERT_TRUE(m_cups->setDefault(kQueue, &error)) << error.toStdString();
        m_privateServer = qgetenv("CUPS_SERVER");
        if (GetParam().silence == Silence::StoppedScheduler) {
            ASSERT_TRUE(m_cups->suspendScheduler());
            m_suspended = true;
        } else {
            ASSERT_TRUE(m_silent.start(&error)) << error.toStdString();
            qputenv("CUPS_SERVER", QFile::encodeName(m_silent.path()));
        }
    }

    void TearDown() override {
        speakAgain();
        QString error;
        EXPECT_TRUE(m_cups->remove(kQueue, &error)) << error.toStdString();
    }

    // The server answers again: the scheduler goes on, or the client is pointed back at it.
    void speakAgain() {
        if (m_suspended) m_cups->resumeScheduler();
        m_suspended = false;
        qputenv("CUPS_SERVER", m_privateServer);
    }

    QProcessEnvironment programEnvironment() const {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("CUPS_SERVER"), QString::fromLocal8Bit(qgetenv("CUPS_SERVER")));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("ASAN_OPTIONS"), QStringLiteral("detect_leaks=0"));
        return env;
    }

    testcups::PrivateCups* m_cups = nullptr;
    SilentServer m_silent;
    QByteArray m_privateServer;
    bool m_suspended = false;
};

// Runs the program with arguments; its exit code, or -1 if it had not ended in time.
int runProgram(const QStringList& arguments, const QProcessEnvironment& env, QString* err) {
    QProcess program;
    program.setProcessEnvironment(env);
    program.start(QStringLiteral(OXTAVEL_PROGRAM), arguments);
    const bool ended = program.waitForFinished(kProgramTimeoutMs);
    if (!ended) {
        program.kill();
        program.waitForFinished();
    }
    *err = QString::fromUtf8(program.readAllStandardError());
    return ended && program.exitStatus() == QProcess::NormalExit ? program.exitCode() : -1;
}

TEST_P(SilentPrintServer, TheWindowStartsAndShowsTheSheet) {
    QProcessEnvironment env = programEnvironment();
    // A display is named, so the program opens its window (on the offscreen platform), and quits
    // once the sheet has been painted.
    env.insert(QStringLiteral("DISPLAY"), QStringLiteral(":0"));
    env.insert(QStringLiteral("OXTAVEL_QUIT_AFTER_FIRST_PAINT"), QStringLiteral("1"));
    QTemporaryDir config;
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), config.path());
    QString err;
    EXPECT_EQ(runProgram({}, env, &err), 0) << err.toStdString();
}

TEST_P(SilentPrintServer, PdfIsWrittenAndTheProgramEnds) {
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("sheet.pdf"));
    QString err;
    EXPECT_EQ(runProgram({QStringLiteral("--pdf"), pdf}, programEnvironment(), &err), 0)
        << err.toStdString();
    EXPECT_GT(QFileInfo(pdf).size(), 0);
}

TEST_P(SilentPrintServer, PrintSaysTheServerDidNotAnswerAndTheWindowAnswersThroughout) {
    TFormOxtavel form;
    form.SetRandomSeed(7);
    QStringList errors;
    form.SetErrorReporter([&errors](const QString& message) { errors << message; });
    form.show();
    const QStringList before = problemCells(form);

    // While the window waits, its event loop runs: a timer ticks, and after half a second the
    // dialog that says what the window waits for is there, with 中止.
    int ticks = 0;
    QString dialogText;
    QString cancelText;
    QTimer watch;
    watch.setInterval(50);
    QObject::connect(&watch, &QTimer::timeout, &form, [&] {
        ++ticks;
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* dialog = qobject_cast<QProgressDialog*>(w);
            if (!dialog || !dialog->isVisible()) continue;
            if (auto* label = dialog->findChild<QLabel*>()) dialogText = label->text();
            if (auto* button = dialog->findChild<QPushButton*>()) cancelText = button->text();
        }
    });
    watch.start();
    QElapsedTimer clock;
    clock.start();
    form.ButtonPrintOutClick(form.ButtonPrintOut);
    const qint64 took = clock.elapsed();
    watch.stop();

    ASSERT_EQ(errors.size(), 1) << errors.join(u'\n').toStdString();
    EXPECT_TRUE(errors.front().contains(QStringLiteral("応答しません")))
        << errors.front().toStdString();
    EXPECT_TRUE(errors.front().contains(PrintServerName())) << errors.front().toStdString();
    EXPECT_LT(took, kAnswerWithinMs);
    EXPECT_GE(took, kPrintServerWaitMs - 1000) << "gave up before the limit";
    EXPECT_GE(ticks, 50) << "the window's events were not processed while it waited";
    EXPECT_EQ(dialogText, QStringLiteral("プリンタに問い合わせています…"));
    EXPECT_EQ(cancelText, QStringLiteral("中止"));
    EXPECT_EQ(problemCells(form), before) << "the problems must stay after a failed print";
    EXPECT_FALSE(form.GroupBoxStart->isHidden());

    // The server answers again: the next press prints, once.
    speakAgain();
    errors.clear();
    form.ButtonPrintOutClick(form.ButtonPrintOut);
    EXPECT_TRUE(errors.isEmpty()) << errors.join(u'\n').toStdString();
    QString error;
    QDeadlineTimer settle(3000);
    QList<testcups::Job> jobs;
    do {
        jobs = m_cups->jobs(kQueue, &error);
        QThread::msleep(100);
    } while (jobs.size() < 2 && !settle.hasExpired());
    EXPECT_EQ(jobs.size(), 1) << "one press that printed, one job; nothing from the failed press";
    EXPECT_NE(problemCells(form), before) << "new problems after the print";
}

TEST_P(SilentPrintServer, CancelStopsWaitingAndReportsNothing) {
    TFormOxtavel form;
    QStringList errors;
    form.SetErrorReporter([&errors](const QString& message) { errors << message; });
    form.show();
    QTimer press;
    press.setInterval(50);
    QObject::connect(&press, &QTimer::timeout, &form, [] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* dialog = qobject_cast<QProgressDialog*>(w); dialog && dialog->isVisible())
                dialog->cancel();
    });
    press.start();
    QElapsedTimer clock;
    clock.start();
    form.ButtonPrinterSetupClick(form.ButtonPrinterSetup);
    press.stop();
    EXPECT_LT(clock.elapsed(), kPrintServerWaitMs / 2);
    EXPECT_TRUE(errors.isEmpty()) << errors.join(u'\n').toStdString();
}

INSTANTIATE_TEST_SUITE_P(Servers, SilentPrintServer,
                         testing::Values(SilenceRow{"StoppedScheduler", Silence::StoppedScheduler},
                                         SilenceRow{"SocketThatNeverAnswers",
                                                    Silence::SocketThatNeverAnswers}),
                         testing::PrintToStringParamName());

// Until the teacher prints or opens printer set-up, nothing asks the print server anything:
// the scheduler's access log, which logs every request, stays as it was.
class NoPrintServerContact : public testing::Test {
protected:
    void SetUp() override {
        m_cups = testcups::NoRealPrinterEnvironment::scheduler();
        ASSERT_NE(m_cups, nullptr);
        QString error;
        ASSERT_TRUE(m_cups->addNullQueue(kQueue, &error)) << error.toStdString();
        ASSERT_TRUE(m_cups->setDefault(kQueue, &error)) << error.toStdString();
        m_before = m_cups->accessLog();
    }
    void TearDown() override {
        QString error;
        EXPECT_TRUE(m_cups->remove(kQueue, &error)) << error.toStdString();
    }
    QStringList newRequests() const { return m_cups->accessLog().mid(m_before.size()); }

    testcups::PrivateCups* m_cups = nullptr;
    QStringList m_before;
};

TEST_F(NoPrintServerContact, StartingTheWindowAndWritingPdfsAskNothing) {
    TFormOxtavel form;
    form.show();
    QApplication::processEvents();
    form.SheetView()->repaint();
    QTemporaryDir dir;
    ASSERT_TRUE(WriteSheetPdf(form, dir.filePath(QStringLiteral("sheet.pdf"))).written());
    TClassSetRequest set;
    set.sheets = 2;
    set.code = QStringLiteral("7K2MQX");
    ASSERT_TRUE(WriteClassSetPdf(form, dir.filePath(QStringLiteral("set.pdf")), set).written());
    form.Renew(&form);
    EXPECT_EQ(newRequests().join(u'\n').toStdString(), "");
}

TEST_F(NoPrintServerContact, TheProgramsPdfAndWindowAskNothing) {
    QProcessEnvironment env = m_cups->clientEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("ASAN_OPTIONS"), QStringLiteral("detect_leaks=0"));
    QTemporaryDir dir;
    QString err;
    EXPECT_EQ(runProgram({QStringLiteral("--pdf"), dir.filePath(QStringLiteral("a.pdf")),
                          QStringLiteral("--sheets"), QStringLiteral("2")},
                         env, &err),
              0)
        << err.toStdString();
    env.insert(QStringLiteral("DISPLAY"), QStringLiteral(":0"));
    env.insert(QStringLiteral("OXTAVEL_QUIT_AFTER_FIRST_PAINT"), QStringLiteral("1"));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), dir.path());
    EXPECT_EQ(runProgram({}, env, &err), 0) << err.toStdString();
    EXPECT_EQ(newRequests().join(u'\n').toStdString(), "");
}

TEST_F(NoPrintServerContact, PrintingAsksTheServer) {
    // The other side of the same log: a print is seen there, so an empty log means something.
    TFormOxtavel form;
    QStringList errors;
    form.SetErrorReporter([&errors](const QString& message) { errors << message; });
    form.ButtonPrintOutClick(form.ButtonPrintOut);
    EXPECT_TRUE(errors.isEmpty()) << errors.join(u'\n').toStdString();
    EXPECT_FALSE(newRequests().isEmpty());
}

}  // namespace
