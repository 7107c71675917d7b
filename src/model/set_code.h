#pragma once

#include <QString>
#include <cstdint>
#include <optional>

// Set codes: six characters of Crockford's base 32 (0-9, A-Z without I, L, O, U) that name a
// class set. Sheet k of a set is drawn from a seed made of the code and k alone, so the same
// code with the same settings gives the same sheets and keys on any machine.

inline constexpr int kSetCodeLength = 6;

// A new code from 30 bits of the given entropy (the caller's clock, counter, …).
QString NewSetCode(std::uint64_t entropy);
// A new code from the clock (milliseconds since the epoch), for a set made without a code: the
// window and the command line both take theirs from here.
QString NewSetCodeNow();

// The code a teacher typed, in its canonical form (upper case, six characters), or none when it
// is not a code. Letters are read case-insensitively, hyphens and spaces are ignored, I and L
// read as 1 and O as 0. What a Japanese input method types is read too: full-width letters,
// digits, hyphens and spaces, and the prolonged sound mark ー as a hyphen. U is refused.
std::optional<QString> ParseSetCode(const QString& typed);

// What a code must look like, for the message that refuses one (Japanese, one line).
QString SetCodeRule();

// The seed of sheet `sheet` (1, 2, …) of the set with the canonical code `code`: a fixed
// function of the code's value and the sheet alone, and a different seed for every pair. A code
// as typed gives the seed of its canonical form; text that is no code still gets fixed seeds.
std::uint64_t SheetSeed(const QString& code, int sheet);
