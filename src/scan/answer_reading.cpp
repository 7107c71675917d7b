#include "scan/answer_reading.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>

#include "model/answers.h"
#include "model/choices.h"
#include "scan/cut_out.h"
#include "scan/scan_page.h"

namespace {

// How sure a reading must be before it is suggested (probabilities of the calibrated model): ○
// only when the correct answer is the likeliest string of all, at least kLeastSure likely,
// kMargin times likelier than any other string the pupil is likely to have written instead (the
// end reading, the near misses), and each of its digits kDigitMargin times likelier than any
// other digit in its place; まちがい例 alike; × when neither is left any real chance.
constexpr double kLeastSure = 0.3;
constexpr double kMargin = 20;
constexpr double kDigitMargin = 3;
constexpr double kNeitherLeft = 0.1;
// The correct answer read another way than the likeliest string is taken for the likeliest when
// it is at least this share as likely.
constexpr double kNearlyLikeliest = 0.5;
// Two digit marks touch when the second begins no further than this right of the first's end
// (pixels of the cut-out).
constexpr int kJoinedGap = 1;
// How far a scan may place the blank's line off where the layout has it (millimetres): the
// registration's tolerance, and the line's own width.
constexpr double kLineReach = 1.5;
// A digit that touches the page's print may have lost part of itself to it: its probabilities
// are softened this much more.
constexpr double kHiddenTemperature = 2;
// A string with a decimal point where segmentation found none: a faint point may be lost as a
// speck of dirt, but rarely.
constexpr double kPointNotFound = 0.01;

using Kind = TReadingCandidate::Kind;

QStringView unitKey(int unit) {
    const TUnitChoice* row = ChoiceAt(kUnitChoices, unit);
    return row ? row->key : QStringView();
}
// Units whose blank takes the centimetres as one number, "12.4".
bool isCentimetres(int unit) {
    return unitKey(unit) == u"centimetre" || unitKey(unit) == u"cm";
}
bool hasTwoParts(int unit) {
    return unitKey(unit) == u"cm-mm";
}
bool hasWords(int unit) {
    return unitKey(unit) == u"none";
}
// "12.4", "12": the centimetres as one number.
QString centimetres(int lengthMm) {
    for (int row = 0; row < int(std::size(kUnitChoices)); ++row)
        if (kUnitChoices[row].key == u"cm") return AnswerTexts(lengthMm, row).value(0);
    return QString();
}

// The forms a length is written in, the key's first: "12.4"; "12" and "12.0"; "12", "4";
// "12cm4mm", "124mm", "12.4cm".
std::vector<QStringList> writtenForms(int lengthMm, int unit) {
    const QStringList key = AnswerTexts(lengthMm, unit);
    std::vector<QStringList> forms{key};
    if (isCentimetres(unit) && lengthMm % 10 == 0)
        forms.push_back({key.value(0) + QStringLiteral(".0")});
    if (hasWords(unit) && lengthMm >= 10) {
        forms.push_back({QString::number(lengthMm) + QStringLiteral("mm")});
        if (lengthMm % 10 != 0) forms.push_back({centimetres(lengthMm) + QStringLiteral("cm")});
    }
    return forms;
}

// The slips a pupil makes in writing a length down rather than in reading it: the decimal point
// left out or put in the wrong place, the millimetres written where centimetres belong, the
// other unit's word.
std::vector<QStringList> slipsOf(int lengthMm, int unit) {
    std::vector<QStringList> slips;
    if (isCentimetres(unit)) {
        const QString digits = AnswerTexts(lengthMm, unit).value(0).remove(u'.');
        slips.push_back({digits});
        slips.push_back({QString::number(lengthMm)});
        for (qsizetype at = 1; at < digits.size(); ++at)
            slips.push_back({digits.left(at) + u'.' + digits.mid(at)});
    } else if (hasWords(unit)) {
        for (const QStringList& form : writtenForms(lengthMm, unit)) {
            QString text = form.value(0);
            // Each word turned into the other, one at a time.
            for (qsizetype at = text.indexOf(u'm', 1); at > 0; at = text.indexOf(u'm', at + 1)) {
                const QChar before = text.at(at - 1);
                if (before != u'c' && before != u'm') continue;
                QString swapped = text;
                swapped[at - 1] = before == u'c' ? u'm' : u'c';
                slips.push_back({swapped});
            }
        }
    }
    return slips;
}

// A text parsed into what segmentation finds: digits (a '?' for a mark that is no digit), the
// points and the words, each by the number of digits before it.
struct ParsedText {
    QString digits;
    std::vector<int> points;
    std::vector<std::pair<int, bool>> words;  // digits before it, whether "cm"
    bool valid = true;
};

ParsedText parse(QStringView text) {
    ParsedText parsed;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c.isDigit() || c == u'?') {
            parsed.digits += c;
        } else if (c == u'.') {
            parsed.points.push_back(int(parsed.digits.size()));
        } else if ((c == u'c' || c == u'm') && i + 1 < text.size() && text.at(i + 1) == u'm') {
            parsed.words.emplace_back(int(parsed.digits.size()), c == u'c');
            ++i;
        } else {
            parsed.valid = false;
        }
    }
    return parsed;
}

