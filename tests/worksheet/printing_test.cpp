// Printing: the fit rule on the window's sheet, the page written to a PDF printer, the panels
// around printing, new problems after a print and none after a failure, and what the CUPS
// scheduler says about a queue or a job told to the teacher.
//
// The whole program runs against a private CUPS scheduler that it starts before the first test
// (NoRealPrinterEnvironment), so no test, run by ctest or by hand, reaches a real printer.
#include <gtest/gtest.h>
#include <QDeadlineTimer>
#include <QFrame>
#include <QGroupBox>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>

#include <memory>
#include <string>

#include "model/class_set.h"
#include "model/page_fit.h"
#include "named_rows.h"
#include "output/print_jobs.h"
#include "private_cups.h"
#include "problem_cells.h"
#include "ruler/measure.h"
#include "worksheet/form_oxtavel.h"
#include "worksheet/sheet_label.h"

namespace {

using ::PrintTo;  // a failing row prints its name

testing::Environment* const kNoRealPrinter =
    testing::AddGlobalTestEnvironment(new testcups::NoRealPrinterEnvironment);

TEST(FitToPage, SheetOnA4LandscapeKeepsAspectAndFits) {
    TFormOxtavel form;
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setPageOrientation(QPageLayout::Landscape);
    const QSize page = printer.pageLayout().paintRectPixels(printer.resolution()).size();
    const QSize sheet = form.SheetRect().size();
    const QSize printed = FitToPage(sheet, page);
    ASSERT_GT(page.width(), page.height());
    // One side fills the page, the other fits, and the aspect ratio is kept within rounding.
    EXPECT_TRUE(printed.width() == page.width() || printed.height() == page.height());
    EXPECT_LE(printed.width(), page.width());
    EXPECT_LE(printed.height(), page.height());
    EXPECT_NEAR(double(printed.width()) / printed.height(), double(sheet.width()) / sheet.height(),
                0.002);
}

QString run(const QString& program, const QStringList& args) {
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(30000)) return QString();
    return QString::fromUtf8(p.readAllStandardOutput());
}

class PrintingTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        m_form.SetRandomSeed(42);
        m_form.SetErrorReporter([this](const QString& message) { m_errors << message; });
    }

    QString pdfPath() const { return m_dir.filePath(QStringLiteral("sheet.pdf")); }
    void printToFile() {
        m_form.Printer().setOutputFormat(QPrinter::PdfFormat);
        m_form.Printer().setOutputFileName(pdfPath());
    }
    QStringList problems() const { return problemCells(m_form); }

    QTemporaryDir m_dir;
    TFormOxtavel m_form;
    QStringList m_errors;
};

TEST_F(PrintingTest, PanelsHiddenOnlyWhilePrinting) {
    printToFile();
    m_form.ButtonRadioGroupStartCloseClick(nullptr);  // the panel closed before printing
    ASSERT_TRUE(m_form.GroupBoxStart->isHidden());
    bool panelDuring = true;
    bool buttonsDuring = true;
    m_form.SetOnPrinting([&] {
        panelDuring = !m_form.GroupBoxStart->isHidden();
        buttonsDuring = !m_form.PanelButtons->isHidden();
    });
    m_form.ButtonPrintOut->click();
    EXPECT_FALSE(panelDuring);
    EXPECT_FALSE(buttonsDuring);
    // The panel is open after every print, over its opening button, which stays.
    EXPECT_FALSE(m_form.GroupBoxStart->isHidden());
    EXPECT_FALSE(m_form.PanelButtons->isHidden());
    EXPECT_FALSE(m_form.ButtonStart->isHidden());
    EXPECT_TRUE(m_errors.isEmpty());
}

TEST_F(PrintingTest, WritesOneLandscapeVectorPageThenDrawsNewProblems) {
    printToFile();
    const QStringList before = problems();
    QStringList printedProblems;
    m_form.SetOnPrinting([&] { printedProblems = problems(); });
    m_form.ButtonPrintOut->click();
    ASSERT_TRUE(m_errors.isEmpty()) << m_errors.join(u'\n').toStdString();
    EXPECT_EQ(printedProblems, before);
    EXPECT_NE(problems(), before);

    const QString info = run(QStringLiteral("pdfinfo"), {pdfPath()});
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+1\\n"))))
        << info.toStdString();
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Title:\\s+Oxtavel\\n"))));
    // A4 landscape: 842 x 595 points.
    EXPECT_TRUE(info.contains(QStringLiteral("842 x 595"))) << info.toStdString();
    // Vectors and text, not a picture of the screen.
    EXPECT_EQ(run(QStringLiteral("pdfimages"), {QStringLiteral("-list"), pdfPath()})
                  .split(u'\n', Qt::SkipEmptyParts)
                  .size(),
              2);  // the listing's two heading lines, no image
    const QString text = run(QStringLiteral("pdftotext"), {pdfPath(), QStringLiteral("-")});
    EXPECT_TRUE(text.contains(QStringLiteral("センチメートル")));
    EXPECT_FALSE(text.contains(QStringLiteral("初期設定")));
    EXPECT_FALSE(text.contains(QStringLiteral("印刷")));
}

