// Reading pupils' handwritten answers on the program's own class-set pages: the set written by
// the set's own PDF writer (bars starting away from the scale's 0, so that every answer has a
// reading at the bar's end), each page rendered as the reader renders a scanner's PDF at 150 dpi
// and written on as pupils write, in two hands the digit classifier never saw: Breip, a
// handwriting face, and MNIST's held-out digits (bench/data/mnist_held_out.png, written by
// tools/digits/held_out.py: the digits train.py kept out of training), composed into answers with
// round points and Breip's letters for the unit's words. Written: correct answers (some with
// their digits touching), the readings at the bars' ends, near misses and other numbers, and
// empty blanks, in every unit. Reported (counters) per hand, against the aims:
//   correct_as_correct  share of correct answers suggested correct          (at least 0.85)
//   otherwise_as_correct share of answers written otherwise suggested correct (at most 0.005)
//   end_as_end          share of end readings suggested end                (at least 0.70)
//   empty_as_empty      share of empty answers suggested empty             (1)
// and the time reading 30 scanned pages' answers adds, in-process and as the real program's
// --scan with and without --readings. Run by hand (bench_reading) and read the counters and the
// median of the aggregates; OXTAVEL_BENCH_MISSES=1 lists the correct answers not suggested
// correct.
#include <benchmark/benchmark.h>

#include <QBitmap>
#include <QCoreApplication>
#include <QFile>
#include <QPainter>
#include <QPainterPath>
#include <QPdfWriter>
#include <QRegion>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <array>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "controls/radio_group.h"
#include "grading/grading.h"
#include "model/answers.h"
#include "model/class_set.h"
#include "model/settings_file.h"
#include "output/file_writer.h"
#include "output/sheet_pages.h"
#include "process_run.h"
#include "scan/answer_reading.h"
#include "scan/scan_page.h"
#include "scan/scan_reader.h"
#include "test_sheets.h"
#include "worksheet/form_oxtavel.h"
#include "worksheet/settings_io.h"

namespace {

constexpr int kUnits = 4;
// Per unit: the set's sheets, and the pupils' pages written on each of them.
constexpr int kSheets = 8;
constexpr int kPagesPerSheet = 6;
constexpr int kThirty = 30;
constexpr int kRepetitions = 5;
// The reader renders a scanner's PDF thus; the pupils' pages are written at this resolution.
constexpr double kPageDpi = 150;
// A set of its own for each unit, so that pages of the four units scanned together are four sets.
const std::array<QString, kUnits> kCodes{QStringLiteral("7K2MQX"), QStringLiteral("3HBZ0P"),
                                         QStringLiteral("Q4RT9W"), QStringLiteral("ZYXWVT")};
// Bars that start away from the scale's 0.
const QStringList kMovedStarts{QStringLiteral("start=20"), QStringLiteral("spread=15")};
// Breip's digits close enough to touch.
constexpr double kTouching = 75;

// What a pupil wrote in an answer, by the answer's place on the page and the page: two correct
// answers (one touching), the end reading, two other numbers (a near miss, a number further
// off) and nothing.
enum class Written { Correct, EndReading, Otherwise, Nothing };

struct Page {
    QImage image;  // grey, the paper filling it at kPageDpi
    TSetMark mark;
};

// The pupils' pages of unit's set of kSheets sheets as the program prints them, nothing written.
std::vector<Page> printedPages(int unit) {
    TFormOxtavel form;
    for (const QString& setting : kMovedStarts)
        ApplySettingsChange(form, ParseSettingAssignment(setting).change);
    form.RadioGroupUnit->SetItemIndex(unit);
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("set.pdf"));
    TClassSetRequest request;
    request.sheets = kSheets;
    request.answers = TAnswerPlacement::None;
    request.code = kCodes[std::size_t(unit)];
    if (!WriteClassSetPdf(form, pdf, request).written()) return {};
    std::vector<Page> pages;
    for (int k = 1; k <= kSheets; ++k) {
        form.DrawSetSheet(request.code, k);
        Page page;
        page.mark = SetPageMark(form.SheetPlaces(), TSetPage{k, false}, kSheets, request.code,
                                form.SheetRect().height());
        QImage image = ReadScanPageImage(pdf, k);
        if (image.isNull()) return {};
        page.image = image
                         .scaled(int(std::lround(297 / 25.4 * kPageDpi)),
                                 int(std::lround(210 / 25.4 * kPageDpi)), Qt::IgnoreAspectRatio,
                                 Qt::SmoothTransformation)
                         .convertToFormat(QImage::Format_Grayscale8);
        pages.push_back(page);
    }
    return pages;
}

