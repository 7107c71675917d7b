// The menu bar above the sheet: class sets, the sheet as a PDF file, printing, settings files,
// quitting, and the guide.
#include <QAction>
#include <QApplication>
#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <QPrinter>
#include <QProgressDialog>
#include <QPushButton>
#include <QStandardPaths>

#include "model/set_code.h"
#include "worksheet/class_set_dialog.h"
#include "worksheet/form_oxtavel.h"
#include "worksheet/help_dialogs.h"
#include "worksheet/print_server_wait.h"
#include "worksheet/settings_io.h"

namespace {

const QString kPdfFilter = QStringLiteral("PDFファイル (*.pdf)");
// A set shows its progress once it has taken this long (milliseconds).
constexpr int kProgressAfterMs = 500;

// Gives the path in full and with the platform's separators, even when it came in relative. Both
// values go into one arg call, which fills the two places in a single pass, so a path that itself
// contains %2 is shown as it stands.
QString cannotWrite(const QString& path, const QString& reason) {
    return QStringLiteral("%1 に書き込めませんでした。\n%2")
        .arg(QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath()), reason);
}

}  // namespace

void TFormOxtavel::buildMenuBar() {
    // Alt+F opens the menu: F is no mnemonic of the sheet or its panel. Inside the open menu
    // the items' own letters apply, so they may repeat the sheet's.
    MenuBar = new QMenuBar(this);
    QMenu* file = MenuBar->addMenu(QStringLiteral("ファイル(&F)"));
    ActionClassSet = file->addAction(QStringLiteral("まとめて印刷(&M)..."));
    ActionClassSet->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_P));
    ActionReadScan = file->addAction(QStringLiteral("スキャンを読み込む(&R)..."));
    ActionOpenGrading = file->addAction(QStringLiteral("採点を開く(&G)..."));
    ActionSavePdf = file->addAction(QStringLiteral("PDFに保存(&D)..."));
    ActionSavePdf->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    file->addSeparator();
    ActionPrint = file->addAction(QStringLiteral("印刷(&P)"));
    ActionPrint->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_P));
    ActionPrinterSetup = file->addAction(QStringLiteral("プリンタの設定(&U)..."));
    file->addSeparator();
    ActionOpenSettings = file->addAction(QStringLiteral("設定を開く(&O)..."));
    ActionOpenSettings->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
    ActionSaveSettings = file->addAction(QStringLiteral("設定を保存(&A)..."));
    file->addSeparator();
    ActionQuit = file->addAction(QStringLiteral("終了(&X)"));
    ActionQuit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    // The loop reaches what the menu holds at this point, separators included, so an item added
    // further down would not get its context here.
    for (QAction* action : file->actions()) action->setShortcutContext(Qt::WindowShortcut);

    // H belongs to the bar's length range on the panel, so ヘルプ takes E.
    QMenu* help = MenuBar->addMenu(QStringLiteral("ヘルプ(&E)"));
    ActionGuide = help->addAction(QStringLiteral("使い方(&G)..."));
    ActionGuide->setShortcut(QKeySequence(Qt::Key_F1));
    ActionGuide->setShortcutContext(Qt::WindowShortcut);
    ActionAbout = help->addAction(QStringLiteral("Oxtavel について(&A)..."));
    connect(ActionGuide, &QAction::triggered, this, [this] { ShowGuide(this); });
    connect(ActionAbout, &QAction::triggered, this, [this] { ShowAbout(this); });

    // The handlers take a sender, while triggered carries a checked flag, so a lambda passes the
    // action itself instead. With this as the context object, the connections end when the form
    // does.
    connect(ActionClassSet, &QAction::triggered, this,
            [this] { MenuClassSetClick(ActionClassSet); });
    connect(ActionReadScan, &QAction::triggered, this,
            [this] { MenuReadScanClick(ActionReadScan); });
    connect(ActionOpenGrading, &QAction::triggered, this,
            [this] { MenuOpenGradingClick(ActionOpenGrading); });
    connect(ActionSavePdf, &QAction::triggered, this, [this] { MenuSavePdfClick(ActionSavePdf); });
    // The same as the buttons of the command row.
    connect(ActionPrint, &QAction::triggered, this, [this] { ButtonPrintOutClick(ActionPrint); });
    connect(ActionPrinterSetup, &QAction::triggered, this,
            [this] { ButtonPrinterSetupClick(ActionPrinterSetup); });
    connect(ActionOpenSettings, &QAction::triggered, this,
            [this] { MenuOpenSettingsClick(ActionOpenSettings); });
    connect(ActionSaveSettings, &QAction::triggered, this,
            [this] { MenuSaveSettingsClick(ActionSaveSettings); });
    // Quitting closes this window, so it takes the same path as the window's own close button.
    connect(ActionQuit, &QAction::triggered, this, &QWidget::close);
}

