// Reading a scanned class set back: the files, the reading with its progress, and what was found.
#include <QFileDialog>
#include <QFileInfo>
#include <QProgressDialog>

#include "output/sheet_pages.h"
#include "scan/scan_reader.h"
#include "worksheet/form_oxtavel.h"
#include "worksheet/scan_dialog.h"

namespace {

const QString kScanFilter = QStringLiteral(
    "スキャン (*.pdf *.png *.jpg *.jpeg *.tif *.tiff);;PDFファイル (*.pdf);;"
    "画像 (*.png *.jpg *.jpeg *.tif *.tiff);;すべてのファイル (*)");

}  // namespace

void TFormOxtavel::MenuReadScanClick(QObject*) {
    commitTyping();
    const QString title = QStringLiteral("スキャンを読み込む");
    const QStringList files =
        m_chooseScanFiles ? m_chooseScanFiles(title, startFolder(), kScanFilter)
                          : QFileDialog::getOpenFileNames(this, title, startFolder(), kScanFilter);
    if (files.isEmpty()) return;
    m_lastFolder = QFileInfo(files.constFirst()).absolutePath();

    // Page by page, the window answering between pages; 中止 stops after the page being read.
    QProgressDialog progress(QStringLiteral("スキャンを読み込んでいます…"), QStringLiteral("中止"),
                             0, 0, this);
    progress.setWindowTitle(title);
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(0);
    progress.setValue(0);
    auto result = std::make_shared<TScanResult>(
        ReadScan(files, ClassSetPageLayout, [&progress](int done, int total) {
            progress.setMaximum(total);
            progress.setValue(done);
            return !progress.wasCanceled();
        }));
    progress.close();
    if (result->cancelled) return;
    m_lastScan = result;
    auto* dialog = new TScanResultDialog(m_lastScan, this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowModality(Qt::WindowModal);
    dialog->open();
}
