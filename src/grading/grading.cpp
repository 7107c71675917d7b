#include "grading/grading.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <utility>

#include "model/answers.h"
#include "model/choices.h"
#include "model/class_set.h"
#include "model/user_text.h"
#include "scan/scan_reader.h"

namespace {

constexpr QStringView kScanMissing =
    u"スキャンのファイル「%1」が見つからないか、読めません。採点を始めたときのファイルを元の"
    u"場所に戻すか、スキャンを読み直して採点し直してください。";
constexpr QStringView kScanChanged =
    u"スキャンのファイル「%1」が、採点を始めたあとで変わっています。採点を始めたときのファイルに"
    u"戻すか、スキャンを読み直して採点し直してください。";
constexpr QStringView kScanNowReadable =
    u"スキャンのファイル「%1」は、採点を始めたときには読めなかったファイルです。"
    u"スキャンを読み直して採点し直してください。";

// Hashed in pieces, so that a large scan never sits in memory whole (bytes).
constexpr qint64 kHashChunk = 1 << 20;

QString shownFile(const QString& path) {
    return ShownText(path, 4096);
}

// Whether every writing area of the answer is surely free of ink: no area, no writing found
// either.
bool noInk(const std::vector<TWritingCutOut>& areas) {
    return std::all_of(areas.begin(), areas.end(),
                       [](const TWritingCutOut& a) { return a.ink == TInk::Empty; });
}

// Whether nothing in the answer is surely written, yet some area may be: the teacher decides.
bool unsureInk(const std::vector<TWritingCutOut>& areas) {
    return std::none_of(areas.begin(), areas.end(),
                        [](const TWritingCutOut& a) { return a.ink == TInk::Written; }) &&
           std::any_of(areas.begin(), areas.end(),
                       [](const TWritingCutOut& a) { return a.ink == TInk::Unsure; });
}

TGradedSheet gradedSheet(const TScanPage& page, int index) {
    TGradedSheet sheet;
    sheet.mark = *page.mark;
    sheet.file = ScanFileIdentity(page.file);
    sheet.pageInFile = page.pageInFile;
    sheet.scanIndex = index;
    for (int i = 0; i < kMarkProblems; ++i) {
        sheet.empty[i] = noInk(page.answers[i]);
        sheet.unsure[i] = unsureInk(page.answers[i]);
        sheet.marks[i] = sheet.empty[i] ? TMark::Wrong : TMark::Unmarked;
    }
    return sheet;
}

int countMarks(const TGradedSheet& sheet, TMark mark) {
    return int(std::count(sheet.marks.begin(), sheet.marks.end(), mark));
}

void addFingerprint(TGrading& grading, const QString& file) {
    const QString path = ScanFileIdentity(file);
    if (std::none_of(grading.scanFiles.begin(), grading.scanFiles.end(),
                     [&](const TScanFileFingerprint& f) { return f.path == path; }))
        grading.scanFiles.push_back(FingerprintOf(path));
}

// Set codes as first met, then sheet numbers: a stable sort, so equal keys keep their order.
void sortSheets(std::vector<TGradedSheet>& sheets) {
    std::map<QString, int> codeOrder;
    for (const TGradedSheet& sheet : sheets)
        codeOrder.try_emplace(sheet.mark.code, int(codeOrder.size()));
    std::stable_sort(sheets.begin(), sheets.end(),
                     [&](const TGradedSheet& a, const TGradedSheet& b) {
                         const int ca = codeOrder.at(a.mark.code);
                         const int cb = codeOrder.at(b.mark.code);
                         return ca != cb ? ca < cb : a.mark.sheet < b.mark.sheet;
                     });
}

using TSheetKey = std::pair<QString, int>;  // set code, sheet number

}  // namespace

QString ScanFileIdentity(const QString& path) {
    const QFileInfo info(path);
    const QString canonical = info.canonicalFilePath();
    return canonical.isEmpty() ? QDir::cleanPath(info.absoluteFilePath()) : canonical;
}

QStringList UniqueScanFiles(const QStringList& files) {
    QStringList unique;
    for (const QString& file : files) {
        const QString path = ScanFileIdentity(file);
        if (!unique.contains(path)) unique << path;
    }
    return unique;
}

