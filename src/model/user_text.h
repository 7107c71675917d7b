#pragma once

#include <QString>

// Text that comes from outside the program (a settings file, the command line, a scan) is read
// by one rule and shown by one rule.

// Typed text in its plain form: full-width letters, digits, signs and spaces, as a Japanese input
// method types them, become their plain forms ("ｅａｃｈ" → "each", "５" → "5", "＝" → "=") and
// the spaces around are dropped; the case stays, for a message that quotes what was typed.
QString PlainTypedText(const QString& text);
// How typed text is read: its plain form, with letters in lower case ("Ｅａｃｈ" → "each").
QString FoldTypedText(const QString& text);

// Text from outside as it may stand in a message: control characters (a NUL, an escape, a
// carriage return, …) are written as \xHH or \u{HHHH}, so that nothing reaches a terminal as a
// control; a text longer than maxChars characters is cut there and says how long it was.
QString ShownText(const QString& text, int maxChars = 60);
