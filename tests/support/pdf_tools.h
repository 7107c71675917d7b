#pragma once

// Reading PDF files the program wrote, with poppler's tools: pages and their text.

#include <QProcess>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

namespace pdf_tools {

// The standard output of program, or an empty text when it did not finish in time.
inline QString run(const QString& program, const QStringList& args) {
    QProcess process;
    process.start(program, args);
    if (!process.waitForFinished(60000)) return QString();
    return QString::fromUtf8(process.readAllStandardOutput());
}

// The number of pages, or -1 when the file is no PDF.
inline int pdfPages(const QString& pdf) {
    const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)"))
                                          .match(run(QStringLiteral("pdfinfo"), {pdf}));
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

// The text of one page (1, 2, …).
inline QString pageText(const QString& pdf, int page) {
    return run(QStringLiteral("pdftotext"),
               {QStringLiteral("-f"), QString::number(page), QStringLiteral("-l"),
                QString::number(page), pdf, QStringLiteral("-")});
}

}  // namespace pdf_tools