TGrading MakeGrading(const TScanResult& scan, const QStringList& files) {
    return AddScanToGrading(TGrading(), scan, files).grading;
}

TGradingAddition AddScanToGrading(const TGrading& grading, const TScanResult& scan,
                                  const QStringList& files) {
    TGradingAddition addition;
    TGrading& result = addition.grading;
    result = grading;
    for (const QString& file : files) addFingerprint(result, file);

    // Where each page lies in the scan, by file and page.
    std::map<std::pair<QString, int>, int> pageIndex;
    for (int i = 0; i < int(scan.pages.size()); ++i) {
        const TScanPage& page = scan.pages[std::size_t(i)];
        pageIndex.try_emplace({ScanFileIdentity(page.file), page.pageInFile}, i);
    }
    std::map<TSheetKey, int> graded;  // → the page's index
    for (TGradedSheet& sheet : result.sheets) {
        const auto found = pageIndex.find({ScanFileIdentity(sheet.file), sheet.pageInFile});
        const TScanPage* page =
            found == pageIndex.end() ? nullptr : &scan.pages[std::size_t(found->second)];
        // A sheet placed by hand is an unreadable page as the scan reads it.
        if (!page || (!sheet.byHand && (!page->mark || *page->mark != sheet.mark))) {
            addition.error = QStringLiteral(
                                 "採点ファイルのセット %1 のシート %2（%3 の %4 ページ目）が、"
                                 "スキャンから読み取れません。")
                                 .arg(ShownText(sheet.mark.code))
                                 .arg(sheet.mark.sheet)
                                 .arg(shownFile(sheet.file))
                                 .arg(sheet.pageInFile);
            return addition;
        }
        sheet.scanIndex = found->second;
        graded.emplace(TSheetKey{sheet.mark.code, sheet.mark.sheet}, found->second);
    }

    // Each set as its sheets already graded have it: count, unit and height are the set's own.
    std::map<QString, TSetMark> sets;
    for (const TGradedSheet& sheet : result.sheets) sets.try_emplace(sheet.mark.code, sheet.mark);
    const auto unreadable = [&result](const QString& file) {
        const QString path = ScanFileIdentity(file);
        return std::any_of(
            result.scanFiles.begin(), result.scanFiles.end(),
            [&](const TScanFileFingerprint& f) { return f.path == path && f.size < 0; });
    };

    for (int i = 0; i < int(scan.pages.size()); ++i) {
        const TScanPage& page = scan.pages[std::size_t(i)];
        if (page.kind != TScanPageKind::Pupil || !page.mark) continue;
        if (graded.count({page.mark->code, page.mark->sheet}) == 0) {
            addFingerprint(result, page.file);
            if (unreadable(page.file)) {
                addition.leftOut.emplace_back(
                    i, QStringLiteral("ファイル %1 が、読み取ったあとで読めなくなりました。")
                           .arg(shownFile(page.file)));
                continue;
            }
            const auto [set, first] = sets.try_emplace(page.mark->code, *page.mark);
            const TSetMark& known = set->second;
            if (!first && (known.sheets != page.mark->sheets || known.unit != page.mark->unit ||
                           known.sheetHeight != page.mark->sheetHeight)) {
                addition.leftOut.emplace_back(
                    i, QStringLiteral("セット %1 のほかのシートと、枚数・単位・大きさのどれかが"
                                      "違います（同じセット番号で、設定を変えて印刷し直した"
                                      "プリントです）。")
                           .arg(ShownText(page.mark->code)));
                continue;
            }
        }
        const auto [at, isNew] = graded.try_emplace({page.mark->code, page.mark->sheet}, i);
        if (!isNew) {
            if (at->second != i) addition.duplicates.push_back(i);
            continue;
        }
        result.sheets.push_back(gradedSheet(page, i));
        addition.added.push_back(i);
    }
    sortSheets(result.sheets);
    return addition;
}

