#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

// This process's peak resident set (kilobytes), VmHWM; -1 when it cannot be read. Not
// getrusage's ru_maxrss: Linux carries a spawning parent's peak over into its child's (both
// readings came out as the parent's 75 828 kB), so a reading process reports its own.
inline long ownPeakKb() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:")) return line.mid(6).trimmed().split(' ').value(0).toLong();
    return -1;
}
