// Six new problems: a bar length and a start point for each ruler, drawn at random within
// the teacher's limits and kept on the ruler's scale.
#include <QDateTime>
#include <random>

#include "controls/radio_group.h"
#include "controls/spin_edit.h"
#include "model/choices.h"
#include "model/problems.h"
#include "ruler/measure.h"
#include "worksheet/form_oxtavel.h"

std::uint64_t TFormOxtavel::nextSeed() {
    const std::uint64_t base =
        m_fixedSeed ? *m_fixedSeed : std::uint64_t(QDateTime::currentMSecsSinceEpoch());
    // Mixed with a call counter: two draws in the same millisecond still differ.
    return ProblemSeed(base, ++m_renewCount);
}

void TFormOxtavel::Renew(QObject* sender) {
    commitTyping();
    drawProblems(nextSeed());
    ReDisplay(sender);
}

void TFormOxtavel::drawProblems(std::uint64_t seed) {
    std::mt19937_64 generator(seed);
    const TStepChoice* step = ChoiceAt(kStepChoices, RadioGroupDivisionRandom->ItemIndex());
    ProblemLimits limits;
    limits.lengthMin = SpinEditMMMin->Value();
    limits.lengthMax = SpinEditMMMax->Value();
    limits.standardStart = SpinEditStandard->Value();
    limits.spread = SpinEditWidth->Value();
    limits.step = step ? step->step : 1;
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
}

TFormOxtavel::Problems TFormOxtavel::currentProblems() const {
    Problems problems;
    for (int c = 1; c <= 6; ++c) {
        problems[c - 1] = {StringGrid1->Cells(c, 1), StringGrid1->Cells(c, 2),
                           Rulers()[c - 1]->BarLength(), Rulers()[c - 1]->BarStartPoint()};
    }
    return problems;
}

void TFormOxtavel::restoreProblems(const Problems& problems) {
    for (int c = 1; c <= 6; ++c) {
        StringGrid1->SetCells(c, 1, problems[c - 1].lengthCell);
        StringGrid1->SetCells(c, 2, problems[c - 1].startCell);
    }
    const auto rulers = Rulers();
    for (int c = 1; c <= 6; ++c) rulers[c - 1]->SetBarLength(problems[c - 1].length);
    for (int c = 1; c <= 6; ++c) rulers[c - 1]->SetBarStartPoint(problems[c - 1].start);
}