std::vector<TMissingSheet> MissingSheets(const TGrading& grading) {
    // Per set as first met: its sheet count and which numbers were graded.
    std::vector<QString> codes;
    std::map<QString, std::pair<int, std::vector<bool>>> sets;
    for (const TGradedSheet& sheet : grading.sheets) {
        auto [at, isNew] = sets.try_emplace(sheet.mark.code);
        if (isNew) codes.push_back(sheet.mark.code);
        auto& [count, seen] = at->second;
        count = std::max(count, sheet.mark.sheets);
        if (int(seen.size()) < count + 1) seen.resize(std::size_t(count) + 1, false);
        if (sheet.mark.sheet >= 1) seen[std::size_t(sheet.mark.sheet)] = true;
    }
    std::vector<TMissingSheet> missing;
    for (const QString& code : codes) {
        const auto& [count, seen] = sets.at(code);
        for (int k = 1; k <= count; ++k)
            if (!seen[std::size_t(k)]) missing.push_back({code, k, count});
    }
    return missing;
}

std::optional<TSetMark> HandMark(const TGrading& grading, const QString& code, int sheet) {
    const auto sibling = std::find_if(grading.sheets.begin(), grading.sheets.end(),
                                      [&](const TGradedSheet& s) { return s.mark.code == code; });
    if (sibling == grading.sheets.end()) return std::nullopt;
    const std::vector<TMissingSheet> missing = MissingSheets(grading);
    if (std::none_of(missing.begin(), missing.end(),
                     [&](const TMissingSheet& m) { return m.code == code && m.sheet == sheet; }))
        return std::nullopt;
    TSetMark mark = sibling->mark;
    mark.sheet = sheet;
    mark.key = false;
    mark.problems = {};
    return mark;
}

QString AddHandAssignedSheet(TGrading& grading, const TScanPage& page, int scanIndex) {
    if (!page.mark || page.mark->key || !HandMark(grading, page.mark->code, page.mark->sheet))
        return QStringLiteral("このページは、まだ提出されていないシートにしか割り当てられません。");
    TGradedSheet sheet = gradedSheet(page, scanIndex);
    sheet.byHand = true;
    grading.sheets.push_back(std::move(sheet));
    addFingerprint(grading, page.file);
    sortSheets(grading.sheets);
    return {};
}

void RestoreHandAssignedPages(TScanResult& scan, const TGrading& grading, const TReadPageAs& readAs,
                              const TLayoutProvider& layoutFor) {
    if (!readAs) return;
    for (const TGradedSheet& sheet : grading.sheets) {
        if (!sheet.byHand || sheet.scanIndex < 0 || sheet.scanIndex >= int(scan.pages.size()))
            continue;
        const QImage image = ReadScanPageImage(sheet.file, sheet.pageInFile);
        if (image.isNull()) continue;
        TScanPage page = readAs(image, sheet.mark, layoutFor);
        page.file = sheet.file;
        page.pageInFile = sheet.pageInFile;
        scan.pages[std::size_t(sheet.scanIndex)] = std::move(page);
    }
}

TScanFileFingerprint FingerprintOf(const QString& path) {
    return FingerprintOf(path, std::numeric_limits<qint64>::max());
}

TScanFileFingerprint FingerprintOf(const QString& path, qint64 maxBytes) {
    TScanFileFingerprint fingerprint;
    fingerprint.path = ScanFileIdentity(path);
    // A device or a pipe may never end (/dev/zero) or block: only a regular file is read.
    if (!QFileInfo(fingerprint.path).isFile()) return fingerprint;
    QFile file(fingerprint.path);
    if (!file.open(QIODevice::ReadOnly)) return fingerprint;
    const qint64 size = file.size();
    if (size > maxBytes) {
        fingerprint.size = size;
        return fingerprint;
    }
    QCryptographicHash hash(QCryptographicHash::Sha256);
    qint64 total = 0;
    while (total <= maxBytes) {
        // One byte beyond maxBytes at most, without overflow when maxBytes is the largest size.
        const qint64 room = maxBytes - total;
        const QByteArray chunk = file.read(room >= kHashChunk ? kHashChunk : room + 1);
        if (chunk.isEmpty()) break;
        hash.addData(chunk);
        total += chunk.size();
    }
    if (file.error() != QFileDevice::NoError) return fingerprint;
    fingerprint.size = total;
    // One that grew while read is longer than allowed: its size says so, and no hash is taken.
    if (total > maxBytes) return fingerprint;
    fingerprint.sha256 = hash.result().toHex();
    return fingerprint;
}