QString joined(const QStringList& parts, int unit) {
    return hasTwoParts(unit) ? parts.join(u' ') : parts.value(0);
}

// Whether text (a candidate's part) is read as `read` with only its decimal point missing, where
// the two digit marks on either side of the point touch: a point written against them joins
// their ink and is no mark of its own, so that the answer may well have had it.
bool pointMayBeJoined(const QString& text, const QString& read,
                      const std::vector<TWrittenGlyph>& glyphs) {
    const qsizetype point = text.indexOf(u'.');
    if (point <= 0 || QString(text).remove(u'.') != read) return false;
    std::vector<QRect> digits;
    for (const TWrittenGlyph& glyph : glyphs)
        if (glyph.kind == TWrittenGlyph::Kind::Digit) digits.push_back(glyph.box);
    const std::size_t before = std::size_t(point);  // the digits ahead of the point
    if (before == 0 || before >= digits.size()) return false;
    return digits[before].left() <= digits[before - 1].right() + kJoinedGap;
}

}  // namespace

QString ReadingSuggestionWord(TReadingSuggestion suggestion) {
    switch (suggestion) {
        case TReadingSuggestion::Correct:
            return QStringLiteral("correct");
        case TReadingSuggestion::EndReading:
            return QStringLiteral("end");
        case TReadingSuggestion::Wrong:
            return QStringLiteral("wrong");
        case TReadingSuggestion::Unsure:
            return QStringLiteral("unsure");
        case TReadingSuggestion::Empty:
            return QStringLiteral("empty");
    }
    return QStringLiteral("unsure");
}

std::vector<TReadingCandidate> ReadingCandidates(const TMarkProblem& problem, int unit) {
    std::vector<TReadingCandidate> candidates;
    const auto add = [&candidates](const QStringList& parts, Kind kind) {
        if (std::none_of(candidates.begin(), candidates.end(),
                         [&parts](const TReadingCandidate& c) { return c.parts == parts; }))
            candidates.push_back({parts, kind});
    };
    const int length = problem.length;
    // The bars of a mark are at most 1000 mm from 0: the end stays well inside an int.
    const int end = problem.start + problem.length;
    for (const QStringList& form : writtenForms(length, unit)) add(form, Kind::Correct);
    if (problem.start != 0)
        for (const QStringList& form : writtenForms(end, unit)) add(form, Kind::EndReading);
    std::vector<int> readings{length};
    if (problem.start != 0) readings.push_back(end);
    for (const int reading : readings) {
        for (const int step : {-1, 1, -10, 10}) {
            if (reading + step <= 0) continue;
            for (const QStringList& form : writtenForms(reading + step, unit))
                add(form, Kind::NearMiss);
        }
        for (const QStringList& slip : slipsOf(reading, unit)) add(slip, Kind::NearMiss);
    }
    return candidates;
}

