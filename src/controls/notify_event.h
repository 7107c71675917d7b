#pragma once

#include <QObject>
#include <functional>

// A change or click notification: a callable taking the sender.
using TNotifyEvent = std::function<void(QObject*)>;

// Runs a control's handler, if one is assigned, with the control as the sender. It runs a
// copy, so a handler that assigns the control a new handler does not destroy itself while
// it runs.
inline void FireHandler(const TNotifyEvent& handler, QObject* sender) {
    if (!handler) return;
    const TNotifyEvent running = handler;
    running(sender);
}
