// Reading a scanned class set back: the files, the reading with its progress, and what was found;
// and grading it in the grading window.
#include <QFileDialog>
#include <QFileInfo>
#include <QProgressDialog>

#include "grading/grading_file.h"
#include "output/sheet_pages.h"
#include "scan/scan_reader.h"
#include "worksheet/form_oxtavel.h"
#include "worksheet/grading_window.h"
#include "worksheet/scan_dialog.h"

namespace {

const QString kScanFilter = QStringLiteral(
    "スキャン (*.pdf *.png *.jpg *.jpeg *.tif *.tiff);;PDFファイル (*.pdf);;"
    "画像 (*.png *.jpg *.jpeg *.tif *.tiff);;すべてのファイル (*)");
const QString kGradingFilter = QStringLiteral(
    "採点ファイルかスキャン (*.grading.json *.pdf *.png *.jpg *.jpeg *.tif *.tiff);;"
    "採点ファイル (*.grading.json);;すべてのファイル (*)");

}  // namespace

// The reading is held in a shared pointer because the result dialog opens without blocking: this
// method returns while the dialog and its grading request still need the result.
void TFormOxtavel::MenuReadScanClick(QObject*) {
    commitTyping();
    const QString title = QStringLiteral("スキャンを読み込む");
    // A chooser set in m_chooseScanFiles takes the place of Qt's file dialog and gets the same
    // title, folder and filter.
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
    // Without this, Qt would hold the progress dialog back for its default of four seconds.
    progress.setMinimumDuration(0);
    progress.setValue(0);
    auto result = std::make_shared<TScanResult>(
        ReadScan(files, ClassSetPageLayout, [&progress](int done, int total) {
            progress.setMaximum(total);
            // For a modal progress dialog setValue also processes pending events, so a click on 中止
            // is noticed here, before wasCanceled is asked.
            progress.setValue(done);
            return !progress.wasCanceled();
        }));
    progress.close();
    // A cancelled reading leaves m_lastScan and m_lastScanFiles at the previous set; only
    // m_lastFolder has already moved on.
    if (result->cancelled) return;
    m_lastScan = result;
    m_lastScanFiles = files;
    auto* dialog = new TScanResultDialog(m_lastScan, this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowModality(Qt::WindowModal);
    // Result and files are captured by value, so grading uses the set this dialog shows even if
    // m_lastScan is replaced later.
    connect(dialog, &TScanResultDialog::GradeRequested, this, [this, result, files] {
        if (raiseGradingWindow(GradingFilePath(files))) return;
        showGradingWindow(OpenGradingWindow(result, files, gradingOpening(), this));
    });
    dialog->open();
}

void TFormOxtavel::MenuOpenGradingClick(QObject*) {
    commitTyping();
    const QString title = QStringLiteral("採点を開く");
    const QStringList files =
        m_chooseScanFiles
            ? m_chooseScanFiles(title, startFolder(), kGradingFilter)
            : QFileDialog::getOpenFileNames(this, title, startFolder(), kGradingFilter);
    if (files.isEmpty()) return;
    m_lastFolder = QFileInfo(files.constFirst()).absolutePath();
    // Only a single chosen grading file is opened as such. Two chosen files, even if one is a
    // grading file, go to OpenScanForGrading together.
    const bool gradingFile = files.size() == 1 && IsGradingFilePath(files.constFirst());
    if (raiseGradingWindow(gradingFile ? files.constFirst() : GradingFilePath(files))) return;
    showGradingWindow(gradingFile ? OpenGradingFile(files.constFirst(), gradingOpening(), this)
                                  : OpenScanForGrading(files, gradingOpening(), this));
}

bool TFormOxtavel::raiseGradingWindow(const QString& gradingPath) {
    // One window per grading file: two would write over each other's marks.
    const QString wanted = QFileInfo(gradingPath).absoluteFilePath();
    // The search covers the form's child windows, so a grading window must have the form as its
    // parent to be found. Hidden ones are passed over, since a closed window can remain a child
    // until Qt deletes it.
    for (TGradingWindow* window : findChildren<TGradingWindow*>()) {
        if (!window->isVisible() || QFileInfo(window->GradingPath()).absoluteFilePath() != wanted)
            continue;
        window->raise();
        window->activateWindow();
        return true;
    }
    return false;
}

// The callbacks hold a plain pointer to the form, so they may be called only while it exists.
TGradingOpening TFormOxtavel::gradingOpening() {
    TGradingOpening opening;
    opening.prompts.chooseSaveFile = [this](const QString& title, const QString& suggested,
                                            const QString& filter) {
        return ChooseSaveFile(title, suggested, filter);
    };
    opening.prompts.reportError = [this](const QString& message) { reportError(message); };
    opening.prompts.reportNotice = [this](const QString& message) { reportNotice(message); };
    return opening;
}

void TFormOxtavel::showGradingWindow(std::unique_ptr<TGradingWindow> window) {
    if (!window) return;
    // Ownership passes from the unique_ptr to Qt here: WA_DeleteOnClose deletes the window when it
    // closes, and a pointer still owning it would delete it a second time.
    TGradingWindow* shown = window.release();
    shown->setAttribute(Qt::WA_DeleteOnClose);
    shown->show();
    shown->activateWindow();
}