// The texts written for answer `answer` of a page, one per writing area, and what they are.
struct Writing {
    Written written = Written::Nothing;
    QStringList texts;
    double spacing = 100;
};

Writing writingFor(const TSetMark& mark, int answer, int variant) {
    const int unit = mark.unit;
    const TMarkProblem& problem = mark.problems[std::size_t(answer)];
    const int turn = (answer + variant + mark.sheet) % kMarkProblems;
    Writing writing;
    switch (turn) {
        case 0:
        case 1:
            writing.written = Written::Correct;
            writing.texts = AnswerTexts(problem.length, unit);
            writing.spacing = turn == 1 ? kTouching : 100;
            break;
        case 2:
            writing.written = Written::EndReading;
            writing.texts = EndReadingTexts(problem, unit);
            break;
        case 3: {
            // A near miss of the answer or of the end reading, one in turn.
            std::vector<QStringList> near;
            for (const TReadingCandidate& c : ReadingCandidates(problem, unit))
                if (c.kind == TReadingCandidate::Kind::NearMiss) near.push_back(c.parts);
            writing.written = Written::Otherwise;
            writing.texts = near[std::size_t(variant * 5 + answer * 3 + mark.sheet) % near.size()];
            break;
        }
        case 4: {
            // Another number altogether, 2 to 40 mm off either way.
            const int off = 2 + (variant * 7 + answer * 11 + mark.sheet * 13) % 39;
            const int length = problem.length + ((variant + answer) % 2 ? off : -off);
            writing.written = Written::Otherwise;
            writing.texts = AnswerTexts(length > 0 ? length : problem.length + off, unit);
            break;
        }
        default:
            break;
    }
    return writing;
}

// A hand that writes answers: the outline of text (digits, ".", and the unit's letters) as
// touching or apart as spacing says (100 apart, kTouching touching), varied by seed.
using HandOutline = std::function<QPainterPath(const QString& text, double spacing, int seed)>;

QPainterPath breipOutline(const QString& text, double spacing, int) {
    QPainterPath path;
    path.addText(0, 0, test_sheets::Hand{QStringLiteral("Breip"), spacing}.font(), text);
    return path;
}

// MNIST's held-out digits, by digit: each one's ink (above half its darkest) as an outline,
// its top left at 0, 0, in the image's pixels.
const std::array<std::vector<QPainterPath>, 10>& heldOutDigits() {
    static const std::array<std::vector<QPainterPath>, 10> digits = [] {
        std::array<std::vector<QPainterPath>, 10> made;
        const QImage atlas(QStringLiteral(OXTAVEL_BENCH_DATA "/mnist_held_out.png"));
        constexpr int kTile = 28;
        for (int digit = 0; digit < 10 && !atlas.isNull(); ++digit)
            for (int x = 0; x + kTile <= atlas.width(); x += kTile) {
                const QImage tile = atlas.copy(x, digit * kTile, kTile, kTile)
                                        .convertToFormat(QImage::Format_Grayscale8);
                QImage mask(kTile, kTile, QImage::Format_Mono);
                mask.setColorTable({qRgb(255, 255, 255), qRgb(0, 0, 0)});  // 1: ink, black
                mask.fill(0);
                bool any = false;
                for (int y = 0; y < kTile; ++y)
                    for (int i = 0; i < kTile; ++i)
                        if (tile.constScanLine(y)[i] >= 128) {
                            mask.setPixel(i, y, 1);
                            any = true;
                        }
                if (!any) continue;  // the row's end
                QPainterPath path;
                path.addRegion(QRegion(QBitmap::fromImage(mask)));
                path = path.simplified();
                made[std::size_t(digit)].push_back(path.translated(-path.boundingRect().topLeft()));
            }
        return made;
    }();
    return digits;
}