QString CheckScanUnchanged(const TGrading& grading) {
    for (const TScanFileFingerprint& then : grading.scanFiles) {
        // One byte beyond the recorded size tells a file that grew without reading the rest.
        const qint64 limit = then.size >= 0 && then.size < std::numeric_limits<qint64>::max()
                                 ? then.size + 1
                                 : then.size;
        const TScanFileFingerprint now =
            then.size >= 0 ? FingerprintOf(then.path, limit) : FingerprintOf(then.path, 0);
        if (now.size == then.size && now.sha256 == then.sha256) continue;
        if (now.size < 0) return kScanMissing.toString().arg(shownFile(then.path));
        if (then.sha256.isEmpty()) return kScanNowReadable.toString().arg(shownFile(then.path));
        return kScanChanged.toString().arg(shownFile(then.path));
    }
    return {};
}

QString ClassListMismatch(const TGrading& grading, const std::vector<TPupil>& pupils) {
    for (const TGradedSheet& sheet : grading.sheets)
        if (sheet.mark.sheets != int(pupils.size()))
            return QStringLiteral(
                       "名簿の人数（%1 人）とセット %2 の枚数（%3 枚）が違います。"
                       "シートは名簿の順に一人 1 枚なので、このセットを印刷した"
                       "ときの名簿を選んでください。")
                .arg(pupils.size())
                .arg(sheet.mark.code)
                .arg(sheet.mark.sheets);
    return QString();
}

QString SheetPupilText(const TGrading& grading, int sheet) {
    const TPupil* pupil = PupilOfSheet(grading.pupils, sheet);
    return pupil ? PupilText(*pupil) : QString();
}

int Score(const TGradedSheet& sheet) {
    return countMarks(sheet, TMark::Correct);
}

int EndReadingCount(const TGradedSheet& sheet) {
    return countMarks(sheet, TMark::EndReading);
}

int UnmarkedCount(const TGrading& grading) {
    int count = 0;
    for (const TGradedSheet& sheet : grading.sheets) count += countMarks(sheet, TMark::Unmarked);
    return count;
}

int UnsureCount(const TGrading& grading) {
    int count = 0;
    for (const TGradedSheet& sheet : grading.sheets)
        for (int i = 0; i < kMarkProblems; ++i)
            if (sheet.unsure[i] && sheet.marks[i] == TMark::Unmarked) ++count;
    return count;
}

QString MarkText(TMark mark, bool empty, bool unsure) {
    switch (mark) {
        case TMark::Correct:
            return QStringLiteral("○");
        case TMark::Wrong:
            return empty ? QStringLiteral("無回答") : QStringLiteral("×");
        case TMark::EndReading:
            return QStringLiteral("まちがい例");
        case TMark::Unmarked:
            return unsure ? QStringLiteral("要確認") : QString();
    }
    return {};
}

TMark SuggestedMark(TSuggestion suggestion) {
    switch (suggestion) {
        case TSuggestion::Correct:
            return TMark::Correct;
        case TSuggestion::End:
            return TMark::EndReading;
        case TSuggestion::Wrong:
        case TSuggestion::Empty:
            return TMark::Wrong;
        case TSuggestion::None:
        case TSuggestion::Unsure:
            return TMark::Unmarked;
    }
    return TMark::Unmarked;
}

TMark SuggestedMark(const TGradedSheet& sheet, int question) {
    if (question < 0 || question >= kMarkProblems || sheet.unsure[std::size_t(question)])
        return TMark::Unmarked;
    return SuggestedMark(sheet.readings[std::size_t(question)].suggestion);
}

TMark PendingSuggestion(const TGradedSheet& sheet, int question) {
    if (question < 0 || question >= kMarkProblems ||
        sheet.marks[std::size_t(question)] != TMark::Unmarked)
        return TMark::Unmarked;
    return SuggestedMark(sheet, question);
}

