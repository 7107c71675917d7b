#pragma once

// Reading PDF files the program wrote, with poppler's tools: pages and their text.

#include <QProcess>
#include <QRegularExpression>
#include <QSizeF>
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

// The first page's size in points as a viewer shows it (its rotation applied); empty when the
// file is no PDF.
inline QSizeF pdfPageSize(const QString& pdf) {
    const QString info = run(QStringLiteral("pdfinfo"), {pdf});
    const QRegularExpressionMatch size =
        QRegularExpression(QStringLiteral("Page size:\\s+([\\d.]+) x ([\\d.]+) pts")).match(info);
    if (!size.hasMatch()) return {};
    const QRegularExpressionMatch rot =
        QRegularExpression(QStringLiteral("Page rot:\\s+(\\d+)")).match(info);
    const bool turned = rot.hasMatch() && rot.captured(1).toInt() % 180 != 0;
    const QSizeF page(size.captured(1).toDouble(), size.captured(2).toDouble());
    return turned ? page.transposed() : page;
}

// The text of one page (1, 2, …).
inline QString pageText(const QString& pdf, int page) {
    return run(QStringLiteral("pdftotext"),
               {QStringLiteral("-f"), QString::number(page), QStringLiteral("-l"),
                QString::number(page), pdf, QStringLiteral("-")});
}

}  // namespace pdf_tools
