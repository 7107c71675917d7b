#pragma once

// Reading PDF files the program wrote, with poppler's tools: pages, their text and their images.

#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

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

// The text of every page, in order (pdftotext ends each page with a form feed), each in the
// order it was drawn (-raw): a line's words stay together whatever lies beside them.
inline QStringList pagesText(const QString& pdf) {
    QStringList pages =
        run(QStringLiteral("pdftotext"), {QStringLiteral("-raw"), pdf, QStringLiteral("-")})
            .split(QChar(u'\f'));
    if (!pages.isEmpty() && pages.last().trimmed().isEmpty()) pages.removeLast();
    return pages;
}

// One page (1, 2, …) as pdftoppm draws it at dpi, in RGB32; a null image when it cannot.
inline QImage pageImage(const QString& pdf, int page, int dpi) {
    QTemporaryDir dir;
    if (!dir.isValid()) return {};
    const QString prefix = dir.filePath(QStringLiteral("page"));
    run(QStringLiteral("pdftoppm"),
        {QStringLiteral("-q"), QStringLiteral("-png"), QStringLiteral("-singlefile"),
         QStringLiteral("-f"), QString::number(page), QStringLiteral("-l"), QString::number(page),
         QStringLiteral("-r"), QString::number(dpi), pdf, prefix});
    return QImage(prefix + QStringLiteral(".png")).convertToFormat(QImage::Format_RGB32);
}

}  // namespace pdf_tools
