// まとめて印刷 in the real window, by keyboard alone: Ctrl+Shift+P opens the dialog, the teacher
// types the number of sheets, chooses a PDF file by its letter, types its name and a set code,
// and Enter writes the whole set, every sheet followed by its key, to that file.
#include <gtest/gtest.h>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>

#include <iostream>
#include <memory>

#include "e2e_support.h"
#include "sheet_pixels.h"

namespace {

constexpr int kDialogTimeout = 30'000;  // ms
constexpr int kSetTimeout = 120'000;    // ms from Enter to the finished file
const QString kCode = QStringLiteral("7K2MQX");

class ClassSetE2E : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        QString error;
        m_x = e2e::XServer::start(&error);
        ASSERT_TRUE(m_x) << error.toStdString();
        m_program = e2e::ProgramWindow::start(*m_x, &error);
        ASSERT_TRUE(m_program) << error.toStdString();
    }

    void TearDown() override {
        if (HasFailure() && m_program) {
            QString error;
            const QImage client = m_program->grabClient(&error);
            if (!client.isNull())
                std::cout
                    << "screenshot: "
                    << e2e::keepForInspection(client, QStringLiteral("class_set")).toStdString()
                    << '\n';
            std::cout << m_program->process().describe().toStdString() << '\n';
        }
        m_program.reset();
        m_x.reset();
    }

    // Keys typed into window, stopping the test at the first that cannot be sent.
    void keys(const QString& window, const QStringList& names) {
        QString error;
        for (const QString& key : names)
            ASSERT_TRUE(m_program->pressKeyIn(window, key, &error)) << error.toStdString();
    }
    void type(const QString& window, const QString& text) {
        QString error;
        ASSERT_TRUE(m_program->typeIn(window, text, &error)) << error.toStdString();
    }

    QTemporaryDir m_dir;
    std::unique_ptr<e2e::XServer> m_x;
    std::unique_ptr<e2e::ProgramWindow> m_program;
};

TEST_F(ClassSetE2E, TheDialogDrivenByKeyboardWritesTheSetWithItsKeys) {
    // The window has its menu bar above the sheet, and the sheet whole below it.
    EXPECT_GT(m_program->menuBarHeight(), 0);
    EXPECT_GE(m_program->clientRect().height(), sheet::kSheetHeight);
    QString error;
    const QImage before = m_program->settledClient(&error);
    ASSERT_FALSE(before.isNull()) << error.toStdString();

    const QString pdf = m_dir.filePath(QStringLiteral("class-set.pdf"));
    keys(m_program->windowId(), {QStringLiteral("ctrl+shift+p")});
    const QString dialog = m_program->waitForOtherWindow(kDialogTimeout);
    ASSERT_FALSE(dialog.isEmpty()) << "no dialog within " << kDialogTimeout << " ms";

    // The number of sheets has the focus, selected: typing replaces it.
    type(dialog, QStringLiteral("3"));
    // The PDF file by its letter, then its name in the next field.
    keys(dialog, {QStringLiteral("alt+f"), QStringLiteral("Tab"), QStringLiteral("ctrl+a")});
    type(dialog, pdf);
    // The set code by its letter, typed as a teacher might copy it from a sheet.
    keys(dialog, {QStringLiteral("alt+c")});
    type(dialog, QStringLiteral("7k2-mqx"));
    keys(dialog, {QStringLiteral("Return")});

    EXPECT_TRUE(e2e::waitUntil([&] { return !m_program->visibleWindows().contains(dialog); },
                               kDialogTimeout, 200))
        << "the dialog does not close";
    QMap<QString, QString> info;
    ASSERT_TRUE(e2e::waitUntil(
        [&] {
            QString infoError;
            info = e2e::pdfInfo(pdf, &infoError);
            return info.value(QStringLiteral("Pages")) == QStringLiteral("6");
        },
        kSetTimeout, 250))
        << "no six-page PDF at " << pdf.toStdString() << "; pages "
        << info.value(QStringLiteral("Pages")).toStdString();

    // Sheet, key, sheet, key, …: each page names its sheet and the set.
    const QString text = e2e::pdfText(pdf, &error);
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    const QStringList pages = text.split(QChar(u'\f'));
    ASSERT_GE(pages.size(), 6);
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(i + 1);
        EXPECT_TRUE(pages[i].contains(kCode)) << pages[i].toStdString();
        EXPECT_TRUE(pages[i].contains(QStringLiteral("No. %1/3").arg(i / 2 + 1)));
        EXPECT_EQ(pages[i].contains(QStringLiteral("こたえ")), i % 2 == 1);
    }
    // Nothing was reported, and the window shows new problems afterwards.
    EXPECT_EQ(m_program->process().stderrText().trimmed(), QString());
    EXPECT_TRUE(e2e::waitUntil(
        [&] {
            QString grabError;
            const QImage after = m_program->settledClient(&grabError);
            return !after.isNull() && sheet::barRows(after, sheet::Covers{}) !=
                                          sheet::barRows(before, sheet::Covers{});
        },
        kDialogTimeout, 250))
        << "the window's problems did not change";
}

}  // namespace
