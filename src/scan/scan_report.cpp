/*
 * Turns a scan's result into text: a line for each page, a summary in Japanese, a progress line
 * and the file names of cut-outs. The page line and the summary both walk the result's pages and
 * branch on the page's kind, sharing the helpers that write a page's place. The summary also
 * groups pages through ScanSets to tell which sheets of a set are missing. Nothing here keeps
 * state between calls or changes the result.
 */
#include "scan/scan_report.h"

#include <QFileInfo>
#include <algorithm>

#include "model/user_text.h"

namespace {

// A file's name in a page's line: the name as given, never cut, control characters escaped.
constexpr int kShownFileChars = 4096;
// A reason holds a file's name and a sentence or two around it.
constexpr int kShownReasonChars = kShownFileChars + 512;

// The words of a page's line, for scripts and for the teacher.
struct PageWords {
    // Views, not copies: they must point at text that outlives them, as the string literals below
    // do.
    QStringView sheet;
    QStringView key;
    QStringView blank;
    QStringView unreadable;
    QStringView duplicate;  // %1: the page it repeats
};
// Filled by position, so the order must match the members above. The duplicate pattern brings its
// own leading space or bracket, as it is appended straight to the sheet's words.
constexpr PageWords kScriptWords{u"sheet", u"key", u"blank", u"unreadable", u" (duplicate of %1)"};
constexpr PageWords kTeacherWords{u"シート", u"解答", u"白紙", u"読めない", u"（%1 と重複）"};

QString fileShown(const TScanPage& page) {
    return ShownText(page.file, kShownFileChars);
}

// The word follows mark.key, not the page's kind: sheet 12 of 30 gives "sheet 7K2MQX 12/30".
QString setPage(const TSetMark& mark, const PageWords& words) {
    return QStringLiteral("%1 %2 %3/%4")
        .arg((mark.key ? words.key : words.sheet).toString(), mark.code)
        .arg(mark.sheet)
        .arg(mark.sheets);
}

QString pagePlace(const TScanPage& page) {
    return QStringLiteral("%1 %2").arg(fileShown(page)).arg(page.pageInFile);
}

// Sheet numbers as short ranges: "4, 7-9, 17".
QString ranges(const std::vector<int>& numbers) {
    QStringList parts;
    for (std::size_t i = 0; i < numbers.size();) {
        std::size_t j = i;
        while (j + 1 < numbers.size() && numbers[j + 1] == numbers[j] + 1) ++j;
        parts << (j == i ? QString::number(numbers[i])
                         : QStringLiteral("%1-%2").arg(numbers[i]).arg(numbers[j]));
        i = j + 1;
    }
    return parts.join(QStringLiteral(", "));
}

}  // namespace

QString ScanPageLine(const TScanResult& result, int index, TScanWords language) {
    const PageWords& words = language == TScanWords::Script ? kScriptWords : kTeacherWords;
    // An index outside the pages, negative ones included, makes at() throw.
    const TScanPage& page = result.pages.at(std::size_t(index));
    QString what;
    switch (page.kind) {
        case TScanPageKind::Pupil:
        case TScanPageKind::Key:
            what = setPage(*page.mark, words);
            // duplicateOf is an index into the same result's pages; a negative value means the
            // page repeats none.
            if (page.duplicateOf >= 0)
                what += words.duplicate.toString().arg(
                    pagePlace(result.pages.at(std::size_t(page.duplicateOf))));
            break;
        case TScanPageKind::Blank:
            what = words.blank.toString();
            break;
        case TScanPageKind::Unreadable:
            what = QStringLiteral("%1: %2").arg(words.unreadable.toString(),
                                                ShownText(page.reason, kShownReasonChars));
            break;
    }
    return QStringLiteral("%1: %2").arg(pagePlace(page), what);
}