// Answers in MNIST's held-out digits: each digit a held-out one (chosen by seed and place), all
// of one height, a round point on the line between digits and apart from them, Breip's letters
// 0.6 of a digit's height; apart by a fifth of a digit's height, or overlapping by a tenth.
QPainterPath heldOutOutline(const QString& text, double spacing, int seed) {
    constexpr double kHeight = 100;
    const double gap = spacing < 100 ? -0.1 * kHeight : 0.2 * kHeight;
    QPainterPath path;
    double x = 0;
    for (int i = 0; i < int(text.size()); ++i) {
        const QChar c = text.at(i);
        if (c.isDigit()) {
            const auto& ofDigit = heldOutDigits()[std::size_t(c.digitValue())];
            if (ofDigit.empty()) continue;
            const QPainterPath& digit = ofDigit[std::size_t(seed * 31 + i * 7) % ofDigit.size()];
            const double scale = kHeight / digit.boundingRect().height();
            QTransform t;
            t.translate(x, 0);
            t.scale(scale, scale);
            const QPainterPath placed = t.map(digit);
            path.addPath(placed);
            x = placed.boundingRect().right() + gap;
        } else if (c == u'.') {
            // A point is written on its own, a little apart from the digits on either side even
            // where they touch each other (Breip's pages join points to touching digits).
            const double dot = 0.14 * kHeight;
            const double apart = 0.08 * kHeight;
            x += apart - std::min(gap, 0.0);
            path.addEllipse(QRectF(x, kHeight - dot, dot, dot));
            x += dot + apart;
        } else {
            QPainterPath letter;
            letter.addText(0, 0, test_sheets::Hand{}.font(), QString(c));
            const QRectF box = letter.boundingRect();
            const double scale = 0.6 * kHeight / box.height();
            QTransform t;
            t.translate(x, kHeight);
            t.scale(scale, scale);
            t.translate(-box.left(), -box.bottom());
            const QPainterPath placed = t.map(letter);
            path.addPath(placed);
            x = placed.boundingRect().right() + gap / 2;
        }
    }
    return path;
}

// A copy of page with the pupil's answers of `variant` written on it in hand.
QImage written(const Page& page, int variant, const HandOutline& hand,
               std::array<Writing, kMarkProblems>* writings) {
    QImage image = page.image;
    const TSetPageLayout layout = SetPageLayout(page.mark.unit, ClassSetPagePlace(page.mark));
    QPainter pencil(&image);
    pencil.setRenderHint(QPainter::Antialiasing, true);
    pencil.setTransform(QTransform::fromScale(kPageDpi / 25.4, kPageDpi / 25.4));
    for (int answer = 0; answer < kMarkProblems; ++answer) {
        Writing& writing = (*writings)[std::size_t(answer)];
        writing = writingFor(page.mark, answer, variant);
        const std::vector<QRectF>& blanks = layout.answers[std::size_t(answer)].blanks;
        for (int area = 0; area < int(writing.texts.size()) && area < int(blanks.size()); ++area) {
            const int seed =
                variant * 17 + answer * 5 + area * 3 + page.mark.sheet * 7 + page.mark.unit;
            test_sheets::writeOutlineAsPupil(pencil, blanks[std::size_t(area)],
                                             hand(writing.texts[area], writing.spacing, seed),
                                             seed);
        }
    }
    return image;
}

// Every composed page, read as a scan, with what was written on it.
struct Composed {
    TScanPage scan;
    std::array<Writing, kMarkProblems> writings;
};

std::vector<Composed> composeIn(const HandOutline& hand) {
    std::vector<Composed> all;
    for (int unit = 0; unit < kUnits; ++unit)
        for (const Page& page : printedPages(unit))
            for (int variant = 0; variant < kPagesPerSheet; ++variant) {
                Composed composed;
                const QImage image = written(page, variant, hand, &composed.writings);
                composed.scan = ReadScanPage(image, ClassSetPageLayout);
                if (composed.scan.kind == TScanPageKind::Pupil) all.push_back(composed);
            }
    return all;
}

const std::vector<Composed>& composedPages() {
    static const std::vector<Composed> made = composeIn(breipOutline);
    return made;
}

const std::vector<Composed>& heldOutPages() {
    static const std::vector<Composed> made = composeIn(heldOutOutline);
    return made;
}

