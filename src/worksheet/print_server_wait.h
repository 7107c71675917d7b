#pragma once

#include <QString>
#include <functional>

#include "output/cups_queue.h"

class QWidget;

// How long the window waits for the print server before it says what it is waiting for.
inline constexpr int kPrintServerDialogAfterMs = 500;

// Waits until finished() says a print server call is done, keeping the window answering: for the
// first half second no input reaches the window; then a window-modal dialog says
// 「プリンタに問い合わせています…」 with 中止. Returns false when the teacher pressed 中止 or the
// server did not answer within kPrintServerWaitMs (giveUp() is then called).
bool WaitForPrintServerCall(QWidget* parent, const std::function<bool()>& finished,
                            const std::function<void()>& giveUp);
