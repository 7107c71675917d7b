// Grading with the real program: `oxtavel --grade` on a scan of a class of the program's own
// sheets opens the grading window in Xvfb (xcb platform); xdotool types the keys a teacher types,
// and the grading file beside the scan is read after every step. The teacher marks the first
// half of the questions, closes the window with Ctrl+W, opens the same scan again and finishes:
// every mark is on disk as soon as it is typed, the second window takes up where the first
// stopped, and the file at the end holds every answer as typed.
#include <gtest/gtest.h>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "class_set_scan.h"
#include "e2e_support.h"
#include "grading/grading.h"
#include "grading/grading_file.h"

namespace {

constexpr int kExitTimeout = 30'000;  // ms from Ctrl+W to the program's end
const QString kCode = QStringLiteral("7K2MQX");

// A class as the teachers have it; the sanitizer build, many times slower at reading
// images, grades a smaller one through the same steps.
#ifdef OXTAVEL_E2E_SMALL_CLASS
constexpr int kSheets = 6;
#else
constexpr int kSheets = 30;
#endif
// Questions marked before the window is closed and opened again.
constexpr int kFirstSitting = 3;

TMark markOfKey(const QString& key) {
    if (key == u"space" || key == u"1") return TMark::Correct;
    if (key == u"2") return TMark::Wrong;
    if (key == u"3") return TMark::EndReading;
    return TMark::Unmarked;
}

// What every pupil wrote: most answers filled in, one left empty on most sheets (its place
// moving from sheet to sheet), one sheet left empty altogether.
std::vector<const char*> classPatterns() {
    static const char* const kRows[] = {"wwwwww", ".wwwww", "w.wwww", "ww.www",
                                        "www.ww", "wwww.w", "wwwww.", "......"};
    std::vector<const char*> patterns;
    for (int s = 0; s < kSheets; ++s) patterns.push_back(kRows[s % int(std::size(kRows))]);
    return patterns;
}

// The grading window of a running program, by its title; empty when it did not appear.
QString findWindow(const e2e::XServer& x, const e2e::ChildProcess& program, const QString& title) {
    QString window;
    e2e::waitUntil(
        [&] {
            const e2e::ToolResult r =
                x.xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                           QStringLiteral("--name"), QStringLiteral("^%1$").arg(title)});
            const QStringList ids =
                QString::fromUtf8(r.out).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
            if (r.ok() && !ids.isEmpty()) window = ids.first().trimmed();
            return !window.isEmpty() || !program.isRunning();
        },
        e2e::kWindowTimeout, 200);
    return window;
}

e2e::ToolResult typeKeys(const e2e::XServer& x, const QString& window, const QStringList& keys) {
    return x.xdotool(QStringList{QStringLiteral("windowfocus"), QStringLiteral("--sync"), window,
                                 QStringLiteral("key"), QStringLiteral("--delay"),
                                 QStringLiteral("40")} +
                     keys);
}

// Waits until the grading file on disk is expected; the last grading read is left in onDisk.
bool fileBecomes(const QString& path, const TGrading& expected, TGrading* onDisk) {
    return e2e::waitUntil(
        [&] {
            const TGradingRead read = ReadGradingFile(path);
            if (read.grading) *onDisk = *read.grading;
            return read.grading && *onDisk == expected;
        },
        e2e::kSettleTimeout, 20);
}

// The keys of one question, mark after mark from the first sheet, and the marks they give.
QStringList questionKeys(TGrading& expected, int question, int* typed) {
    static const QString kMarks[] = {QStringLiteral("space"), QStringLiteral("2"),
                                     QStringLiteral("3"), QStringLiteral("1")};
    QStringList keys;
    for (TGradedSheet& sheet : expected.sheets) {
        const QString key = kMarks[(*typed)++ % std::size(kMarks)];
        keys << key;
        sheet.marks[std::size_t(question)] = markOfKey(key);
    }
    return keys;
}

void closeWindow(const e2e::XServer& x, const QString& window, e2e::ChildProcess& program) {
    const e2e::ToolResult closed =
        x.xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), window,
                   QStringLiteral("key"), QStringLiteral("ctrl+w")});
    ASSERT_TRUE(closed.ok()) << closed.describe().toStdString();
    ASSERT_TRUE(program.waitForExit(kExitTimeout)) << program.describe().toStdString();
    EXPECT_EQ(program.exitCode(), 0) << program.describe().toStdString();
}

