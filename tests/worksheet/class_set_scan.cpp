#include "class_set_scan.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QImage>

#include "model/class_set.h"
#include "output/sheet_pages.h"
#include "scan/scan_page.h"
#include "scan/scan_reader.h"
#include "test_sheets.h"
#include "worksheet/form_oxtavel.h"

namespace class_set_scan {

namespace {

const char* const kDigits[] = {"3", "12", "7", "45", "10", "8"};

}  // namespace

QStringList writeScan(const QString& folder, const QString& code,
                      const std::vector<const char*>& patterns) {
    const QDir dir(folder);
    const QString pdf = dir.filePath(QStringLiteral("set.pdf"));
    TFormOxtavel form;
    TClassSetRequest request;
    request.sheets = int(patterns.size());
    request.answers = TAnswerPlacement::None;
    request.code = code;
    request.scanMarks = true;
    const TFileResult written = WriteClassSetPdf(form, pdf, request);
    EXPECT_TRUE(written.written()) << written.reason.toStdString();
    if (!written.written()) return {};

    QStringList files;
    for (int i = 0; i < int(patterns.size()); ++i) {
        QString failure;
        QImage image = ReadScanPageImage(pdf, i + 1, &failure);
        EXPECT_FALSE(image.isNull()) << failure.toStdString();
        if (image.isNull()) return {};
        image = image.convertToFormat(QImage::Format_RGB32);
        // Where the reader finds the paper on this image: there the digits go.
        const TScanPage page = ReadScanPage(image, ClassSetPageLayout);
        EXPECT_EQ(page.kind, TScanPageKind::Pupil)
            << "page " << i + 1 << ": " << page.reason.toStdString();
        if (page.kind != TScanPageKind::Pupil) return {};
        const std::optional<TSetPageLayout> layout = ClassSetPageLayout(*page.mark);
        for (int answer = 0; answer < kMarkProblems; ++answer) {
            if (patterns[std::size_t(i)][answer] != 'w') continue;
            for (int area = 0; area < int(layout->answers[std::size_t(answer)].areas.size());
                 ++area)
                test_sheets::writeDigits(image, page.paperToImage, *layout, answer, area,
                                         QString::fromLatin1(kDigits[(answer + area) % 6]));
        }
        const QString file = dir.filePath(QStringLiteral("scan-%1.png").arg(i + 1));
        EXPECT_TRUE(image.convertToFormat(QImage::Format_Grayscale8).save(file))
            << file.toStdString();
        files << QDir(folder).absoluteFilePath(file);
    }
    return files;
}

}  // namespace class_set_scan
