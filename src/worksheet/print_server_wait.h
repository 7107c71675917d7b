#pragma once

#include <QString>
#include <functional>

#include "output/print_server_call.h"

class QWidget;

// What a print says instead of an error when the teacher pressed 中止 while the print server was
// asked: there is nothing to report.
inline const QString kPrintCancelled = QStringLiteral("\x18");

// How long the window waits for the print server before it says what it is waiting for.
inline constexpr int kPrintServerDialogAfterMs = 500;

// Waits until finished() says a print server call is done, keeping the window answering: for the
// first half second no input reaches the window; then a window-modal dialog says
// 「プリンタに問い合わせています…」 with 中止. Returns false when the teacher pressed 中止 or the
// server did not answer within kPrintServerWaitMs (giveUp() is then called).
bool WaitForPrintServerCall(QWidget* parent, const std::function<bool()>& finished,
                            const std::function<void()>& giveUp);

// The same for a call: false, with *error saying that the server did not answer (naming
// printerName where one is known), or empty when the teacher cancelled.
template <class Result>
bool WaitForPrintServer(QWidget* parent, TPrintServerCall<Result>& call, const QString& printerName,
                        QString* error) {
    if (WaitForPrintServerCall(
            parent, [&call] { return call.finished(); }, [&call] { call.giveUp(); }))
        return true;
    *error = call.overdue() ? PrintServerSilentMessage(printerName) : QString();
    return false;
}