TEST_F(PrintingTest, PrintsTheWholeSheetWhateverTheWindowShows) {
    printToFile();
    m_form.resize(400, 300);  // far smaller than the sheet: the window scrolls
    m_form.show();
    m_form.SetOnPrinting([] {});
    m_form.ButtonPrintOut->click();
    ASSERT_TRUE(m_errors.isEmpty());
    const QString text = run(QStringLiteral("pdftotext"), {pdfPath(), QStringLiteral("-")});
    // The foot line and the last answer blank are far outside a 400 x 300 window.
    EXPECT_TRUE(text.contains(QStringLiteral("Oxtavel")));
    EXPECT_TRUE(text.contains(QStringLiteral("単位:センチメートル")));
    // Title, six captions, six answer blanks and the foot line.
    EXPECT_GE(text.count(QStringLiteral("センチメートル")), 14);
}

TEST_F(PrintingTest, NoPrinterReportsAndKeepsProblems) {
    // The private scheduler of this program has no queue: no printer is installed.
    m_form.Printer().setOutputFormat(QPrinter::NativeFormat);
    const QStringList before = problems();
    m_form.ButtonRadioGroupStartCloseClick(nullptr);
    m_form.ButtonPrintOut->click();
    ASSERT_EQ(m_errors.size(), 1);
    EXPECT_EQ(m_errors.front(), QStringLiteral("デフォルト プリンタが存在しません."));
    EXPECT_FALSE(m_form.GroupBoxStart->isHidden());
    EXPECT_FALSE(m_form.PanelButtons->isHidden());
    EXPECT_EQ(problems(), before);
}

// ---------------------------------------------------------------------------------------------
// Printing to a queue of the private scheduler, in each state a queue can be in.

const QString kQueue = QStringLiteral("OxtavelQueue");
// The scheduler's default: a job sent to the wrong printer would show up here.
const QString kBystander = QStringLiteral("OxtavelBystander");
constexpr int kJobTimeoutMs = 30'000;
// ipp_jstate_t
constexpr int kJobPending = 3;
constexpr int kJobCompleted = 9;

const QString kNotAccepting = QStringLiteral(
    "プリンタ「%1」は印刷を受け付けていません。"
    "プリンタの状態を確かめてから、もう一度印刷してください。");
const QString kMissing = QStringLiteral(
    "プリンタ「%1」が見つかりません。「プリンタの設定」でプリンタを選び直してください。");
const QString kStoppedNotice =
    QStringLiteral("プリンタ「%1」は停止中です。印刷はプリンタが再開されると始まります。");
// The submission refused: the text before and after CUPS's own reason.
const QString kRefusedStart = QStringLiteral("プリンタ「%1」が印刷を受け付けませんでした（");
const QString kRefusedEnd = QStringLiteral("）。");

enum class Queue {
    Accepting,
    Rejecting,             // cupsreject before the press
    Deleted,               // removed after the printer was chosen
    Stopped,               // cupsdisable: takes jobs and keeps them
    RejectsWhilePrinting,  // cupsreject after the page is drawn, before the job is sent
};

enum class Reported { Nothing, NotAccepting, Missing, Refused, StoppedNotice };

struct CupsRow {
    std::string name;
    Queue queue;
    Reported reported;
    int jobState;  // of the one job on the queue afterwards; 0: no job at all
};

std::string joined(const QStringList& texts) {
    return texts.join(u'\n').toStdString();
}

// A private scheduler's two queues: the default one, which must never get a job, and the one
// the window prints on; the window is made once both exist.
class CupsQueues : public testing::Test {
protected:
    void SetUp() override {
        m_cups = testcups::NoRealPrinterEnvironment::scheduler();
        ASSERT_NE(m_cups, nullptr);
        QString error;
        ASSERT_TRUE(m_cups->addNullQueue(kBystander, &error)) << error.toStdString();
        ASSERT_TRUE(m_cups->setDefault(kBystander, &error)) << error.toStdString();
        ASSERT_TRUE(m_cups->addNullQueue(kQueue, &error)) << error.toStdString();
        // The window is made once the printers exist, as when a teacher starts the program.
        m_form = std::make_unique<TFormOxtavel>();
        m_form->SetRandomSeed(42);
        m_form->SetErrorReporter([this](const QString& message) { m_errors << message; });
        m_form->SetNoticeReporter([this](const QString& message) { m_notices << message; });
        m_form->Printer().setOutputFormat(QPrinter::NativeFormat);
        m_form->Printer().setPrinterName(kQueue);
        ASSERT_EQ(m_form->Printer().printerName(), kQueue);
    }

