// The PDF writer: a file appears whole or not at all, an existing file is replaced only by a
// complete one, nothing temporary is left behind, and every failure carries the system's reason.
#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <sys/resource.h>
#include <cerrno>
#include <csignal>

#include "named_rows.h"
#include "output/file_writer.h"
#include "output/sheet_pages.h"
#include "worksheet/form_oxtavel.h"

namespace {

using ::PrintTo;  // a failing row prints its name

// Does not begin with "%PDF-", so isCompletePdf cannot mistake the old file for a new document.
const QByteArray kOldContent = "the teacher's earlier sheet\n";

// A page with a little on it; pageCount pages in all.
auto pages(int pageCount) {
    return [pageCount](QPainter& painter, QPdfWriter& writer) {
        for (int page = 0; page < pageCount; ++page) {
            // The writer starts on its first page, so three pages take two calls; a call before
            // page 0 would leave a blank sheet in front.
            if (page > 0) writer.newPage();
            painter.drawText(QPointF(100, 100), QStringLiteral("ページ %1").arg(page + 1));
            painter.drawRect(QRectF(50, 50, 4000, 3000));
        }
        // True lets the writer finish the file; the cancelling tests return false instead.
        return true;
    };
}

// A file that is missing or cannot be opened reads as empty, which matches neither the old content
// nor a complete PDF.
QByteArray contentOf(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Checks only the two ends: a file cut short lacks the closing %%EOF. The trim allows for a line
// break after that marker.
bool isCompletePdf(const QByteArray& bytes) {
    return bytes.startsWith("%PDF-") && bytes.trimmed().endsWith("%%EOF");
}

class PdfOutput : public testing::Test {
protected:
    // Each test starts with an existing sheet.pdf. The local QFile closes at the end of this
    // function, so the content is on disk before the test body runs.
    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        QFile old(target());
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write(kOldContent);
    }

    QString target() const { return m_dir.filePath(QStringLiteral("sheet.pdf")); }
    // Whatever lies in the folder: a temporary file left behind would show here.
    QStringList folder() const { return QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden); }

    QTemporaryDir m_dir;
};

TEST_F(PdfOutput, ReplacesAnExistingFileWithTheWholeDocument) {
    const TPdfResult result = WritePdfFile(target(), QStringLiteral("Oxtavel"), pages(3));
    ASSERT_EQ(result.status, TPdfResult::Status::Written) << result.reason.toStdString();
    EXPECT_TRUE(isCompletePdf(contentOf(target())));
    EXPECT_EQ(folder(), QStringList{QStringLiteral("sheet.pdf")});
}

TEST_F(PdfOutput, CancellingKeepsTheExistingFileAndLeavesNothingBehind) {
    const TPdfResult result = WritePdfFile(target(), QStringLiteral("Oxtavel"),
                                           [](QPainter& painter, QPdfWriter& writer) {
                                               // Draws two whole pages before refusing, so the
                                               // cancellation comes after real output and not
                                               // before any work.
                                               pages(2)(painter, writer);
                                               return false;
                                           });
    EXPECT_EQ(result.status, TPdfResult::Status::Cancelled);
    EXPECT_EQ(contentOf(target()), kOldContent);
    EXPECT_EQ(folder(), QStringList{QStringLiteral("sheet.pdf")});
}

TEST_F(PdfOutput, CancellingANewFileCreatesNone) {
    const QString fresh = m_dir.filePath(QStringLiteral("new.pdf"));
    const TPdfResult result = WritePdfFile(fresh, QStringLiteral("Oxtavel"),
                                           [](QPainter&, QPdfWriter&) { return false; });
    EXPECT_EQ(result.status, TPdfResult::Status::Cancelled);
    // The one entry is the file from SetUp; new.pdf must not appear, not even empty.
    EXPECT_EQ(folder(), QStringList{QStringLiteral("sheet.pdf")});
}