QString TFormOxtavel::ChooseSaveFile(const QString& title, const QString& suggested,
                                     const QString& filter) {
    // A chooser set through SetSaveFileChooser replaces the file dialog completely.
    const QString chosen = m_chooseSaveFile
                               ? m_chooseSaveFile(title, suggested, filter)
                               : QFileDialog::getSaveFileName(this, title, suggested, filter);
    // The folder is remembered as soon as a file is picked, before anything is written, so it
    // stays even if the write then fails. Cancelling leaves the earlier folder in place.
    if (!chosen.isEmpty()) m_lastFolder = QFileInfo(chosen).absolutePath();
    return chosen;
}

QString TFormOxtavel::startFolder() const {
    // The last folder used; else the teacher's documents; else home.
    QString folder = m_lastFolder;
    // A remembered folder may have been removed since it was used. Only the local copy is
    // replaced, so m_lastFolder counts again once that folder is back.
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // The documents location can be empty or name a folder that does not exist, so it gets the
    // same test before home is taken.
    if (folder.isEmpty() || !QFileInfo(folder).isDir()) folder = QDir::homePath();
    return folder;
}

// The name is the stem, an underscore and the day as year-month-day, so names with the same stem
// sort by date. Two calls on one day with the same stem and folder give the same path.
QString TFormOxtavel::SuggestedPdfPath(const QString& stem) const {
    return QDir(startFolder())
        .filePath(
            QStringLiteral("%1_%2.pdf").arg(stem, QDate::currentDate().toString(Qt::ISODate)));
}

void TFormOxtavel::MenuSavePdfClick(QObject*) {
    commitTyping();
    const QString path =
        ChooseSaveFile(QStringLiteral("PDFに保存"),
                       SuggestedPdfPath(QStringLiteral("ものさしプリント")), kPdfFilter);
    if (path.isEmpty()) return;
    const TFileResult result = WriteSheetPdf(*this, path);
    if (!result.written()) reportError(cannotWrite(path, result.reason));
}

void TFormOxtavel::MenuOpenSettingsClick(QObject*) {
    commitTyping();
    const QString title = QStringLiteral("設定を開く");
    const QString path =
        m_chooseOpenFile
            ? m_chooseOpenFile(title, startFolder(), SettingsFileFilter())
            : QFileDialog::getOpenFileName(this, title, startFolder(), SettingsFileFilter());
    if (path.isEmpty()) return;
    // Opening has no counterpart to ChooseSaveFile, so the folder is remembered here, even when
    // the file is then rejected.
    m_lastFolder = QFileInfo(path).absolutePath();
    // A file with a slip changes nothing; the message names the file, the line and the key.
    if (const QString error = ApplySettingsFile(*this, path); !error.isEmpty()) reportError(error);
}

void TFormOxtavel::MenuSaveSettingsClick(QObject*) {
    commitTyping();
    const QString suggested =
        QDir(startFolder()).filePath(QStringLiteral("ものさしの設定.%1").arg(kSettingsSuffix));
    QString path = ChooseSaveFile(QStringLiteral("設定を保存"), suggested, SettingsFileFilter());
    if (path.isEmpty()) return;
    // Only a name with no suffix gets the settings one; a name such as sheet.txt is kept. path
    // itself is changed, so an error message names the file that was really tried.
    if (QFileInfo(path).suffix().isEmpty()) path += u'.' + kSettingsSuffix.toString();
    const TFileResult result = SaveSettingsFile(*this, path);
    if (!result.written()) reportError(cannotWrite(path, result.reason));
}