TDigitProbabilities Calibrated(const TDigitProbabilities& probabilities, double temperature) {
    TDigitProbabilities calibrated{};
    double sum = 0;
    for (int i = 0; i < kDigitClasses; ++i) {
        const double p = std::pow(std::max(double(probabilities[i]), 1e-30), 1 / temperature);
        calibrated[i] = float(p);
        sum += p;
    }
    for (float& p : calibrated) p = sum > 0 ? float(p / sum) : 1.0f / kDigitClasses;
    return calibrated;
}

namespace {

// The likeliest digit other than `index` over `index`'s probability (no digit left aside); large
// when index is unlikely.
double rivalShare(const TDigitProbabilities& p, int index) {
    double rival = 0;
    for (int d = 0; d < kNotADigit; ++d)
        if (d != index) rival = std::max(rival, double(p[std::size_t(d)]));
    return p[std::size_t(index)] > 0 ? rival / p[std::size_t(index)] : 1e30;
}

TDigitProbabilities glyphProbabilities(const TWrittenGlyph& glyph, double temperature) {
    // Print may hide part of the mark: what the classifier says of it counts less.
    return Calibrated(glyph.probabilities,
                      glyph.hidden ? temperature * kHiddenTemperature : temperature);
}

// Whether glyphs[i …] begin with the span of digit marks another reading covers; and whether
// print may hide any of them.
bool spansDigits(const std::vector<TWrittenGlyph>& glyphs, std::size_t i,
                 const TGlyphReading& other, bool* hidden) {
    if (other.span < 1 || i + std::size_t(other.span) > glyphs.size()) return false;
    for (std::size_t k = i; k < i + std::size_t(other.span); ++k) {
        if (glyphs[k].kind != TWrittenGlyph::Kind::Digit) return false;
        *hidden = *hidden || glyphs[k].hidden;
    }
    return true;
}

// The probability that another reading of the marks from glyphs[i] (segmentation's, of digits
// it parted: the marks as one digit) reads text's digits from `digits` on, its pieces one digit
// each; 0 when it cannot. It counts as its pieces' probabilities alone, as segmentation's own
// way does: the classifier's verdicts weigh the ways. *worst (when given) becomes the largest
// share of a piece's digit any other digit has.
double otherReadingProbability(const ParsedText& text, const std::vector<TWrittenGlyph>& glyphs,
                               std::size_t i, const TGlyphReading& other, int digits,
                               double temperature, double* worst) {
    bool hidden = false;
    if (!spansDigits(glyphs, i, other, &hidden) ||
        digits + other.pieces.size() > std::size_t(text.digits.size()))
        return 0;
    double probability = 1;
    for (std::size_t k = 0; k < other.pieces.size(); ++k) {
        const QChar c = text.digits.at(digits + qsizetype(k));
        const int index = c == u'?' ? kNotADigit : c.digitValue();
        const TDigitProbabilities p =
            Calibrated(other.pieces[k], hidden ? temperature * kHiddenTemperature : temperature);
        probability *= p[std::size_t(index)];
        if (worst) *worst = std::max(*worst, rivalShare(p, index));
    }
    return probability;
}

// The probability of text's reading of glyphs[i …], digits of text read so far and its words
// and points (a bit each) matched: each digit mark read as text's next digit, or, when text
// holds no "?", passed over as no digit at all.
double alignedProbability(const ParsedText& text, const std::vector<TWrittenGlyph>& glyphs,
                          std::size_t i, int digits, std::size_t words, unsigned pointsUsed,
                          double temperature, bool passOver) {
    if (i == glyphs.size()) {
        if (digits != text.digits.size() || words != text.words.size()) return 0;
        double probability = 1;
        for (std::size_t j = 0; j < text.points.size(); ++j)
            if (!(pointsUsed & (1u << j))) probability *= kPointNotFound;
        return probability;
    }
    const TWrittenGlyph& glyph = glyphs[i];
    const auto next = [&](int d, std::size_t w, unsigned used) {
        return alignedProbability(text, glyphs, i + 1, d, w, used, temperature, passOver);
    };
    switch (glyph.kind) {
        case TWrittenGlyph::Kind::Digit: {
            const TDigitProbabilities p = glyphProbabilities(glyph, temperature);
            double probability = 0;
            if (digits < text.digits.size()) {
                const QChar c = text.digits.at(digits);
                const int index = c == u'?' ? kNotADigit : c.digitValue();
                probability += p[std::size_t(index)] * next(digits + 1, words, pointsUsed);
            }
            if (passOver && !text.digits.contains(u'?'))
                probability += p[kNotADigit] * next(digits, words, pointsUsed);
            // The ink read another way (as one digit, or parted elsewhere), the likeliest way.
            for (const TGlyphReading& other : glyph.otherReadings) {
                const double q =
                    otherReadingProbability(text, glyphs, i, other, digits, temperature, nullptr);
                if (q > 0)
                    probability =
                        std::max(probability,
                                 q * alignedProbability(text, glyphs, i + std::size_t(other.span),
                                                        digits + int(other.pieces.size()), words,
                                                        pointsUsed, temperature, passOver));
            }
            return probability;
        }
        case TWrittenGlyph::Kind::Point: {
            for (std::size_t j = 0; j < text.points.size(); ++j)
                if (text.points[j] == digits && !(pointsUsed & (1u << j)))
                    return glyph.sureness * next(digits, words, pointsUsed | (1u << j));
            return (1 - glyph.sureness) * next(digits, words, pointsUsed);
        }
        case TWrittenGlyph::Kind::Word: {
            if (words >= text.words.size() || text.words[words].first != digits) return 0;
            const double p = text.words[words].second ? glyph.sureness : 1 - glyph.sureness;
            return p * next(digits, words + 1, pointsUsed);
        }
        case TWrittenGlyph::Kind::Hidden:
            return next(digits, words, pointsUsed);
    }
    return 0;
}

}  // namespace

