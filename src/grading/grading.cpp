#include "grading/grading.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <map>

#include "model/answers.h"
#include "model/choices.h"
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

QString absolutePath(const QString& path) {
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

// Whether every writing area of the answer is free of ink: no area, no writing found either.
bool noInk(const std::vector<TWritingCutOut>& areas) {
    return std::none_of(areas.begin(), areas.end(),
                        [](const TWritingCutOut& a) { return a.inked; });
}

TGradedSheet gradedSheet(const TScanPage& page, int index) {
    TGradedSheet sheet;
    sheet.mark = *page.mark;
    sheet.file = absolutePath(page.file);
    sheet.pageInFile = page.pageInFile;
    sheet.scanIndex = index;
    for (int i = 0; i < kMarkProblems; ++i) {
        sheet.empty[i] = noInk(page.answers[i]);
        sheet.marks[i] = sheet.empty[i] ? TMark::Wrong : TMark::Unmarked;
    }
    return sheet;
}

int countMarks(const TGradedSheet& sheet, TMark mark) {
    return int(std::count(sheet.marks.begin(), sheet.marks.end(), mark));
}

}  // namespace

TGrading MakeGrading(const TScanResult& scan, const QStringList& files) {
    TGrading grading;
    for (const QString& file : files) grading.scanFiles.push_back(FingerprintOf(file));

    // The codes in the order first met; each code's sheets by number.
    std::vector<QString> codes;
    std::map<QString, std::vector<TGradedSheet>> byCode;
    for (int i = 0; i < int(scan.pages.size()); ++i) {
        const TScanPage& page = scan.pages[std::size_t(i)];
        if (page.kind != TScanPageKind::Pupil || !page.mark || page.duplicateOf >= 0) continue;
        if (!byCode.count(page.mark->code)) codes.push_back(page.mark->code);
        byCode[page.mark->code].push_back(gradedSheet(page, i));
        // A page read from a file the caller did not name is still fingerprinted.
        const QString file = absolutePath(page.file);
        if (std::none_of(grading.scanFiles.begin(), grading.scanFiles.end(),
                         [&](const TScanFileFingerprint& f) { return f.path == file; }))
            grading.scanFiles.push_back(FingerprintOf(file));
    }
    for (const QString& code : codes) {
        std::vector<TGradedSheet>& sheets = byCode[code];
        std::stable_sort(sheets.begin(), sheets.end(),
                         [](const TGradedSheet& a, const TGradedSheet& b) {
                             return a.mark.sheet < b.mark.sheet;
                         });
        for (TGradedSheet& sheet : sheets) grading.sheets.push_back(std::move(sheet));
    }
    return grading;
}

TScanFileFingerprint FingerprintOf(const QString& path) {
    TScanFileFingerprint fingerprint;
    fingerprint.path = absolutePath(path);
    QFile file(fingerprint.path);
    if (!file.open(QIODevice::ReadOnly)) return fingerprint;
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (!hash.addData(&file)) return fingerprint;
    fingerprint.size = file.size();
    fingerprint.sha256 = hash.result().toHex();
    return fingerprint;
}

QString CheckScanUnchanged(const TGrading& grading) {
    for (const TScanFileFingerprint& then : grading.scanFiles) {
        const TScanFileFingerprint now = FingerprintOf(then.path);
        if (now == then) continue;
        if (now.sha256.isEmpty()) return kScanMissing.toString().arg(then.path);
        if (then.sha256.isEmpty()) return kScanNowReadable.toString().arg(then.path);
        return kScanChanged.toString().arg(then.path);
    }
    return {};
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

QString MarkText(TMark mark, bool empty) {
    switch (mark) {
        case TMark::Correct:
            return QStringLiteral("○");
        case TMark::Wrong:
            return empty ? QStringLiteral("無回答") : QStringLiteral("×");
        case TMark::EndReading:
            return QStringLiteral("まちがい例");
        case TMark::Unmarked:
            break;
    }
    return {};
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
