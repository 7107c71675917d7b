// The headless path: "oxtavel --pdf FILE" without any display writes the default sheet as one
// landscape PDF page and says where.
#include <gtest/gtest.h>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <iostream>

#include "e2e_support.h"
#include "sheet_pixels.h"

namespace {

constexpr int kExportTimeout = 60'000;  // ms
constexpr int kRenderDpi = 150;

TEST(PdfExportE2E, WritesTheDefaultSheetAsOneLandscapePageWithoutADisplay) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString pdf = dir.filePath(QStringLiteral("sheet.pdf"));
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        env.remove(QString::fromLatin1(name));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), dir.path());

    const e2e::ToolResult run =
        e2e::runTool(e2e::programPath(), {QStringLiteral("--pdf"), pdf}, kExportTimeout, env);
    ASSERT_TRUE(run.ok()) << run.describe().toStdString();
    EXPECT_TRUE(QString::fromUtf8(run.out).contains(pdf)) << "stdout: " << run.out.toStdString();

    QString error;
    const QMap<QString, QString> info = e2e::pdfInfo(pdf, &error);
    ASSERT_FALSE(info.isEmpty()) << error.toStdString();
    EXPECT_EQ(info.value(QStringLiteral("Pages")), QStringLiteral("1"));
    // "Page size: 841.89 x 595.276 pts (A4)" and "Page rot: 0": landscape as a viewer shows it.
    static const QRegularExpression size(QStringLiteral("^([\\d.]+) x ([\\d.]+) pts"));
    const QRegularExpressionMatch m = size.match(info.value(QStringLiteral("Page size")));
    ASSERT_TRUE(m.hasMatch()) << info.value(QStringLiteral("Page size")).toStdString();
    const bool turned = info.value(QStringLiteral("Page rot")).toInt() % 180 != 0;
    const double across = (turned ? m.captured(2) : m.captured(1)).toDouble();
    const double down = (turned ? m.captured(1) : m.captured(2)).toDouble();
    EXPECT_GT(across, down) << "not a landscape page";

    // Qt writes the text with its characters: the title is there, the panels are not.
    const QString text = e2e::pdfText(pdf, &error);
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("センチメートルでしょう"))) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("初期設定")));
    EXPECT_FALSE(text.contains(QStringLiteral("印刷")));

    // The six rulers with every tick, the title, and default problems: bars start at 0 mm and
    // their lengths are whole steps of 2 mm.
    const QImage page = e2e::renderPdfPage(pdf, kRenderDpi, &error);
    ASSERT_FALSE(page.isNull()) << error.toStdString();
    const sheet::PrintedSheet scan = sheet::scanPrintedSheet(page);
    if (!scan.fault.isEmpty())
        std::cout << "page: "
                  << e2e::keepForInspection(page, QStringLiteral("exported_page")).toStdString()
                  << '\n';
    ASSERT_EQ(scan.fault.toStdString(), "");
    EXPECT_GE(scan.titleDarkPixels, scan.titleBox.width() * scan.titleBox.height() / 25);
    for (int ruler = 0; ruler < int(scan.rulers.size()); ++ruler) {
        SCOPED_TRACE(ruler + 1);
        const std::optional<sheet::BarMm> bar = scan.rulers.at(ruler).bar;
        ASSERT_TRUE(bar.has_value());
        EXPECT_EQ(bar->start, 0);
        EXPECT_EQ(bar->end % 2, 0);
        EXPECT_LE(bar->end, sheet::kScaleMaxMm);
    }
}

}  // namespace
