#include "worksheet/print_server_wait.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QProgressDialog>
#include <QTimer>
#include <memory>

namespace {
// How often the window looks whether the call has ended, in milliseconds.
constexpr int kPollMs = 10;
// A call honours its own deadline; the window waits a little longer before it stops trusting it.
constexpr int kGraceMs = 1000;
}  // namespace

bool WaitForPrintServerCall(QWidget* parent, const std::function<bool()>& finished,
                            const std::function<void()>& giveUp) {
    if (finished()) return true;
    QElapsedTimer clock;
    clock.start();
    QEventLoop loop;
    QTimer poll;
    poll.setInterval(kPollMs);
    std::unique_ptr<QProgressDialog> dialog;
    bool cancelled = false;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (finished() || clock.elapsed() >= kPrintServerWaitMs + kGraceMs) {
            loop.quit();
        } else if (dialog && dialog->wasCanceled()) {
            cancelled = true;
            loop.quit();
        } else if (!dialog && clock.elapsed() >= kPrintServerDialogAfterMs) {
            loop.quit();  // on to the second part, with the dialog
        }
    });
    poll.start();
    // Repaints and timers go on, but a click cannot start anything while the server is asked.
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    if (!finished() && clock.elapsed() < kPrintServerWaitMs + kGraceMs) {
        dialog = std::make_unique<QProgressDialog>(parent);
        dialog->setWindowTitle(QStringLiteral("印刷"));
        dialog->setLabelText(QStringLiteral("プリンタに問い合わせています…"));
        dialog->setCancelButtonText(QStringLiteral("中止"));
        dialog->setRange(0, 0);
        dialog->setWindowModality(Qt::WindowModal);
        dialog->setMinimumDuration(0);
        dialog->setAutoClose(false);
        dialog->setAutoReset(false);
        dialog->show();
        loop.exec();
        dialog->close();
    }
    if (finished() && !cancelled) return true;
    giveUp();
    return false;
}