// Turns the dialog's choice into one request, then sends it either to a PDF file or to the
// printer. Both ways share the request and the progress callback, and both close the progress
// dialog before any message appears.
void TFormOxtavel::MenuClassSetClick(QObject*) {
    commitTyping();
    // The printer chosen in printer set-up, or 通常使うプリンタ: nothing asks the print server.
    TClassSetDialog dialog(!m_printer ? QString()
                           : m_printer->outputFormat() == QPrinter::NativeFormat
                               ? m_printer->printerName()
                               : QDir::toNativeSeparators(m_printer->outputFileName()),
                           SuggestedPdfPath(QStringLiteral("ものさしプリント_まとめて")), this);
    // Picking a file inside the dialog goes through ChooseSaveFile too, so it follows the same
    // replaceable chooser and updates the last folder, even if the dialog is then cancelled.
    dialog.SetFileChooser([this](const QString& current) {
        return ChooseSaveFile(QStringLiteral("まとめて印刷 - PDFファイル"), current, kPdfFilter);
    });
    if (dialog.exec() != QDialog::Accepted) return;
    const TClassSetChoice choice = dialog.Choice();

    TClassSetRequest request;
    request.sheets = choice.sheets;
    request.answers = choice.answers;
    // A blank code is replaced here, once, so the progress text and the request carry the same
    // code.
    request.code = choice.code.isEmpty() ? NewSetCodeNow() : choice.code;
    request.scanMarks = choice.scanMarks;
    request.pupils = choice.pupils;

    // The dialog appears once the set has taken half a second; while it shows, the window
    // takes no input, so nothing changes the problems halfway through the set.
    QProgressDialog progress(this);
    progress.setWindowTitle(QStringLiteral("まとめて印刷"));
    progress.setLabelText(QStringLiteral("セット %1 を作っています...").arg(request.code));
    progress.setCancelButtonText(QStringLiteral("中止"));
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(kProgressAfterMs);
    // Otherwise the dialog would reset and hide itself when the value reaches the maximum, though
    // the output call may still be working. The close() calls below end it instead.
    progress.setAutoClose(false);
    progress.setAutoReset(false);
    // A range of 0 to 0 would show a busy bar, so 0 to 1 stands until the first callback brings
    // the real total.
    progress.setRange(0, 1);
    progress.setValue(0);
    // The maximum is set first so that the value fits: with 12 in all, the first call raises the
    // maximum from 1 to 12 and then shows 1. For a modal dialog setValue also processes events,
    // which is how a press on 中止 gets noticed; the result is then false. The callback holds
    // progress by reference and must not outlive this method.
    const TSetProgress onPage = [&progress](int done, int total) {
        progress.setMaximum(total);
        progress.setValue(done);
        return !progress.wasCanceled();
    };

    if (choice.toPdf) {
        // The path need not have come from ChooseSaveFile, since the dialog also starts with a
        // suggested one, so its folder is remembered here.
        m_lastFolder = QFileInfo(choice.pdfPath).absolutePath();
        const TFileResult result = WriteClassSetPdf(*this, choice.pdfPath, request, onPage);
        progress.close();
        // Only an outright failure is reported; a set that ended unwritten for another reason
        // closes without a message.
        if (result.status == TPdfResult::Status::Failed)
            reportError(cannotWrite(choice.pdfPath, result.reason));
        return;
    }
    // This must come before m_printer is used below, since the printer is null until first needed.
    // Giving up the wait is the teacher's own choice, so it ends quietly.
    if (const QString error = preparePrinter(); !error.isEmpty()) {
        progress.close();
        if (error != kPrintCancelled) reportError(error);
        return;
    }
    // Printer set-up may have chosen to print to a file: its failures name the file.
    const QString toFile =
        m_printer->outputFormat() == QPrinter::PdfFormat ? m_printer->outputFileName() : QString();
    QString notice;
    const TFileResult result =
        PrintClassSet(*this, *m_printer, request, printServerWaiter(), onPage, &notice);
    progress.close();
    // With a PDF as the printer's target the message names that file; for a real printer the
    // reason stands alone.
    if (result.status == TPdfResult::Status::Failed && result.reason != kPrintCancelled)
        reportError(toFile.isEmpty() ? result.reason : cannotWrite(toFile, result.reason));
    // The notice is filled in during printing and shown only after a set that was fully written.
    if (result.written() && !notice.isEmpty()) reportNotice(notice);
}