double TextProbability(QStringView text, const std::vector<TWrittenGlyph>& glyphs,
                       double temperature, bool passOver) {
    const ParsedText parsed = parse(text);
    if (!parsed.valid || parsed.points.size() > 8 * sizeof(unsigned)) return 0;
    return alignedProbability(parsed, glyphs, 0, 0, 0, 0, temperature, passOver);
}

namespace {

// The likeliest way to read glyphs[i …] as the rest of text (no mark passed over): its
// probability and the largest rival share of a digit on the way.
TTextReading bestReadingFrom(const ParsedText& text, const std::vector<TWrittenGlyph>& glyphs,
                             std::size_t i, int digits, std::size_t words, unsigned pointsUsed,
                             double temperature) {
    if (i == glyphs.size()) {
        if (digits != text.digits.size() || words != text.words.size()) return {};
        TTextReading end{1, 0};
        for (std::size_t j = 0; j < text.points.size(); ++j)
            if (!(pointsUsed & (1u << j))) end.probability *= kPointNotFound;
        return end;
    }
    const TWrittenGlyph& glyph = glyphs[i];
    const auto then = [&](double p, double rival, std::size_t to, int d, std::size_t w,
                          unsigned used) {
        if (p <= 0) return TTextReading{};
        TTextReading rest = bestReadingFrom(text, glyphs, to, d, w, used, temperature);
        return TTextReading{p * rest.probability, std::max(rival, rest.rivalDigit)};
    };
    switch (glyph.kind) {
        case TWrittenGlyph::Kind::Digit: {
            TTextReading best;
            if (digits < text.digits.size()) {
                const QChar c = text.digits.at(digits);
                const int index = c == u'?' ? kNotADigit : c.digitValue();
                const TDigitProbabilities p = glyphProbabilities(glyph, temperature);
                best = then(p[std::size_t(index)], rivalShare(p, index), i + 1, digits + 1, words,
                            pointsUsed);
            }
            for (const TGlyphReading& other : glyph.otherReadings) {
                double rival = 0;
                const double p =
                    otherReadingProbability(text, glyphs, i, other, digits, temperature, &rival);
                const TTextReading way = then(p, rival, i + std::size_t(other.span),
                                              digits + int(other.pieces.size()), words, pointsUsed);
                if (way.probability > best.probability) best = way;
            }
            return best;
        }
        case TWrittenGlyph::Kind::Point:
            for (std::size_t j = 0; j < text.points.size(); ++j)
                if (text.points[j] == digits && !(pointsUsed & (1u << j)))
                    return then(glyph.sureness, 0, i + 1, digits, words, pointsUsed | (1u << j));
            return then(1 - glyph.sureness, 0, i + 1, digits, words, pointsUsed);
        case TWrittenGlyph::Kind::Word: {
            if (words >= text.words.size() || text.words[words].first != digits) return {};
            const double p = text.words[words].second ? glyph.sureness : 1 - glyph.sureness;
            return then(p, 0, i + 1, digits, words + 1, pointsUsed);
        }
        case TWrittenGlyph::Kind::Hidden:
            return then(1, 0, i + 1, digits, words, pointsUsed);
    }
    return {};
}

}  // namespace

