// The real program in a real X server: after start-up the window shows the worksheet as laid out,
// checked on a screenshot the way a person would look at it.
#include <gtest/gtest.h>
#include <QFile>
#include <QImage>

#include <memory>

#include "e2e_support.h"
#include "sheet_pixels.h"

namespace {

class WindowE2E : public ::testing::Test {
protected:
    void SetUp() override {
        QString error;
        m_x = e2e::XServer::start(&error);
        ASSERT_TRUE(m_x) << error.toStdString();
        m_program = e2e::ProgramWindow::start(*m_x, &error);
        ASSERT_TRUE(m_program) << error.toStdString();
        m_client = m_program->settledClient(&error);
        ASSERT_FALSE(m_client.isNull()) << error.toStdString();
    }

    void TearDown() override {
        if (HasFailure() && !m_client.isNull()) {
            const QString name =
                QString::fromUtf8(::testing::UnitTest::GetInstance()->current_test_info()->name());
            std::cout << "screenshot: " << e2e::keepForInspection(m_client, name).toStdString()
                      << '\n';
        }
        if (HasFailure() && m_program)
            std::cout << m_program->process().describe().toStdString() << '\n';
        m_program.reset();
        m_x.reset();
    }

    std::unique_ptr<e2e::XServer> m_x;
    std::unique_ptr<e2e::ProgramWindow> m_program;
    QImage m_client;
};

TEST_F(WindowE2E, ShowsTheWholeSheetOnWhiteWithTitleAndAnswerBlanks) {
    const QSize client = m_program->clientRect().size();
    EXPECT_GE(client.width(), sheet::kSheetWidth);
    EXPECT_GE(client.height(), sheet::kSheetHeight);

    // The sheet's background left of the rulers is white from top to bottom.
    const QRect margin(0, 0, sheet::kRulerLeft, 700);
    EXPECT_EQ(sheet::darkPixels(m_client, margin), 0);
    EXPECT_TRUE(sheet::isWhite(m_client.pixel(16, 350)));

    // The title "何センチメートルでしょう。" in its 29-pixel font.
    EXPECT_GE(sheet::darkPixels(m_client, sheet::kTitleBox), 400);
    // An underlined answer blank to the right of each ruler.
    for (int top : {110, 222, 334, 446, 558, 662}) {
        SCOPED_TRACE(top);
        EXPECT_GE(sheet::darkPixels(m_client, QRect(868, top, 154, 13)), 100);
    }
}

TEST_F(WindowE2E, RulersShowBoardTicksAndBarWhereNoPanelCoversThem) {
    for (int ruler = 0; ruler < int(sheet::kRulerTops.size()); ++ruler) {
        SCOPED_TRACE(ruler + 1);
        EXPECT_EQ(e2e::joinedLines(sheet::rulerFaultsOnScreen(m_client, ruler, sheet::Covers{})),
                  "");
    }
}

TEST_F(WindowE2E, SettingsPanelAndButtonsLieOverTheRulers) {
    EXPECT_EQ(e2e::joinedLines(sheet::settingsPanelFaults(m_client)), "");
    EXPECT_EQ(e2e::joinedLines(sheet::buttonFaults(m_client)), "");
}

TEST_F(WindowE2E, ShowsTheSheetWithoutLoadingAModuleOrItsLibrary) {
    // The modules (QR codes, scanners' PDF files, handwriting) and the libraries they bring are
    // loaded on first use: the window that shows the sheet maps none of them.
    QFile maps(QStringLiteral("/proc/%1/maps").arg(m_program->process().pid()));
    ASSERT_TRUE(maps.open(QIODevice::ReadOnly)) << maps.errorString().toStdString();
    const QString mapped = QString::fromLocal8Bit(maps.readAll());
    ASSERT_TRUE(mapped.contains(QStringLiteral("libQt6Widgets"))) << "not the program's map";
    for (const char* name : {"oxtavel_qr.so", "oxtavel_pdf.so", "oxtavel_reading.so", "libZXing",
                             "libpoppler", "libopencv"})
        EXPECT_FALSE(mapped.contains(QLatin1String(name))) << name;
}

}  // namespace
