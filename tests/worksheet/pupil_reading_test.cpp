// Pupils' answers read back from the program's own class-set pages, written as pupils write in
// Breip, a handwriting face the digit classifier never saw: digits 6 to 12 mm tall on, across and
// above the blank's line, running past it, some touching, with decimal points; correct answers,
// the reading at the bar's end, other numbers and empty blanks, in every unit. They are suggested
// as written (all but a few the classifier is not sure of, left to the teacher), and no wrong
// answer is ever suggested correct.
#include <gtest/gtest.h>
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>
#include <optional>
#include <string>
#include <vector>

#include "class_set_scan.h"
#include "grading/grading.h"
#include "grading/grading_file.h"
#include "model/answers.h"
#include "model/choices.h"
#include "named_rows.h"
#include "output/sheet_pages.h"
#include "scan/answer_reading.h"
#include "scan/scan_page.h"
#include "test_sheets.h"
#include "worksheet/grading_window.h"

namespace {

using ::PrintTo;  // a failing row prints its name

// Bars that start away from the scale's 0, so that every answer has a reading at its end.
const QStringList kMovedStarts{QStringLiteral("start=20"), QStringLiteral("spread=15")};
// Breip's digits close enough to touch.
constexpr double kTouching = 75;
// Of the written answers, all but one in this many are suggested as written.
constexpr int kAsWrittenBut = 5;

enum class Written { Correct, EndReading, Other, Nothing };

struct Answer {
    Written written;
    int mm = 0;  // Other: millimetres added to the length
    double spacing = 100;
};

QString shown(const QStringList& parts) {
    return parts.join(u'|');
}

// What a pupil writes for answer problem in unit: one text per writing area.
QStringList textsFor(const TMarkProblem& problem, int unit, const Answer& answer) {
    switch (answer.written) {
        case Written::Correct:
            return AnswerTexts(problem.length, unit);
        case Written::EndReading:
            return EndReadingTexts(problem, unit);
        case Written::Other:
            return AnswerTexts(problem.length + answer.mm, unit);
        case Written::Nothing:
            break;
    }
    return {};
}

TReadingSuggestion expected(Written written) {
    switch (written) {
        case Written::Correct:
            return TReadingSuggestion::Correct;
        case Written::EndReading:
            return TReadingSuggestion::EndReading;
        case Written::Other:
            return TReadingSuggestion::Wrong;
        case Written::Nothing:
            break;
    }
    return TReadingSuggestion::Empty;
}

// Writes the answers on a copy of page, reads the page back as a scan and returns its readings;
// texts gets what was written in each answer.
TPageReading writeAndRead(class_set_scan::WrittenPage page, const std::vector<Answer>& answers,
                          std::vector<QStringList>* texts, int seed) {
    const int unit = page.mark.unit;
    for (int a = 0; a < kMarkProblems; ++a) {
        const QStringList parts =
            textsFor(page.mark.problems[std::size_t(a)], unit, answers[std::size_t(a)]);
        texts->push_back(parts);
        for (int area = 0; area < int(parts.size()); ++area)
            class_set_scan::writeAnswerText(
                page, a, area, parts[area], seed + a * 5 + area * 3,
                {QStringLiteral("Breip"), answers[std::size_t(a)].spacing});
    }
    const TScanPage read = ReadScanPage(page.image, ClassSetPageLayout);
    EXPECT_EQ(read.kind, TScanPageKind::Pupil) << read.reason.toStdString();
    const std::optional<TSetPageLayout> layout = ClassSetPageLayout(page.mark);
    if (read.kind != TScanPageKind::Pupil || !layout) return {};
    return ReadPageAnswers(read, *layout, DigitClassifier());
}

struct UnitRow {
    std::string name;
    QStringView key;  // of kUnitChoices
};

class PupilReadingOfUnit : public testing::TestWithParam<UnitRow> {};

// A correct answer, the end reading, a millimetre off, nothing, the correct answer with its digits
// touching, and a number far off, on two sheets: every empty answer empty, no answer written
// otherwise ever suggested correct, and the written ones suggested as written but for a few (a
// reading the classifier is not sure of is unsure: the teacher looks).
TEST_P(PupilReadingOfUnit, SuggestsAnswersAsWrittenAndNoWrongOneCorrect) {
    const int unit = test_sheets::unitRow(GetParam().key);
    ASSERT_GE(unit, 0);
    const std::vector<Answer> answers{{Written::Correct},
                                      {Written::EndReading},
                                      {Written::Other, 1},
                                      {Written::Nothing},
                                      {Written::Correct, 0, kTouching},
                                      {Written::Other, 23}};
    const int sheets = qEnvironmentVariableIntValue("OXTAVEL_SANITIZER_PASS") == 1 ? 1 : 2;
    const auto pages = class_set_scan::printedPupilPages(unit, sheets, kMovedStarts);
    ASSERT_EQ(int(pages.size()), sheets);
    bool point = false;
    int written = 0;
    QStringList otherwise;  // written answers suggested otherwise than written
    for (const class_set_scan::WrittenPage& page : pages) {
        std::vector<QStringList> texts;
        // Which answer gets which writing turns with the sheet.
        std::vector<Answer> turned(answers.size());
        for (std::size_t a = 0; a < answers.size(); ++a)
            turned[(a + std::size_t(page.mark.sheet) - 1) % answers.size()] = answers[a];
        const TPageReading reading = writeAndRead(page, turned, &texts, page.mark.sheet * 7);
        ASSERT_TRUE(reading.failure.isEmpty()) << reading.failure.toStdString();
        for (int a = 0; a < kMarkProblems; ++a) {
            const TReadAnswer& read = reading.answers[std::size_t(a)];
            const Written wrote = turned[std::size_t(a)].written;
            const QString what = QStringLiteral("sheet %1, answer %2: wrote %3, read %4 (%5) %6")
                                     .arg(page.mark.sheet)
                                     .arg(a + 1)
                                     .arg(shown(texts[std::size_t(a)]), read.reading)
                                     .arg(read.confidence, 0, 'f', 3)
                                     .arg(ReadingSuggestionWord(read.suggestion));
            if (wrote == Written::Nothing) {
                EXPECT_EQ(read.suggestion, TReadingSuggestion::Empty) << what.toStdString();
                continue;
            }
            EXPECT_NE(read.suggestion, TReadingSuggestion::Empty) << what.toStdString();
            if (wrote != Written::Correct) {
                EXPECT_NE(read.suggestion, TReadingSuggestion::Correct) << what.toStdString();
            }
            ++written;
            if (read.suggestion != expected(wrote)) otherwise << what;
            point = point || shown(texts[std::size_t(a)]).contains(u'.');
        }
    }
    EXPECT_LE(otherwise.size(), written / kAsWrittenBut) << otherwise.join(u'\n').toStdString();
    // The centimetres' units wrote decimal points.
    EXPECT_EQ(point, GetParam().key == u"centimetre" || GetParam().key == u"cm");
}

// Every answer a near miss of its correct one — a millimetre or a centimetre off, the point left
// out or moved, the millimetres written as centimetres, the other unit's word — and none is
// suggested correct.
TEST_P(PupilReadingOfUnit, NeverSuggestsANearMissCorrect) {
    if (qEnvironmentVariableIntValue("OXTAVEL_SANITIZER_PASS") == 1)
        GTEST_SKIP() << "the sanitizer pass reads fewer pages";
    const int unit = test_sheets::unitRow(GetParam().key);
    ASSERT_GE(unit, 0);
    const auto pages = class_set_scan::printedPupilPages(unit, 1, kMovedStarts);
    ASSERT_EQ(pages.size(), 1u);
    class_set_scan::WrittenPage page = pages.front();
    std::vector<QStringList> texts;
    for (int a = 0; a < kMarkProblems; ++a) {
        const TMarkProblem& problem = page.mark.problems[std::size_t(a)];
        // The near misses of this answer, one of them turn by turn.
        std::vector<QStringList> near;
        for (const TReadingCandidate& candidate : ReadingCandidates(problem, unit))
            if (candidate.kind == TReadingCandidate::Kind::NearMiss)
                near.push_back(candidate.parts);
        ASSERT_FALSE(near.empty());
        const QStringList parts = near[std::size_t(a * 7) % near.size()];
        texts.push_back(parts);
        for (int area = 0; area < int(parts.size()); ++area)
            class_set_scan::writeAnswerText(page, a, area, parts[area], a * 11 + area * 3 + unit,
                                            {QStringLiteral("Breip"), a % 3 ? 100 : kTouching});
    }
    const TScanPage read = ReadScanPage(page.image, ClassSetPageLayout);
    ASSERT_EQ(read.kind, TScanPageKind::Pupil) << read.reason.toStdString();
    const TPageReading reading =
        ReadPageAnswers(read, *ClassSetPageLayout(page.mark), DigitClassifier());
    ASSERT_TRUE(reading.failure.isEmpty()) << reading.failure.toStdString();
    for (int a = 0; a < kMarkProblems; ++a) {
        const TReadAnswer& answer = reading.answers[std::size_t(a)];
        EXPECT_NE(answer.suggestion, TReadingSuggestion::Correct)
            << "answer " << a + 1 << ": wrote " << shown(texts[std::size_t(a)]).toStdString()
            << ", correct "
            << shown(AnswerTexts(page.mark.problems[std::size_t(a)].length, unit)).toStdString()
            << ", read " << answer.reading.toStdString();
        EXPECT_NE(answer.suggestion, TReadingSuggestion::Empty) << "answer " << a + 1;
    }
}

// Writes answers[k] on pages[k] (in Breip) and saves each page as a scan file in folder; the
// files' paths, or none when one could not be saved.
QStringList writeScanFiles(std::vector<class_set_scan::WrittenPage>& pages,
                           const std::vector<Answer>* answers, const QString& folder) {
    QStringList files;
    for (std::size_t k = 0; k < pages.size(); ++k) {
        class_set_scan::WrittenPage& page = pages[k];
        for (int a = 0; a < kMarkProblems; ++a) {
            const Answer& answer = answers[k][std::size_t(a)];
            const QStringList parts =
                textsFor(page.mark.problems[std::size_t(a)], page.mark.unit, answer);
            for (int area = 0; area < int(parts.size()); ++area)
                class_set_scan::writeAnswerText(page, a, area, parts[area], int(k) * 13 + a * 5,
                                                {QStringLiteral("Breip"), answer.spacing});
        }
        files << QDir(folder).filePath(QStringLiteral("scan-%1.png").arg(k + 1));
        if (!page.image.save(files.back())) return {};
    }
    return files;
}

// A class's scan opened for grading: the window reads every sheet's answers and shows the
// suggestions, none of them a mark until the teacher confirms; the grading file keeps them, and a
// grading opened again is not read again, so a confirmed suggestion stays as it was.
TEST(PupilReadingInTheGradingWindow, OpensWithSuggestionsThatWaitForTheTeacher) {
    const int unit = test_sheets::unitRow(u"cm");
    auto pages = class_set_scan::printedPupilPages(unit, 2, kMovedStarts);
    ASSERT_EQ(pages.size(), 2u);
    // Sheet 1 writes every answer correctly but leaves the fourth empty; sheet 2 writes the
    // readings at the bars' ends.
    std::vector<Answer> sheets[] = {
        {{Written::Correct},
         {Written::Correct},
         {Written::Correct},
         {Written::Nothing},
         {Written::Correct},
         {Written::Correct}},
        std::vector<Answer>(kMarkProblems, Answer{Written::EndReading})};
    QTemporaryDir dir;
    const QStringList files = writeScanFiles(pages, sheets, dir.path());
    ASSERT_EQ(files.size(), 2);
    TGradingOpening opening;
    QStringList said;
    opening.prompts.reportError = [&said](const QString& message) { said << message; };
    opening.prompts.reportNotice = [&said](const QString& message) { said << message; };
    TGrading confirmedOnce;
    {
        const auto window = OpenScanForGrading(files, opening);
        ASSERT_TRUE(window) << said.join(u'\n').toStdString();
        EXPECT_TRUE(said.isEmpty()) << said.join(u'\n').toStdString();
        const TGrading& grading = window->Grading();
        ASSERT_EQ(grading.sheets.size(), 2u);
        ASSERT_TRUE(HasReadings(grading));
        int asWritten = 0;
        for (std::size_t k = 0; k < 2; ++k)
            for (int a = 0; a < kMarkProblems; ++a) {
                const TGradedSheet& sheet = grading.sheets[k];
                const TAnswerReading& reading = sheet.readings[std::size_t(a)];
                const Written wrote = sheets[k][std::size_t(a)].written;
                SCOPED_TRACE(QStringLiteral("sheet %1, answer %2: read %3")
                                 .arg(k + 1)
                                 .arg(a + 1)
                                 .arg(reading.text)
                                 .toStdString());
                // A suggestion is no mark: only the empty answer is ×, as the ink found it.
                EXPECT_EQ(sheet.marks[std::size_t(a)],
                          wrote == Written::Nothing ? TMark::Wrong : TMark::Unmarked);
                if (wrote == Written::Nothing) {
                    EXPECT_EQ(reading.suggestion, TSuggestion::Empty);
                    continue;
                }
                if (wrote != Written::Correct) {
                    EXPECT_NE(reading.suggestion, TSuggestion::Correct);
                }
                const TSuggestion expected =
                    wrote == Written::Correct ? TSuggestion::Correct : TSuggestion::End;
                if (reading.suggestion == expected) ++asWritten;
            }
        // Most as written: the reading's own share is measured by the benchmark, on many pages.
        EXPECT_GE(asWritten, 11 / 2);
        EXPECT_TRUE(window->LabelCounter->text().contains(
            QStringLiteral("提案 %1　確定 0").arg(SuggestedCount(grading))))
            << window->LabelCounter->text().toStdString();
        EXPECT_GE(SuggestedCount(grading), asWritten);
        // The file holds the readings at once.
        const TGradingRead onDisk = ReadGradingFile(GradingFilePath(files));
        ASSERT_TRUE(onDisk.grading) << onDisk.error.toStdString();
        EXPECT_EQ(*onDisk.grading, grading);

        // Enter confirms the first question's suggestions.
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        window->SetCurrentQuestion(0);
        QTest::keyClick(window->Grid(), Qt::Key_Return);
        for (const TGradedSheet& sheet : window->Grading().sheets) {
            EXPECT_EQ(sheet.marks[0], SuggestedMark(sheet.readings[0].suggestion));
            EXPECT_EQ(sheet.confirmed[0], sheet.marks[0] != TMark::Unmarked);
        }
        confirmedOnce = window->Grading();
    }
    const auto again = OpenScanForGrading(files, opening);
    ASSERT_TRUE(again) << said.join(u'\n').toStdString();
    EXPECT_EQ(again->Grading(), confirmedOnce);
}

INSTANTIATE_TEST_SUITE_P(Units, PupilReadingOfUnit,
                         testing::Values(UnitRow{"Centimetre", u"centimetre"}, UnitRow{"Cm", u"cm"},
                                         UnitRow{"CmAndMm", u"cm-mm"}, UnitRow{"NoUnit", u"none"}),
                         rowName<UnitRow>);

// Not a check: a class of six in cm graded with the reader's suggestions, the grid of questions 1
// and 2 written to /tmp/look for a person to look at (--gtest_also_run_disabled_tests).
TEST(PupilReadingPictures, DISABLED_GradingWindowToTmpLook) {
    const int unit = test_sheets::unitRow(u"cm");
    constexpr int kSheets = 6;
    auto pages = class_set_scan::printedPupilPages(unit, kSheets, kMovedStarts);
    ASSERT_EQ(int(pages.size()), kSheets);
    // Each sheet in its turn: correct (apart and touching), the end reading, a millimetre off,
    // nothing, a number far off.
    const Answer turns[] = {{Written::Correct},    {Written::Correct, 0, kTouching},
                            {Written::EndReading}, {Written::Other, 1},
                            {Written::Nothing},    {Written::Other, 23}};
    std::vector<std::vector<Answer>> answers(kSheets);
    for (int k = 0; k < kSheets; ++k)
        for (int a = 0; a < kMarkProblems; ++a)
            answers[std::size_t(k)].push_back(turns[(k + a) % kMarkProblems]);
    QTemporaryDir dir;
    const QStringList files = writeScanFiles(pages, answers.data(), dir.path());
    ASSERT_EQ(files.size(), kSheets);
    TGradingOpening opening;
    opening.prompts.reportNotice = [](const QString&) {};
    const auto window = OpenScanForGrading(files, opening);
    ASSERT_TRUE(window);
    window->resize(1400, 900);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    ASSERT_TRUE(QDir().mkpath(QStringLiteral("/tmp/look")));
    for (int q = 0; q < 2; ++q) {
        window->SetCurrentQuestion(q);
        QApplication::processEvents();
        EXPECT_TRUE(window->grab().save(
            QStringLiteral("/tmp/look/grading-suggestions-q%1.png").arg(q + 1)));
    }
}

}  // namespace