TTextReading BestTextReading(QStringView text, const std::vector<TWrittenGlyph>& glyphs,
                             double temperature) {
    const ParsedText parsed = parse(text);
    if (!parsed.valid || parsed.points.size() > 8 * sizeof(unsigned)) return {};
    return bestReadingFrom(parsed, glyphs, 0, 0, 0, 0, temperature);
}

TLikeliestReading LikeliestReading(const std::vector<TWrittenGlyph>& glyphs, double temperature) {
    // From the last mark back: the likeliest reading of glyphs[i …] for each i.
    std::vector<TLikeliestReading> from(glyphs.size() + 1);
    from[glyphs.size()] = {QString(), 1};
    const auto likeliest = [](const TDigitProbabilities& p) {
        return int(std::max_element(p.begin(), p.end()) - p.begin());
    };
    const auto digitText = [](int index) {
        return index == kNotADigit ? QString() : QString(QChar(u'0' + index));
    };
    for (std::size_t i = glyphs.size(); i-- > 0;) {
        const TWrittenGlyph& glyph = glyphs[i];
        TLikeliestReading& best = from[i];
        switch (glyph.kind) {
            case TWrittenGlyph::Kind::Digit: {
                const TDigitProbabilities p = glyphProbabilities(glyph, temperature);
                const int index = likeliest(p);
                best = {digitText(index) + from[i + 1].text,
                        p[std::size_t(index)] * from[i + 1].probability};
                for (const TGlyphReading& other : glyph.otherReadings) {
                    bool hidden = false;
                    if (!spansDigits(glyphs, i, other, &hidden)) continue;
                    // A reading whose piece is likelier no digit reads nothing there.
                    TLikeliestReading way{QString(), 1};
                    for (const TDigitProbabilities& piece : other.pieces) {
                        const TDigitProbabilities q = Calibrated(
                            piece, hidden ? temperature * kHiddenTemperature : temperature);
                        const int d = likeliest(q);
                        if (d == kNotADigit) way.probability = 0;
                        way.text += digitText(d);
                        way.probability *= q[std::size_t(d)];
                    }
                    const TLikeliestReading& rest = from[i + std::size_t(other.span)];
                    way.text += rest.text;
                    way.probability *= rest.probability;
                    if (way.probability > best.probability) best = way;
                }
                break;
            }
            case TWrittenGlyph::Kind::Point:
                best = {
                    (glyph.sureness >= 0.5 ? QStringLiteral(".") : QString()) + from[i + 1].text,
                    std::max(glyph.sureness, 1 - glyph.sureness) * from[i + 1].probability};
                break;
            case TWrittenGlyph::Kind::Word:
                best = {(glyph.sureness >= 0.5 ? QStringLiteral("cm") : QStringLiteral("mm")) +
                            from[i + 1].text,
                        std::max(glyph.sureness, 1 - glyph.sureness) * from[i + 1].probability};
                break;
            case TWrittenGlyph::Kind::Hidden:
                best = from[i + 1];
                break;
        }
    }
    return from.front();
}