    void TearDown() override {
        m_form.reset();
        // The queues go with their jobs; the one the test deleted is gone already.
        QString error;
        m_cups->remove(kQueue, &error);
        EXPECT_TRUE(m_cups->remove(kBystander, &error)) << error.toStdString();
    }

    QList<testcups::Job> jobsOn(const QString& queue) {
        QString error;
        const QList<testcups::Job> jobs = m_cups->jobs(queue, &error);
        EXPECT_TRUE(error.isEmpty()) << error.toStdString();
        return jobs;
    }

    // The job's state once the scheduler is done with it for now: a printing queue finishes it,
    // a stopped one keeps it.
    int settledJobState(int wanted) {
        QDeadlineTimer deadline(kJobTimeoutMs);
        int state = 0;
        do {
            const QList<testcups::Job> jobs = jobsOn(kQueue);
            state = jobs.isEmpty() ? 0 : jobs.first().state;
            if (state == wanted) break;
            QThread::msleep(100);
        } while (!deadline.hasExpired());
        return state;
    }

    testcups::PrivateCups* m_cups = nullptr;
    std::unique_ptr<TFormOxtavel> m_form;
    QStringList m_errors;
    QStringList m_notices;
};

class PrintingToCups : public CupsQueues, public testing::WithParamInterface<CupsRow> {};

