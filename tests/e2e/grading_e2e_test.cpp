// Grading with the real program: `oxtavel --grade` on a scan of the program's own class set opens
// the grading window in Xvfb (xcb platform); xdotool types the keys a teacher types — every answer
// of every question marked, Tab between questions — and closes the window with Ctrl+W. The
// grading file beside the scan then holds every mark, as typed.
#include <gtest/gtest.h>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <iostream>
#include <memory>
#include <string>

#include "class_set_scan.h"
#include "e2e_support.h"
#include "grading/grading.h"
#include "grading/grading_file.h"

namespace {

constexpr int kExitTimeout = 30'000;  // ms from Ctrl+W to the program's end
const QString kCode = QStringLiteral("7K2MQX");

TMark markOfKey(const QString& key) {
    if (key == u"space" || key == u"1") return TMark::Correct;
    if (key == u"2") return TMark::Wrong;
    if (key == u"3") return TMark::EndReading;
    return TMark::Unmarked;
}

TEST(GradingE2E, KeysAloneMarkEveryAnswerAndTheGradingFileHoldsThem) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QStringList scan = class_set_scan::writeScan(dir.path(), kCode, {"ww.w.w", "wwwwww"});
    ASSERT_EQ(scan.size(), 2);
    const QString gradingPath = GradingFilePath(scan);

    QString error;
    const std::unique_ptr<e2e::XServer> x = e2e::XServer::start(&error);
    ASSERT_TRUE(x) << error.toStdString();
    e2e::ChildProcess program;
    ASSERT_TRUE(program.start(e2e::programPath(), QStringList{QStringLiteral("--grade")} + scan,
                              x->environment(), &error))
        << error.toStdString();

    // The window, named after the scan's first file.
    const QString title = QStringLiteral("採点 — %1").arg(QFileInfo(scan[0]).fileName());
    QString window;
    e2e::waitUntil(
        [&] {
            const e2e::ToolResult r =
                x->xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                            QStringLiteral("--name"), QStringLiteral("^%1$").arg(title)});
            const QStringList ids =
                QString::fromUtf8(r.out).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
            if (r.ok() && !ids.isEmpty()) window = ids.first().trimmed();
            return !window.isEmpty() || !program.isRunning();
        },
        e2e::kWindowTimeout, 200);
    ASSERT_FALSE(window.isEmpty())
        << "no window \"" << title.toStdString() << "\": " << program.describe().toStdString();

    // The new grading is on disk as the window opens: two sheets, empty answers already ×.
    const TGradingRead start = ReadGradingFile(gradingPath);
    ASSERT_TRUE(start.grading) << start.error.toStdString();
    ASSERT_EQ(start.grading->sheets.size(), std::size_t(2));
    EXPECT_GT(UnmarkedCount(*start.grading), 0);

    // Every answer, question by question: Home, a mark per sheet, Tab.
    TGrading expected = *start.grading;
    const QString marks[] = {QStringLiteral("space"), QStringLiteral("2"), QStringLiteral("3"),
                             QStringLiteral("1")};
    QStringList keys;
    int typed = 0;
    for (int q = 0; q < kMarkProblems; ++q) {
        keys << QStringLiteral("Home");
        for (std::size_t s = 0; s < expected.sheets.size(); ++s) {
            const QString key = marks[typed++ % std::size(marks)];
            keys << key;
            expected.sheets[s].marks[std::size_t(q)] = markOfKey(key);
        }
        keys << QStringLiteral("Tab");
    }
    const e2e::ToolResult typedKeys = x->xdotool(
        QStringList{QStringLiteral("windowfocus"), QStringLiteral("--sync"), window,
                    QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("40")} +
        keys);
    ASSERT_TRUE(typedKeys.ok()) << typedKeys.describe().toStdString();

    // Each mark went to disk as it was typed: the last one is there once the keys are handled.
    TGrading onDisk;
    const bool allThere = e2e::waitUntil(
        [&] {
            const TGradingRead read = ReadGradingFile(gradingPath);
            if (read.grading) onDisk = *read.grading;
            return read.grading && onDisk == expected;
        },
        e2e::kSettleTimeout, 100);
    EXPECT_TRUE(allThere) << "unmarked on disk: " << UnmarkedCount(onDisk);

    const e2e::ToolResult closed =
        x->xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), window,
                    QStringLiteral("key"), QStringLiteral("ctrl+w")});
    ASSERT_TRUE(closed.ok()) << closed.describe().toStdString();
    ASSERT_TRUE(program.waitForExit(kExitTimeout)) << program.describe().toStdString();
    EXPECT_EQ(program.exitCode(), 0) << program.describe().toStdString();

    const TGradingRead final = ReadGradingFile(gradingPath);
    ASSERT_TRUE(final.grading) << final.error.toStdString();
    EXPECT_EQ(*final.grading, expected);
    EXPECT_EQ(UnmarkedCount(*final.grading), 0);
    if (HasFailure()) std::cout << program.describe().toStdString() << '\n';
}

}  // namespace