double SecondDigitRatio(const std::vector<TWrittenGlyph>& glyphs, double temperature) {
    double ratio = 0;
    for (const TWrittenGlyph& glyph : glyphs) {
        if (glyph.kind != TWrittenGlyph::Kind::Digit) continue;
        TDigitProbabilities p = glyphProbabilities(glyph, temperature);
        p[kNotADigit] = 0;
        const auto first = std::max_element(p.begin(), p.end());
        const double best = *first;
        *first = 0;
        if (best > 0) ratio = std::max(ratio, *std::max_element(p.begin(), p.end()) / best);
    }
    return ratio;
}

QString LikeliestText(const std::vector<TWrittenGlyph>& glyphs) {
    QString text = FreeReading(glyphs);
    text.remove(u'?');
    return text;
}

QString FreeReading(const std::vector<TWrittenGlyph>& glyphs) {
    QString text;
    for (const TWrittenGlyph& glyph : glyphs) {
        switch (glyph.kind) {
            case TWrittenGlyph::Kind::Digit: {
                const auto& p = glyph.probabilities;
                const int likeliest = int(std::max_element(p.begin(), p.end()) - p.begin());
                text += likeliest == kNotADigit ? QChar(u'?') : QChar(u'0' + likeliest);
                break;
            }
            case TWrittenGlyph::Kind::Point:
                if (glyph.sureness >= 0.5) text += u'.';
                break;
            case TWrittenGlyph::Kind::Word:
                text += glyph.sureness >= 0.5 ? QStringLiteral("cm") : QStringLiteral("mm");
                break;
            case TWrittenGlyph::Kind::Hidden:
                break;
        }
    }
    return text;
}