bool NeedsLook(const TGradedSheet& sheet, int question) {
    const auto q = std::size_t(question);
    return question >= 0 && question < kMarkProblems && sheet.marks[q] == TMark::Unmarked &&
           (sheet.unsure[q] || sheet.readings[q].suggestion == TSuggestion::Unsure);
}

void SetTeacherMark(TGradedSheet& sheet, int question, TMark mark) {
    if (question < 0 || question >= kMarkProblems) return;
    sheet.marks[std::size_t(question)] = mark;
    sheet.confirmed[std::size_t(question)] = false;
}

int ConfirmSuggestions(TGrading& grading, int question) {
    int count = 0;
    for (TGradedSheet& sheet : grading.sheets) {
        const TMark suggested = PendingSuggestion(sheet, question);
        if (suggested == TMark::Unmarked) continue;
        sheet.marks[std::size_t(question)] = suggested;
        sheet.confirmed[std::size_t(question)] = true;
        ++count;
    }
    return count;
}

int SuggestedCount(const TGrading& grading, int question) {
    int count = 0;
    for (const TGradedSheet& sheet : grading.sheets)
        if (PendingSuggestion(sheet, question) != TMark::Unmarked) ++count;
    return count;
}

int SuggestedCount(const TGrading& grading) {
    int count = 0;
    for (int q = 0; q < kMarkProblems; ++q) count += SuggestedCount(grading, q);
    return count;
}

int ConfirmedCount(const TGrading& grading) {
    int count = 0;
    for (const TGradedSheet& sheet : grading.sheets)
        count += int(std::count(sheet.confirmed.begin(), sheet.confirmed.end(), true));
    return count;
}

bool HasReadings(const TGrading& grading) {
    return std::any_of(grading.sheets.begin(), grading.sheets.end(), [](const TGradedSheet& s) {
        return std::any_of(s.readings.begin(), s.readings.end(), [](const TAnswerReading& r) {
            return r.suggestion != TSuggestion::None;
        });
    });
}

int ApplyReadings(TGrading& grading, const std::vector<TPageReadings>& readings) {
    int changed = 0;
    for (TGradedSheet& sheet : grading.sheets) {
        if (sheet.scanIndex < 0 || sheet.scanIndex >= int(readings.size())) continue;
        const TPageReadings& page = readings[std::size_t(sheet.scanIndex)];
        for (std::size_t q = 0; q < std::size_t(kMarkProblems); ++q) {
            TAnswerReading reading = page[q];
            if (reading.suggestion == TSuggestion::None || sheet.confirmed[q]) continue;
            // NaN fails every comparison: it becomes 0, no confidence at all.
            reading.confidence = reading.confidence >= 0 ? std::min(reading.confidence, 1.0) : 0;
            if (sheet.byHand && reading.suggestion != TSuggestion::Empty)
                reading.suggestion = TSuggestion::Unsure;
            if (sheet.readings[q] == reading) continue;
            sheet.readings[q] = std::move(reading);
            ++changed;
        }
    }
    return changed;
}

QString ReadingText(const TAnswerReading& reading) {
    if (reading.text.isEmpty()) return {};
    QString shown;
    for (const QString& part : reading.text.split(u' ', Qt::SkipEmptyParts))
        shown += QStringLiteral("「%1」").arg(ShownText(part, 40));
    return shown;
}

QString AnswerWithUnit(int lengthMm, int unit) {
    const QStringList texts = AnswerTexts(lengthMm, unit);
    const TUnitChoice* row = ChoiceAt(kUnitChoices, unit);
    const QStringView key = row ? row->key : QStringView(u"cm");
    if (key == u"centimetre") return texts.value(0) + QStringLiteral("センチメートル");
    if (key == u"cm-mm")
        return texts.value(0) + QStringLiteral("cm") + texts.value(1) + QStringLiteral("mm");
    if (key == u"none") return texts.value(0);
    return texts.value(0) + QStringLiteral("cm");
}

QStringList EndReadingTexts(const TMarkProblem& problem, int unit) {
    if (problem.start == 0) return {};
    // The bars of a mark are at most 1000 mm from 0, so the sum stays well inside an int.
    return AnswerTexts(problem.start + problem.length, unit);
}