QStringList ScanSummaryLines(const TScanResult& result) {
    int pupils = 0, keys = 0, blanks = 0, duplicates = 0;
    QStringList unreadable;
    for (const TScanPage& page : result.pages) {
        // Counted beside the kind, not instead of it: a repeated pupil's sheet adds to both pupils
        // and duplicates.
        if (page.duplicateOf >= 0) ++duplicates;
        switch (page.kind) {
            case TScanPageKind::Pupil:
                ++pupils;
                break;
            case TScanPageKind::Key:
                ++keys;
                break;
            case TScanPageKind::Blank:
                ++blanks;
                break;
            case TScanPageKind::Unreadable:
                unreadable << pagePlace(page);
                break;
        }
    }
    QStringList lines;
    lines << QStringLiteral("%1 ページ: 生徒のシート %2、解答 %3、白紙 %4、読めない %5")
                 .arg(result.pages.size())
                 .arg(pupils)
                 .arg(keys)
                 .arg(blanks)
                 .arg(unreadable.size());
    if (duplicates > 0)
        lines << QStringLiteral("二度スキャンされたページ: %1（最初のページを使います）")
                     .arg(duplicates);
    for (const TScanSet& set : ScanSets(result)) {
        std::vector<bool> found;
        int sheets = 0;
        for (const int index : set.pages) {
            const TScanPage& page = result.pages.at(std::size_t(index));
            // A set's pages hold its keys too; a key must not make a pupil's sheet count as found.
            if (page.kind != TScanPageKind::Pupil) continue;
            sheets = page.mark->sheets;
            // Sheets count from 1, so slot 0 stays unused. The write below relies on sheet being
            // no larger than sheets. A sheet scanned twice sets the same slot and counts once.
            found.resize(std::size_t(sheets) + 1);
            found[std::size_t(page.mark->sheet)] = true;
        }
        // Still zero when the loop met no pupil's page, so there is no sheet count to compare
        // with.
        if (sheets == 0) {
            lines << QStringLiteral("セット %1: 解答のページだけです").arg(set.code);
            continue;
        }
        std::vector<int> missing;
        for (int k = 1; k <= sheets; ++k)
            if (!found[std::size_t(k)]) missing.push_back(k);
        // With 30 sheets of which 4, 7, 8, 9 and 17 are missing, the line says 25 of 30 and lists
        // "4, 7-9, 17".
        QString line = QStringLiteral("セット %1: %2 枚中 %3 枚")
                           .arg(set.code)
                           .arg(sheets)
                           .arg(sheets - int(missing.size()));
        if (!missing.empty()) line += QStringLiteral("（ない: %1）").arg(ranges(missing));
        lines << line;
    }
    if (!unreadable.isEmpty())
        lines << QStringLiteral("読めないページ: %1").arg(unreadable.join(QStringLiteral(", ")));
    if (result.cancelled) lines << QStringLiteral("途中で中止しました。");
    return lines;
}

QString ScanProgressText(int done, int total) {
    return QStringLiteral("%1/%2 ページ").arg(done).arg(total);
}

bool ScanFullyRead(const TScanResult& result) {
    // A cancelled scan fails even if the pages it reached were read; a scan with no pages that ran
    // to its end passes.
    return !result.cancelled &&
           std::none_of(result.pages.begin(), result.pages.end(), [](const TScanPage& page) {
               return page.kind == TScanPageKind::Unreadable;
           });
}

QString CutOutFileName(const TSetMark& mark, int question, int area, int areas) {
    // The width comes from the set's size, not the sheet: in a set of 30, sheet 3 becomes "03".
    const int digits = int(QString::number(mark.sheets).size());
    QString name = QStringLiteral("%1_%2_%3")
                       .arg(mark.code)
                       .arg(mark.sheet, digits, 10, QLatin1Char('0'))
                       .arg(question);
    // Area counts from 0, giving a, then b; a question with one area gets no letter.
    if (areas > 1) name += QChar(u'a' + area);
    return name + QStringLiteral(".png");
}