TReadAnswer JudgeAnswer(const std::vector<TWrittenArea>& areas, const TMarkProblem& problem,
                        int unit, double temperature) {
    TReadAnswer result;
    QStringList free;
    bool anyWritten = false;
    bool anyUnsure = false;
    bool allRead = true;
    bool hidden = false;
    for (const TWrittenArea& area : areas) {
        free << FreeReading(area.glyphs);
        anyWritten = anyWritten || area.ink == TInk::Written;
        anyUnsure = anyUnsure || area.ink == TInk::Unsure;
        allRead = allRead && std::any_of(area.glyphs.begin(), area.glyphs.end(), [](const auto& g) {
                      return g.kind == TWrittenGlyph::Kind::Digit;
                  });
        hidden = hidden || std::any_of(area.glyphs.begin(), area.glyphs.end(), [](const auto& g) {
                     return g.kind == TWrittenGlyph::Kind::Hidden;
                 });
    }
    if (!anyWritten && !anyUnsure) {
        result.suggestion = TReadingSuggestion::Empty;
        result.confidence = 1;
        return result;
    }
    result.reading = joined(free, unit);
    if (!anyWritten) {
        // The ink judgement could not tell writing from a smudge: whatever the marks read as,
        // the teacher decides whether anything was written.
        result.suggestion = TReadingSuggestion::Unsure;
        result.confidence = 0;
        return result;
    }
    const auto probabilityOf = [&](const QStringList& parts, bool passOver = true) {
        if (parts.size() != qsizetype(areas.size())) return 0.0;
        double p = 1;
        for (std::size_t i = 0; i < areas.size(); ++i)
            p *= TextProbability(parts.at(qsizetype(i)), areas[i].glyphs, temperature, passOver);
        return p;
    };
    if (!allRead) {
        // Part of the answer written, or ink where no digit could be made out: the teacher looks.
        result.suggestion = TReadingSuggestion::Unsure;
        result.confidence = 0;
        return result;
    }

    // The likeliest string of all, marks that are likelier no digit passed over; and how likely
    // the strings the answer can be are.
    QStringList likeliest;
    double likeliestProbability = 1;
    for (const TWrittenArea& area : areas) {
        const TLikeliestReading reading = LikeliestReading(area.glyphs, temperature);
        likeliest << reading.text;
        likeliestProbability *= reading.probability;
    }
    const QString likeliestText = joined(likeliest, unit);
    double correct = 0;
    double endReading = 0;
    double nearMiss = 0;  // the likeliest
    bool likeliestIsCorrect = false;
    bool likeliestIsEndReading = false;
    double secondDigit = 0;
    for (const TWrittenArea& area : areas)
        secondDigit = std::max(secondDigit, SecondDigitRatio(area.glyphs, temperature));
    // The correct answer read the likeliest way it can be: its digits' closest rival there.
    double correctRival = 0;
    QString correctText;
    double correctBest = 0;
    for (const TReadingCandidate& candidate : ReadingCandidates(problem, unit)) {
        if (candidate.kind == Kind::Correct) {
            // Every mark read as one of the answer's digits: a mark passed over as no digit might
            // be one the answer does not have.
            if (candidate.parts.size() != qsizetype(areas.size())) continue;
            TTextReading way{1, 0};
            for (std::size_t i = 0; i < areas.size(); ++i) {
                const TTextReading part =
                    BestTextReading(candidate.parts.at(qsizetype(i)), areas[i].glyphs, temperature);
                way.probability *= part.probability;
                way.rivalDigit = std::max(way.rivalDigit, part.rivalDigit);
            }
            correct += way.probability;
            if (way.probability > correctBest) {
                correctBest = way.probability;
                correctRival = way.rivalDigit;
                correctText = joined(candidate.parts, unit);
            }
            likeliestIsCorrect =
                likeliestIsCorrect || joined(candidate.parts, unit) == likeliestText;
            continue;
        }
        const double p = probabilityOf(candidate.parts, true);
        const bool isLikeliest = joined(candidate.parts, unit) == likeliestText;
        if (candidate.kind == Kind::EndReading) {
            endReading += p;
            likeliestIsEndReading = likeliestIsEndReading || isLikeliest;
        } else {
            nearMiss = std::max(nearMiss, p);
        }
    }
    // A correct answer whose point may be hidden in touching digits is read as the answer
    // without it: not surely wrong.
    const auto pointJoined = [&]() {
        for (const TReadingCandidate& candidate : ReadingCandidates(problem, unit)) {
            if (candidate.kind != Kind::Correct) continue;
            for (std::size_t i = 0; i < areas.size(); ++i)
                if (i < std::size_t(candidate.parts.size()) &&
                    pointMayBeJoined(candidate.parts.at(qsizetype(i)),
                                     likeliest.value(qsizetype(i)), areas[i].glyphs))
                    return true;
        }
        return false;
    };
    const auto sure = [&](double p, double rival, double digitRival) {
        return p >= kLeastSure && p >= kMargin * std::max(nearMiss, rival) &&
               digitRival * kDigitMargin <= 1;
    };
    // The correct answer read another way than the likeliest (digits that touch read as parted
    // elsewhere or as one, a wide digit read whole where segmentation parted it) may still be
    // sure, when that way is nearly as likely as the likeliest.
    const bool correctNearlyLikeliest =
        correctBest > 0 && correctBest >= kNearlyLikeliest * likeliestProbability;
    // Writing that the print may hide could make the answer another: neither ○ nor まちがい例.
    if (hidden) {
        result.suggestion = TReadingSuggestion::Unsure;
        result.confidence = probabilityOf(free);
    } else if ((likeliestIsCorrect || correctNearlyLikeliest) &&
               sure(correct, endReading, correctRival)) {
        result = {correctText, correct, TReadingSuggestion::Correct};
    } else if (likeliestIsEndReading && sure(endReading, correct, secondDigit)) {
        result = {likeliestText, endReading, TReadingSuggestion::EndReading};
    } else if (correct + endReading <= kNeitherLeft && !result.reading.contains(u'?') &&
               !pointJoined()) {
        result.suggestion = TReadingSuggestion::Wrong;
        result.confidence = 1 - correct - endReading;
    } else {
        result.suggestion = TReadingSuggestion::Unsure;
        result.confidence = probabilityOf(free);
    }
    return result;
}

