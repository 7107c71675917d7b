#pragma once

#include <functional>

class QObject;

// A change or click notification: a callable taking the sender.
using TNotifyEvent = std::function<void(QObject*)>;