void suggestionsOn(benchmark::State& state, const std::vector<Composed>& pages) {
    if (int(pages.size()) != kUnits * kSheets * kPagesPerSheet) {
        state.SkipWithError("a composed page was not read as a pupil's page");
        return;
    }
    std::map<Written, std::map<TReadingSuggestion, int>> counts;
    for (auto _ : state) {
        counts.clear();
        const TGlyphClassifier classify = DigitClassifier();
        for (const Composed& page : pages) {
            const TPageReading reading =
                ReadPageAnswers(page.scan, *ClassSetPageLayout(*page.scan.mark), classify);
            if (!reading.failure.isEmpty()) {
                state.SkipWithError(reading.failure.toStdString().c_str());
                return;
            }
            for (int a = 0; a < kMarkProblems; ++a) {
                const Writing& writing = page.writings[std::size_t(a)];
                const TReadAnswer& read = reading.answers[std::size_t(a)];
                ++counts[writing.written][read.suggestion];
                // OXTAVEL_BENCH_MISSES=1 lists the correct answers not suggested correct.
                if (qEnvironmentVariableIntValue("OXTAVEL_BENCH_MISSES") == 1 &&
                    writing.written == Written::Correct &&
                    read.suggestion != TReadingSuggestion::Correct)
                    std::fprintf(
                        stderr, "unit %d sheet %d answer %d: wrote %s%s, read %s, %s %.3f\n",
                        page.scan.mark->unit, page.scan.mark->sheet, a + 1,
                        qPrintable(writing.texts.join(u'|')),
                        writing.spacing < 100 ? " touching" : "", qPrintable(read.reading),
                        qPrintable(ReadingSuggestionWord(read.suggestion)), read.confidence);
            }
        }
    }
    const auto total = [&counts](Written w) {
        int n = 0;
        for (const auto& [suggestion, count] : counts[w]) n += count;
        return n;
    };
    const auto share = [&](Written w, TReadingSuggestion s) {
        return total(w) ? double(counts[w][s]) / total(w) : 0.0;
    };
    using S = TReadingSuggestion;
    state.counters["answers"] = kMarkProblems * double(pages.size());
    state.counters["correct_written"] = total(Written::Correct);
    state.counters["correct_as_correct"] = share(Written::Correct, S::Correct);
    state.counters["correct_as_unsure"] = share(Written::Correct, S::Unsure);
    state.counters["correct_as_wrong"] = share(Written::Correct, S::Wrong);
    const int otherwise = total(Written::EndReading) + total(Written::Otherwise);
    state.counters["otherwise_written"] = otherwise;
    state.counters["otherwise_as_correct"] =
        double(counts[Written::EndReading][S::Correct] + counts[Written::Otherwise][S::Correct]) /
        otherwise;
    state.counters["end_written"] = total(Written::EndReading);
    state.counters["end_as_end"] = share(Written::EndReading, S::EndReading);
    state.counters["other_as_wrong"] = share(Written::Otherwise, S::Wrong);
    state.counters["empty_written"] = total(Written::Nothing);
    state.counters["empty_as_empty"] = share(Written::Nothing, S::Empty);
}

void BM_SuggestionsOnTheProgramsPagesInAnUnseenHand(benchmark::State& state) {
    suggestionsOn(state, composedPages());
}
BENCHMARK(BM_SuggestionsOnTheProgramsPagesInAnUnseenHand)->Unit(benchmark::kSecond)->Iterations(1);

void BM_SuggestionsOnTheProgramsPagesInHeldOutDigits(benchmark::State& state) {
    for (const auto& digits : heldOutDigits())
        if (digits.empty()) {
            state.SkipWithError("bench/data/mnist_held_out.png could not be read");
            return;
        }
    suggestionsOn(state, heldOutPages());
}
BENCHMARK(BM_SuggestionsOnTheProgramsPagesInHeldOutDigits)->Unit(benchmark::kSecond)->Iterations(1);

// 30 of the composed pages, every unit, as the scan read them.
std::vector<const Composed*> thirtyPages() {
    const std::vector<Composed>& pages = composedPages();
    std::vector<const Composed*> thirty;
    for (std::size_t i = 0; i < pages.size() && thirty.size() < std::size_t(kThirty);
         i += pages.size() / kThirty)
        thirty.push_back(&pages[i]);
    return thirty;
}