// A disk that fills up while the pages are written: a file size limit makes every write past
// it fail as a full disk would (SIGXFSZ ignored, so the write returns EFBIG instead).
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &m_before);
        // The signal is ignored before the limit is lowered, because its default action would end
        // the test process.
        m_handler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limited = m_before;
        // Only the soft limit changes; the hard limit stays, so the destructor can raise the soft
        // one again without privileges.
        limited.rlim_cur = bytes;
        m_ok = setrlimit(RLIMIT_FSIZE, &limited) == 0;
    }
    ~FileSizeLimit() {
        // The limit goes back first, so no write can meet it once the old signal handling is
        // restored.
        setrlimit(RLIMIT_FSIZE, &m_before);
        std::signal(SIGXFSZ, m_handler);
    }
    bool ok() const { return m_ok; }

private:
    rlimit m_before{};
    void (*m_handler)(int) = nullptr;
    bool m_ok = false;
};

TEST_F(PdfOutput, AFailedWriteKeepsTheExistingFileAndLeavesNothingBehind) {
    TPdfResult result;
    {
        // The limit holds for the whole process, so this block ends it before the checks below.
        // The twenty pages have to outgrow 4096 bytes for the write to fail.
        const FileSizeLimit limit(4096);
        ASSERT_TRUE(limit.ok());
        result = WritePdfFile(target(), QStringLiteral("Oxtavel"), pages(20));
    }
    EXPECT_EQ(result.status, TPdfResult::Status::Failed);
    EXPECT_EQ(result.reason, qt_error_string(EFBIG));
    EXPECT_EQ(contentOf(target()), kOldContent);
    EXPECT_EQ(folder(), QStringList{QStringLiteral("sheet.pdf")});
}

struct FailureRow {
    std::string name;
    QString path;  // "%1" stands for the test's folder
    int error;     // the system's reason given
};

class PdfOutputFailure : public testing::TestWithParam<FailureRow> {};

TEST_P(PdfOutputFailure, IsReportedWithTheSystemsReasonAndWritesNothing) {
    const FailureRow& row = GetParam();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Only paths with a marker go through arg(), which warns when there is nothing to replace:
    // "/dev/full" is used as it stands.
    const QString path = row.path.contains(u'%') ? row.path.arg(dir.path()) : row.path;
    const TPdfResult result = WritePdfFile(path, QStringLiteral("Oxtavel"), pages(1));
    EXPECT_EQ(result.status, TPdfResult::Status::Failed);
    EXPECT_EQ(result.reason, qt_error_string(row.error));
    // Folders are listed too, so creating part of the missing path would also show.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{});
}

// The failures arise at different points: /dev/full can be opened but refuses the data, the second
// path has no parent folder, and a bare "%1" becomes the test's folder itself.
INSTANTIATE_TEST_SUITE_P(
    Table, PdfOutputFailure,
    testing::Values(FailureRow{"FullDisk", QStringLiteral("/dev/full"), ENOSPC},
                    FailureRow{"MissingFolder", QStringLiteral("%1/no/such/folder/x.pdf"), ENOENT},
                    FailureRow{"AFolder", QStringLiteral("%1"), EISDIR}),
    rowName<FailureRow>);

TEST(SheetPdf, IsOneLandscapeA4PageTitledAfterTheWindow) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    TFormOxtavel form;
    const QString path = dir.filePath(QStringLiteral("sheet.pdf"));
    const TPdfResult result = WriteSheetPdf(form, path);
    ASSERT_TRUE(result.written()) << result.reason.toStdString();
    EXPECT_TRUE(isCompletePdf(contentOf(path)));
    QProcess pdfinfo;
    pdfinfo.start(QStringLiteral("pdfinfo"), {path});
    // Also false when pdfinfo cannot be started, so the test needs that tool installed.
    ASSERT_TRUE(pdfinfo.waitForFinished(30000));
    const QString info = QString::fromUtf8(pdfinfo.readAllStandardOutput());
    // The line break right after the 1 keeps counts such as 10 from matching.
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+1\\n"))))
        << info.toStdString();
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Title:\\s+Oxtavel\\n"))));
    // A4 is 297 by 210 mm, which at 72 points to 25.4 mm gives about 841.9 by 595.3; the width
    // coming first makes it landscape.
    EXPECT_TRUE(info.contains(QStringLiteral("842 x 595"))) << "not A4 landscape";
}

}  // namespace
