// Six new problems: a bar length and a start point for each ruler, drawn at random within
// the teacher's limits and kept on the ruler's scale.
#include <QDateTime>
#include <random>

#include "ruler/measure.h"
#include "worksheet/form_oxtavel.h"
#include "worksheet/problems.h"
#include "worksheet/radio_group.h"
#include "worksheet/sheet_label.h"
#include "worksheet/spin_edit.h"

namespace {
constexpr int kStepsByItem[] = {1, 2, 5, 10};  // millimetres

// Random(n): uniform in 0 .. n - 1; an empty range (n <= 0) gives 0.
int randomBelow(std::mt19937_64& generator, long long n) {
    if (n <= 1) return 0;
    std::uniform_int_distribution<long long> distribution(0, n - 1);
    return int(distribution(generator));
}

// The ruler's own clamps, as its writers apply them.
int clampLength(int v, int scaleMin, int scaleMax) { return std::clamp(v, scaleMin, scaleMax); }
int clampStart(int v, int scaleMin, int scaleMax) {
    if (v > scaleMax) v = scaleMax - 1;
    return std::max(v, scaleMin);
}

// SplitMix64: spreads a counter over all 64 bits so that consecutive seeds differ widely.
std::uint64_t mix(std::uint64_t x) {
    x += 0x9E3779B97F4A7C15ull;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
    return x ^ (x >> 31);
}
}  // namespace

Problem DrawProblem(std::mt19937_64& generator, const ProblemLimits& l) {
    const long long s = std::max(l.step, 1);
    // Bars start on the scale and end on it and within the length maximum.
    const long long startBase = std::max<long long>(l.standardStart, l.scaleMin);
    const long long endMax = std::min<long long>(l.lengthMax, l.scaleMax);
    const long long n = endMax - l.lengthMin + 1 - startBase - l.spread;
    const long long r = randomBelow(generator, n);
    long long length = l.lengthMin + (r / s) * s;
    const long long q = randomBelow(generator, static_cast<long long>(l.spread) + 1);
    long long start = startBase + (q / s) * s;

    // Where the range is too narrow for both, the far end wins over the shortest length.
    if (start + length > endMax) length = std::max<long long>(endMax - start, 0);
    Problem p;
    p.length = clampLength(int(std::clamp<long long>(length, INT32_MIN, INT32_MAX)), l.scaleMin,
                           l.scaleMax);
    // A ruler raises a length below its scale minimum; move the start back if that helps.
    if (start + p.length > endMax) start = std::max<long long>(endMax - p.length, l.scaleMin);
    p.start = clampStart(int(std::clamp<long long>(start, INT32_MIN, INT32_MAX)), l.scaleMin,
                         l.scaleMax);
    return p;
}

std::uint64_t TFormOxtavel::nextSeed() {
    const std::uint64_t base =
        m_fixedSeed ? *m_fixedSeed : std::uint64_t(QDateTime::currentMSecsSinceEpoch());
    // Mixed with a call counter: two draws in the same millisecond still differ.
    return base ^ mix(++m_renewCount);
}

void TFormOxtavel::Renew(QObject* sender) {
    commitTyping();
    std::mt19937_64 generator(nextSeed());
    const int item = RadioGroupDivisionRandom->ItemIndex();
    ProblemLimits limits;
    limits.lengthMin = SpinEditMMMin->Value();
    limits.lengthMax = SpinEditMMMax->Value();
    limits.standardStart = SpinEditStandard->Value();
    limits.spread = SpinEditWidth->Value();
    limits.step = item >= 0 && item < 4 ? kStepsByItem[item] : 1;
    limits.scaleMin = Measure1->ScaleMin();
    limits.scaleMax = Measure1->ScaleMax();

    // Twelve draws: length 1, start 1, length 2, start 2, ...; the table keeps what the
    // rulers will show.
    for (int c = 1; c <= 6; ++c) {
        const Problem p = DrawProblem(generator, limits);
        StringGrid1->SetCells(c, 1, QString::number(p.length));
        StringGrid1->SetCells(c, 2, QString::number(p.start));
    }
    const auto rulers = Rulers();
    for (int c = 1; c <= 6; ++c) rulers[c - 1]->SetBarLength(StringGrid1->Cells(c, 1).toInt());
    for (int c = 1; c <= 6; ++c) rulers[c - 1]->SetBarStartPoint(StringGrid1->Cells(c, 2).toInt());
    ReDisplay(sender);
}