// The answers of 30 pages read (segmented, classified, judged), the module loaded already.
void BM_Read30PagesAnswers(benchmark::State& state) {
    const std::vector<const Composed*> pages = thirtyPages();
    const TGlyphClassifier classify = DigitClassifier();
    for (auto _ : state)
        for (const Composed* page : pages)
            benchmark::DoNotOptimize(
                ReadPageAnswers(page->scan, *ClassSetPageLayout(*page->scan.mark), classify));
    state.counters["pages"] = double(pages.size());
}
BENCHMARK(BM_Read30PagesAnswers)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(kRepetitions)
    ->ReportAggregatesOnly(true);

// A scanner's PDF of the 30 pages (each image filling its page), made once.
QString thirtyPagesPdf(const QString& path) {
    std::vector<QImage> images;
    for (int unit = 0; unit < kUnits && int(images.size()) < kThirty; ++unit) {
        const std::vector<Page> printed = printedPages(unit);
        for (const Page& page : printed) {
            if (int(images.size()) >= kThirty || int(images.size()) >= (unit + 1) * 8) break;
            std::array<Writing, kMarkProblems> writings;
            images.push_back(written(page, int(images.size()), breipOutline, &writings));
        }
    }
    QPdfWriter writer(path);
    writer.setPageLayout(
        QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Landscape, QMarginsF()));
    writer.setResolution(int(kPageDpi));
    QPainter painter(&writer);
    for (std::size_t i = 0; i < images.size(); ++i) {
        if (i > 0) writer.newPage();
        painter.drawImage(QRect(0, 0, writer.width(), writer.height()), images[i]);
    }
    return images.size() == std::size_t(kThirty) ? path : QString();
}

struct ScanPdf {
    QTemporaryDir dir;
    QString pdf = thirtyPagesPdf(dir.filePath(QStringLiteral("scan.pdf")));
};
const ScanPdf& scanPdf() {
    static const ScanPdf made;
    return made;
}

// The real program without a display, its output to /dev/null; wall-clock seconds, or -1.
double runProgram(const QStringList& arguments) {
    std::vector<std::string> args;
    for (const QString& a : arguments) args.push_back(a.toStdString());
    const TProcessRun run = RunProcess(OXTAVEL_PROGRAM, args, HeadlessEnvironment());
    return run.error.empty() ? run.ms / 1000 : -1;
}

void scanCli(benchmark::State& state, bool readings) {
    const ScanPdf& scan = scanPdf();
    if (scan.pdf.isEmpty()) {
        state.SkipWithError("the scan could not be written");
        return;
    }
    const QString csv = scan.dir.filePath(QStringLiteral("readings.csv"));
    QStringList arguments{QStringLiteral("--scan"), scan.pdf};
    if (readings) arguments << QStringLiteral("--readings") << csv;
    for (auto _ : state) {
        const double seconds = runProgram(arguments);
        if (seconds < 0) {
            state.SkipWithError("the program failed");
            break;
        }
        state.SetIterationTime(seconds);
    }
    state.counters["pages"] = kThirty;
    if (!readings) return;
    // Every answer of every page read: a row each after the header, and the share suggested
    // other than empty or unsure.
    QFile file(csv);
    const QStringList rows =
        file.open(QIODevice::ReadOnly)
            ? QString::fromUtf8(file.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts)
            : QStringList();
    if (rows.size() != 1 + kThirty * kMarkProblems) {
        state.SkipWithError("the readings file does not hold a row an answer");
        return;
    }
    state.counters["rows"] = double(rows.size() - 1);
    state.counters["suggested"] =
        double(rows.filter(QRegularExpression(QStringLiteral(",(correct|end|wrong)$"))).size());
}

// The real program's --scan of the 30 pages, without and with --readings: the difference of the
// medians is what reading adds, the reading module's loading included.
void BM_ScanCommandLine30Pages(benchmark::State& state) {
    scanCli(state, false);
}
BENCHMARK(BM_ScanCommandLine30Pages)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(kRepetitions)
    ->ReportAggregatesOnly(true);

void BM_ScanCommandLine30PagesWithReadings(benchmark::State& state) {
    scanCli(state, true);
}
BENCHMARK(BM_ScanCommandLine30PagesWithReadings)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(kRepetitions)
    ->ReportAggregatesOnly(true);

}  // namespace
