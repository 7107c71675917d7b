#pragma once

#include <QString>
#include <QStringList>
#include <optional>

// What the answer key writes for one bar: the texts for the gaps of the answer blank, in
// order, by the unit choice (rows of kUnitChoices: 0 センチメートル, 1 cm, 2 cm, mm, 3 なし).
// Lengths and positions are whole millimetres.
//   0, 1: centimetres, with one decimal only when not whole: "12.4", "12", "0".
//   2:    centimetres and millimetres in their two gaps: "12", "4" ("0" with no millimetres).
//   3:    one text after 答: "12cm4mm", "12cm" when whole, "4mm" under a centimetre, "0cm".
// An index outside the table gives the centimetres of rows 0 and 1. A sheet's lengths are never
// negative; a negative one is written as its magnitude with "-" before the first text.
QStringList AnswerTexts(int lengthMm, int unitIndex);

// The common wrong answer for a bar that does not start at the scale's zero: the reading at
// the bar's end (start + length, in 64 bits), e.g. "まちがい例: 15cm2mm" ("15cm" when whole,
// "6mm" under a centimetre). None for a bar starting at 0.
std::optional<QString> MistakeNote(int lengthMm, int startMm);