TEST(GradingE2E, AClassIsGradedByKeysAloneClosedAndResumedWithEveryMarkOnDisk) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QStringList scan = class_set_scan::writeScan(dir.path(), kCode, classPatterns());
    ASSERT_EQ(scan.size(), kSheets);
    const QString gradingPath = GradingFilePath(scan);
    const QString title = QStringLiteral("採点 — %1").arg(QFileInfo(scan[0]).fileName());
    const QStringList arguments = QStringList{QStringLiteral("--grade")} + scan;

    QString error;
    const std::unique_ptr<e2e::XServer> x = e2e::XServer::start(&error);
    ASSERT_TRUE(x) << error.toStdString();

    // First sitting: the window opens on the first question with the new grading on disk.
    e2e::ChildProcess first;
    ASSERT_TRUE(first.start(e2e::programPath(), arguments, x->environment(), &error))
        << error.toStdString();
    QString window = findWindow(*x, first, title);
    ASSERT_FALSE(window.isEmpty())
        << "no window \"" << title.toStdString() << "\": " << first.describe().toStdString() << '\n'
        << x->describe().toStdString();
    const TGradingRead start = ReadGradingFile(gradingPath);
    ASSERT_TRUE(start.grading) << start.error.toStdString();
    ASSERT_EQ(start.grading->sheets.size(), std::size_t(kSheets));
    EXPECT_GT(UnmarkedCount(*start.grading), 0);

    TGrading expected = *start.grading;
    TGrading onDisk;
    int typed = 0;
    // The first question a key at a time: each mark is on disk before the next key.
    const QStringList firstKeys = questionKeys(expected, 0, &typed);
    TGrading afterKey = *start.grading;
    for (int s = 0; s < kSheets; ++s) {
        const e2e::ToolResult r = typeKeys(*x, window, {firstKeys[s]});
        ASSERT_TRUE(r.ok()) << r.describe().toStdString();
        afterKey.sheets[std::size_t(s)].marks[0] = expected.sheets[std::size_t(s)].marks[0];
        ASSERT_TRUE(fileBecomes(gradingPath, afterKey, &onDisk))
            << "sheet " << s + 1 << ": the mark is not on disk";
    }
    // The next questions as fast as xdotool types: Tab, Home, then a mark per sheet.
    QStringList keys;
    for (int q = 1; q < kFirstSitting; ++q)
        keys << QStringLiteral("Tab") << QStringLiteral("Home")
             << questionKeys(expected, q, &typed);
    const e2e::ToolResult sitting = typeKeys(*x, window, keys);
    ASSERT_TRUE(sitting.ok()) << sitting.describe().toStdString();
    EXPECT_TRUE(fileBecomes(gradingPath, expected, &onDisk))
        << "unmarked on disk: " << UnmarkedCount(onDisk);
    closeWindow(*x, window, first);
    if (HasFatalFailure()) return;

    // Second sitting on the same scan: nothing of the first is lost, and the window stands on
    // the first question with answers left, at its first sheet (answered on every pattern's
    // first row), so marks typed at once go there.
    e2e::ChildProcess second;
    ASSERT_TRUE(second.start(e2e::programPath(), arguments, x->environment(), &error))
        << error.toStdString();
    window = findWindow(*x, second, title);
    ASSERT_FALSE(window.isEmpty()) << second.describe().toStdString() << '\n'
                                   << x->describe().toStdString();
    const TGradingRead resumed = ReadGradingFile(gradingPath);
    ASSERT_TRUE(resumed.grading) << resumed.error.toStdString();
    EXPECT_EQ(*resumed.grading, expected);
    keys.clear();
    for (int q = kFirstSitting; q < kMarkProblems; ++q) {
        if (q > kFirstSitting) keys << QStringLiteral("Tab") << QStringLiteral("Home");
        keys << questionKeys(expected, q, &typed);
    }
    const e2e::ToolResult rest = typeKeys(*x, window, keys);
    ASSERT_TRUE(rest.ok()) << rest.describe().toStdString();
    EXPECT_TRUE(fileBecomes(gradingPath, expected, &onDisk))
        << "unmarked on disk: " << UnmarkedCount(onDisk);
    closeWindow(*x, window, second);

    const TGradingRead final = ReadGradingFile(gradingPath);
    ASSERT_TRUE(final.grading) << final.error.toStdString();
    EXPECT_EQ(*final.grading, expected);
    EXPECT_EQ(UnmarkedCount(*final.grading), 0);
    if (HasFailure())
        std::cout << first.describe().toStdString() << '\n'
                  << second.describe().toStdString() << '\n';
}

}  // namespace