TSegmentRequest SegmentRequestOf(const QImage& cutOut, const TAnswerLayout& answer, int area,
                                 int unit) {
    TSegmentRequest request;
    request.cutOut = cutOut;
    request.words = hasWords(unit);
    if (area < 0 || area >= int(answer.areas.size())) return request;
    const QPointF corner = answer.areas[std::size_t(area)].topLeft() -
                           QPointF(kWritingAreaClearance, kWritingAreaClearance);
    const auto toPixels = [&corner](const QRectF& mm) {
        return QRectF((mm.topLeft() - corner) / kCutOutPixel, mm.size() / kCutOutPixel)
            .toAlignedRect();
    };
    double line = answer.areas[std::size_t(area)].bottom();
    const auto columns = [&corner](const QRectF& blank) {
        return std::pair<int, int>(int(std::lround((blank.left() - corner.x()) / kCutOutPixel)),
                                   int(std::lround((blank.right() - corner.x()) / kCutOutPixel)));
    };
    if (area < int(answer.blanks.size())) {
        const QRectF& blank = answer.blanks[std::size_t(area)];
        line = blank.bottom();
        request.lineRow = int(std::lround((line - corner.y()) / kCutOutPixel));
        request.lineReach = int(std::lround(kLineReach / kCutOutPixel));
        request.blank = columns(blank);
        for (int other = 0; other < int(answer.blanks.size()); ++other)
            if (other != area)
                request.otherBlanks.push_back(columns(answer.blanks[std::size_t(other)]));
    } else {
        request.blank = {0, cutOut.width()};
    }
    // The underline is taken out by segmentation itself, which keeps the strokes across it; under
    // the line a pupil's page prints nothing (a key prints its note there).
    for (const QRectF& printed : answer.printed)
        if (printed.top() < line - kPrintedTolerance - kCutOutPixel)
            request.printed.push_back(toPixels(printed));
    return request;
}

TPageReading ReadPageAnswers(const TScanPage& page, const TSetPageLayout& layout,
                             const TGlyphClassifier& classify, double temperature) {
    TPageReading result;
    if (!page.mark) return result;
    const int unit = page.mark->unit;
    for (int answer = 0; answer < kMarkProblems; ++answer) {
        const std::vector<TWritingCutOut>& cutOuts = page.answers[std::size_t(answer)];
        const TAnswerLayout& answerLayout = layout.answers[std::size_t(answer)];
        // An answer with ink is read in all its areas: the ink judgement leaves out the page's
        // print, and a digit written all over a unit's word is still read.
        const bool anyInk =
            std::any_of(cutOuts.begin(), cutOuts.end(),
                        [](const TWritingCutOut& cutOut) { return cutOut.ink != TInk::Empty; });
        std::vector<TWrittenArea> areas;
        for (int area = 0; area < int(cutOuts.size()); ++area) {
            const TWritingCutOut& cutOut = cutOuts[std::size_t(area)];
            TWrittenArea written;
            written.ink = cutOut.ink;
            if (anyInk) {
                const TSegmentation segmentation = SegmentAnswer(
                    SegmentRequestOf(cutOut.image, answerLayout, area, unit), classify);
                if (!segmentation.failure.isEmpty()) {
                    result.failure = segmentation.failure;
                    return result;
                }
                written.glyphs = segmentation.glyphs;
            }
            areas.push_back(std::move(written));
        }
        result.answers[std::size_t(answer)] =
            JudgeAnswer(areas, page.mark->problems[std::size_t(answer)], unit, temperature);
    }
    return result;
}