TEST_P(PrintingToCups, ReportsWhatTheSchedulerSays) {
    const CupsRow& row = GetParam();
    QString error;
    switch (row.queue) {
        case Queue::Accepting:
        case Queue::RejectsWhilePrinting:
            break;
        case Queue::Rejecting:
            ASSERT_TRUE(m_cups->reject(kQueue, &error)) << error.toStdString();
            break;
        case Queue::Deleted:
            ASSERT_TRUE(m_cups->remove(kQueue, &error)) << error.toStdString();
            break;
        case Queue::Stopped:
            ASSERT_TRUE(m_cups->pause(kQueue, &error)) << error.toStdString();
            break;
    }
    bool hookRan = false;
    m_form->SetOnPrinting([&] {
        hookRan = true;
        if (row.queue == Queue::RejectsWhilePrinting) {
            EXPECT_TRUE(m_cups->reject(kQueue, &error)) << error.toStdString();
        }
    });
    m_form->ButtonRadioGroupStartCloseClick(nullptr);  // the panel closed before printing
    const QStringList before = problemCells(*m_form);

    m_form->ButtonPrintOut->click();
    RecordProperty("reported", joined(m_errors + m_notices));

    const bool failed = row.reported == Reported::NotAccepting ||
                        row.reported == Reported::Missing || row.reported == Reported::Refused;
    switch (row.reported) {
        case Reported::Nothing:
        case Reported::StoppedNotice:
            EXPECT_EQ(joined(m_errors), "");
            break;
        case Reported::NotAccepting:
            EXPECT_EQ(joined(m_errors), kNotAccepting.arg(kQueue).toStdString());
            EXPECT_FALSE(hookRan) << "the page was drawn for a queue known to refuse it";
            break;
        case Reported::Missing:
            EXPECT_EQ(joined(m_errors), kMissing.arg(kQueue).toStdString());
            EXPECT_FALSE(hookRan) << "the page was drawn for a queue that does not exist";
            break;
        case Reported::Refused: {
            ASSERT_EQ(m_errors.size(), 1) << joined(m_errors);
            const QString& message = m_errors.front();
            EXPECT_TRUE(message.startsWith(kRefusedStart.arg(kQueue))) << message.toStdString();
            EXPECT_TRUE(message.endsWith(kRefusedEnd)) << message.toStdString();
            // CUPS's reason between the brackets.
            EXPECT_GT(message.size(), kRefusedStart.arg(kQueue).size() + kRefusedEnd.size())
                << message.toStdString();
            break;
        }
    }
    if (row.reported == Reported::StoppedNotice)
        EXPECT_EQ(joined(m_notices), kStoppedNotice.arg(kQueue).toStdString());
    else
        EXPECT_EQ(joined(m_notices), "");

    // A failure keeps the teacher's sheet; a print, held or not, draws the next one.
    if (failed)
        EXPECT_EQ(joined(problemCells(*m_form)), joined(before));
    else
        EXPECT_NE(joined(problemCells(*m_form)), joined(before));
    // The panels are back either way.
    EXPECT_FALSE(m_form->GroupBoxStart->isHidden());
    EXPECT_FALSE(m_form->PanelButtons->isHidden());

    // The job: on the chosen queue or nowhere, never on another printer.
    EXPECT_EQ(jobsOn(kBystander).size(), 0) << "a job went to the default printer";
    if (row.jobState == 0) {
        EXPECT_EQ(jobsOn(row.queue == Queue::Deleted ? QString() : kQueue).size(), 0);
    } else {
        const QList<testcups::Job> jobs = jobsOn(kQueue);
        ASSERT_EQ(jobs.size(), 1);
        EXPECT_EQ(jobs.first().title, m_form->windowTitle());
        EXPECT_GT(jobs.first().sizeKb, 0);
        EXPECT_EQ(settledJobState(row.jobState), row.jobState);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, PrintingToCups,
    testing::Values(CupsRow{"AcceptingQueuePrintsAndDrawsNewProblems", Queue::Accepting,
                            Reported::Nothing, kJobCompleted},
                    CupsRow{"RejectingQueueIsReportedAndNothingPrinted", Queue::Rejecting,
                            Reported::NotAccepting, 0},
                    CupsRow{"DeletedQueueIsReportedAndNothingPrinted", Queue::Deleted,
                            Reported::Missing, 0},
                    CupsRow{"StoppedQueueKeepsTheJobAndSaysSo", Queue::Stopped,
                            Reported::StoppedNotice, kJobPending},
                    CupsRow{"QueueRejectingWhilePrintingIsReportedFromTheSubmission",
                            Queue::RejectsWhilePrinting, Reported::Refused, 0}),
    rowName<CupsRow>);

// A class set goes to the printer as one job, made whole before it is sent.

struct SetRow {
    std::string name;
    Queue queue;      // Accepting, Rejecting or Stopped
    int cancelAfter;  // pages; 0: never
    int jobState;     // of the one job afterwards; 0: no job at all
};

class ClassSetToCups : public CupsQueues, public testing::WithParamInterface<SetRow> {};

TEST_P(ClassSetToCups, GoesAsOneJobOrNotAtAll) {
    const SetRow& row = GetParam();
    QString error;
    if (row.queue == Queue::Rejecting) {
        ASSERT_TRUE(m_cups->reject(kQueue, &error)) << error.toStdString();
    }
    if (row.queue == Queue::Stopped) {
        ASSERT_TRUE(m_cups->pause(kQueue, &error)) << error.toStdString();
    }
    const QStringList before = problemCells(*m_form);
    TClassSetRequest request;
    request.sheets = 3;
    request.answers = TAnswerPlacement::Each;
    request.code = QStringLiteral("7K2MQX");
    int pages = 0;
    QString notice;
    const TPdfResult result = PrintClassSet(
        *m_form, m_form->Printer(), request, PlainPrintServerWaiter(),
        [&](int done, int total) {
            pages = total;
            return row.cancelAfter == 0 || done < row.cancelAfter;
        },
        &notice);

    EXPECT_EQ(jobsOn(kBystander).size(), 0) << "a job went to the default printer";
    if (row.jobState == 0) {
        EXPECT_FALSE(result.written());
        EXPECT_EQ(jobsOn(kQueue).size(), 0);
        EXPECT_EQ(joined(problemCells(*m_form)), joined(before)) << "the window's problems go";
    } else {
        ASSERT_TRUE(result.written()) << result.reason.toStdString();
        EXPECT_EQ(pages, 6);
        const QList<testcups::Job> jobs = jobsOn(kQueue);
        ASSERT_EQ(jobs.size(), 1);
        EXPECT_EQ(jobs.first().title, m_form->windowTitle());
        EXPECT_GT(jobs.first().sizeKb, 0);
        EXPECT_EQ(settledJobState(row.jobState), row.jobState);
        EXPECT_NE(joined(problemCells(*m_form)), joined(before)) << "new problems afterwards";
    }
    if (row.queue == Queue::Rejecting) {
        EXPECT_TRUE(result.reason.contains(kQueue)) << result.reason.toStdString();
        // Known before anything is made: the scheduler's word on the queue, not the job's.
        EXPECT_EQ(result.reason, kNotAccepting.arg(kQueue)) << result.reason.toStdString();
        EXPECT_EQ(pages, 0) << "pages were made for a queue known to refuse them";
    }
    EXPECT_EQ(notice.isEmpty(), row.queue != Queue::Stopped) << notice.toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Table, ClassSetToCups,
    testing::Values(SetRow{"AcceptingQueueGetsOneJob", Queue::Accepting, 0, kJobCompleted},
                    SetRow{"CancelledSetSendsNothing", Queue::Accepting, 2, 0},
                    SetRow{"RejectingQueueIsReportedAndGetsNothing", Queue::Rejecting, 0, 0},
                    SetRow{"StoppedQueueKeepsTheOneJobAndSaysSo", Queue::Stopped, 0, kJobPending}),
    rowName<SetRow>);

}  // namespace
