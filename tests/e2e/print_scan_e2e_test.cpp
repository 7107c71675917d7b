// A class set the real way: まとめて印刷 in the real window sends two sheets with their keys to
// the default printer, a cups-pdf queue of the test's own CUPS scheduler; the pages cups-pdf
// writes (portrait A4, the landscape content turned) are rendered, copied as a school copier
// does and read back by the scan reader. Every page is read as the page it is, with the mark the
// set's code and number give, and no pupil's writing area of an unwritten sheet holds ink.
#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>

#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "e2e_support.h"
#include "expected_ink.h"
#include "model/class_set.h"
#include "output/sheet_pages.h"
#include "printing_window.h"
#include "private_cups.h"
#include "scan/scan_reader.h"
#include "test_sheets.h"
#include "worksheet/form_oxtavel.h"

namespace {

constexpr int kDialogTimeout = 30'000;
constexpr int kSheets = 2;
const QString kCode = QStringLiteral("7K2MQX");

// How each printed page is rendered (dots per inch) and copied.
struct PageCopy {
    int renderDpi;
    test_sheets::Copier copier;
};

test_sheets::Copier copier(double dpi, double angle, double scale, bool colour, unsigned seed) {
    test_sheets::Copier c;
    c.dpi = dpi;
    c.angle = angle;
    c.scale = scale;
    c.shift = QPointF(-1.0, 1.5);
    c.noise = 6;
    c.jpegQuality = 50;
    c.colour = colour;
    c.seed = seed;
    return c;
}

class PrintScanE2E : public e2e::PrintingWindowTest {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        e2e::PrintingWindowTest::SetUp();
    }

    void keys(const QString& window, const QStringList& names) {
        QString error;
        for (const QString& key : names)
            ASSERT_TRUE(m_program->pressKeyIn(window, key, &error)) << error.toStdString();
    }
    void type(const QString& window, const QString& text) {
        QString error;
        ASSERT_TRUE(m_program->typeIn(window, text, &error)) << error.toStdString();
    }

    // Page `page` (1, 2, …) of pdf rendered at dpi, as a PNG file in the test's folder.
    QImage renderPage(const QString& pdf, int page, int dpi) {
        const QString prefix = m_dir.filePath(QStringLiteral("printed-%1").arg(page));
        const e2e::ToolResult r = e2e::runTool(
            QStringLiteral("pdftoppm"),
            {QStringLiteral("-q"), QStringLiteral("-png"), QStringLiteral("-singlefile"),
             QStringLiteral("-f"), QString::number(page), QStringLiteral("-l"),
             QString::number(page), QStringLiteral("-r"), QString::number(dpi), pdf, prefix});
        EXPECT_TRUE(r.ok()) << r.describe().toStdString();
        return QImage(prefix + QStringLiteral(".png")).convertToFormat(QImage::Format_RGB32);
    }

    QTemporaryDir m_dir;
};

TEST_F(PrintScanE2E, AClassSetPrintedThroughCupsIsReadBackFromItsCopies) {
    // まとめて印刷 by keyboard: two sheets, each followed by its key (the dialog's default), to
    // the printer (its default), with the set's code.
    keys(m_program->windowId(), {QStringLiteral("ctrl+shift+p")});
    const QString dialog = m_program->waitForOtherWindow(kDialogTimeout);
    ASSERT_FALSE(dialog.isEmpty()) << "no dialog within " << kDialogTimeout << " ms";
    type(dialog, QString::number(kSheets));
    keys(dialog, {QStringLiteral("alt+c")});
    type(dialog, kCode);
    keys(dialog, {QStringLiteral("Return")});

    const QString pdf = waitForJobPdf();
    ASSERT_FALSE(pdf.isEmpty()) << "no finished PDF of job " << m_cups->firstJobId() << " in "
                                << m_outDir.path().toStdString() << " within "
                                << e2e::kPrintedPdfTimeout << " ms";
    QString error;
    const QMap<QString, QString> info = e2e::pdfInfo(pdf, &error);
    ASSERT_EQ(info.value(QStringLiteral("Pages")), QString::number(2 * kSheets))
        << error.toStdString();

    // The marks the pages must carry: the set's sheets drawn from its code by a window with the
    // settings the program starts with.
    const std::vector<TSetPage> order = SetPageOrder(kSheets, TAnswerPlacement::Each);
    std::vector<TSetMark> marks;
    TFormOxtavel form;
    for (const TSetPage& page : order) {
        form.DrawSetSheet(kCode, page.sheet);
        marks.push_back(
            SetPageMark(form.SheetPlaces(), page, kSheets, kCode, form.SheetRect().height()));
    }

    // Each page rendered at a printer's resolution and copied: grey and colour, turned a little
    // either way or upside down, at the copier's 150 and 200 dpi.
    const PageCopy copies[] = {{150, copier(150, 1.2, 0.98, false, 1)},
                               {200, copier(200, -0.9, 1.0, true, 2)},
                               {300, copier(150, 180.8, 1.01, false, 3)},
                               {200, copier(200, 0.4, 0.99, false, 4)}};
    ASSERT_EQ(std::size(copies), order.size());
    QStringList files;
    for (std::size_t i = 0; i < order.size(); ++i) {
        const QImage printed = renderPage(pdf, int(i) + 1, copies[i].renderDpi);
        ASSERT_FALSE(printed.isNull()) << "page " << i + 1;
        // cups-pdf's page: portrait A4 with the landscape sheet turned on it.
        EXPECT_GT(printed.height(), printed.width()) << "page " << i + 1;
        const QImage copy = test_sheets::copyPage(printed, copies[i].renderDpi, copies[i].copier);
        const QString file =
            m_dir.filePath(QStringLiteral("copy-%1.%2")
                               .arg(i + 1)
                               .arg(i % 2 ? QStringLiteral("jpg") : QStringLiteral("png")));
        ASSERT_TRUE(copy.save(file)) << file.toStdString();
        files << file;
    }

    const TScanResult result = ReadScan(files, ClassSetPageLayout);
    ASSERT_EQ(result.pages.size(), order.size());
    for (std::size_t i = 0; i < order.size(); ++i) {
        SCOPED_TRACE("page " + std::to_string(i + 1));
        const TScanPage& page = result.pages[i];
        EXPECT_EQ(page.kind, order[i].key ? TScanPageKind::Key : TScanPageKind::Pupil)
            << page.reason.toStdString();
        EXPECT_EQ(page.mark, std::optional(marks[i]));
        EXPECT_EQ(page.duplicateOf, -1);
        if (!page.mark) continue;
        for (int answer = 0; answer < kMarkProblems; ++answer) {
            ASSERT_FALSE(page.answers[answer].empty());
            for (std::size_t area = 0; area < page.answers[answer].size(); ++area)
                EXPECT_EQ(page.answers[answer][area].ink, ExpectedInk(order[i].key))
                    << "answer " << answer + 1 << " area " << area
                    << (order[i].key ? ": the key's printed answer" : ": nothing written");
        }
    }
}

}  // namespace
