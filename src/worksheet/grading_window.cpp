/*
 * Opens, resumes and saves the marking of scanned worksheets, and runs the window where it is
 * done. The opening functions turn scan files or a grading file into one TGrading plus the
 * TScanResult its sheets point into, and hand both to the window. Keys and buttons change
 * m_grading through setMark or ConfirmSuggestions; the handlers then call SaveGrading, which
 * writes the whole grading, and updateCounter. The grid pulls what it draws through Cell. An entry
 * indexes m_grading.sheets, while a position is a place in the grid; orderCells builds the maps
 * between them and must run before the grid is laid out.
 */
#include "worksheet/grading_window.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QProgressDialog>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabBar>
#include <QVBoxLayout>
#include <algorithm>

#include "grading/class_report.h"
#include "grading/grading_csv.h"
#include "grading/grading_file.h"
#include "grading/return_pdf.h"
#include "grading/scan_cache.h"
#include "grading/scan_readings.h"
#include "model/user_text.h"
#include "output/sheet_pages.h"
#include "scan/cut_out.h"
#include "scan/scan_reader.h"
#include "worksheet/answer_page_view.h"
#include "worksheet/assign_page_dialog.h"
#include "worksheet/grading_grid.h"

namespace {

// The window's first size, logical pixels: four of the narrowest cells side by side, and two
// rows of cells with writing of the largest scale one above the other.
constexpr int kMinWindowWidth = 900;
constexpr int kMinWindowHeight = 620;

const QColor kStatusRed(0xC0, 0x00, 0x00);

const QString kPdfFilter = QStringLiteral("PDFファイル (*.pdf)");
const QString kScanFilter =
    QStringLiteral("スキャン (*.pdf *.png *.jpg *.jpeg *.tif *.tiff);;すべてのファイル (*)");
const QString kGradingFilter = QStringLiteral("採点ファイル (*.grading.json)");
const QString kClassListFilter = QStringLiteral("名簿 (*.csv *.txt);;すべてのファイル (*)");

// A file's name as a message shows it: outside text, escaped.
QString shownPath(const QString& path) {
    return ShownText(QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath()), 4096);
}

QString cannotWrite(const QString& path, const QString& reason) {
    return QStringLiteral("%1 に書き込めませんでした。\n%2").arg(shownPath(path), reason);
}

// The reading at the bar's end in the unit's form, as a pupil who reads it would write it with
// its unit; empty for a bar that starts at 0.
QString endReadingWithUnit(const TMarkProblem& problem, int unit) {
    if (EndReadingTexts(problem, unit).isEmpty()) return {};
    // The value passed on is the bar's end, not its length: with start 3 and length 5 it is 8,
    // while Cell passes the length, 5, for the right answer.
    return AnswerWithUnit(problem.start + problem.length, unit);
}

// The prompts with the usual dialogs where a test gave none.
struct Prompter {
    // Held by reference, so a Prompter must not outlive the prompts it was made from. Here it is a
    // local or a temporary used within one call.
    const TGradingPrompts& prompts;
    QWidget* parent;
    void error(const QString& message) const {
        if (prompts.reportError)
            prompts.reportError(message);
        else
            QMessageBox::warning(parent, QStringLiteral("採点"), message);
    }
    void notice(const QString& message) const {
        if (prompts.reportNotice)
            prompts.reportNotice(message);
        else
            QMessageBox::information(parent, QStringLiteral("採点"), message);
    }
    bool confirm(const QString& question, const QString& yes) const {
        if (prompts.confirm) return prompts.confirm(question, yes);
        // Created with no standard buttons, because the accepting button carries a text that
        // depends on the question, such as starting a new grading.
        QMessageBox box(QMessageBox::Question, QStringLiteral("採点"), question,
                        QMessageBox::NoButton, parent);
        QPushButton* go = box.addButton(yes, QMessageBox::AcceptRole);
        box.addButton(QStringLiteral("キャンセル"), QMessageBox::RejectRole);
        box.setDefaultButton(go);
        box.exec();
        // The clicked button is compared instead of the result of exec, which for buttons added by
        // hand is not one of the standard button values. Closing the box or pressing Escape
        // therefore counts as a refusal.
        return box.clickedButton() == go;
    }
};

// Reads a scan page by page, the window answering between pages; none when stopped.
std::shared_ptr<TScanResult> readWithProgress(const QStringList& files,
                                              const TLayoutProvider& layoutFor, QWidget* parent) {
    // The range 0 to 0 makes a busy bar, since the number of pages is not known yet; the first
    // call of the callback below sets the real maximum.
    QProgressDialog progress(QStringLiteral("スキャンを読み込んでいます…"), QStringLiteral("中止"),
                             0, 0, parent);
    progress.setWindowTitle(QStringLiteral("採点"));
    // Window modality needs a parent to block. Without one the whole application is blocked, so
    // that the dialog is modal in both cases, which setValue below depends on.
    progress.setWindowModality(parent ? Qt::WindowModal : Qt::ApplicationModal);
    progress.setMinimumDuration(0);
    progress.setValue(0);
    auto result =
        std::make_shared<TScanResult>(ReadScan(files, layoutFor, [&progress](int done, int total) {
            progress.setMaximum(total);
            // For a modal dialog setValue also handles pending events. That is what lets a click
            // on the stop button arrive while the scan is being read, so wasCanceled must be asked
            // after it.
            progress.setValue(done);
            return !progress.wasCanceled();
        }));
    progress.close();
    // A null result means that the teacher stopped the reading. Callers give up without a message,
    // since nothing went wrong.
    if (result->cancelled) return nullptr;
    return result;
}

// An opening that names no layout provider gets ClassSetPageLayout, so the code that opens a
// window need not test for an empty one.
TLayoutProvider layoutOf(const TGradingOpening& opening) {
    return opening.layoutFor ? opening.layoutFor : TLayoutProvider(ClassSetPageLayout);
}

// The same fallback for reading a page as a given sheet. It is used both for restoring pages
// placed by hand and, later, by the window's AssignPage.
TReadPageAs readPageAsOf(const TGradingOpening& opening) {
    return opening.readPageAs ? opening.readPageAs : TReadPageAs(ReadScanPageAs);
}

// The paths keep the order of the grading's fingerprints. The first file matters: the window
// title, the starting folder and the suggested file names come from it.
QStringList filesOf(const TGrading& grading) {
    QStringList files;
    for (const TScanFileFingerprint& file : grading.scanFiles) files << file.path;
    return files;
}

// The files of wanted (each as ScanFileIdentity gives it) not among have.
QStringList filesNotIn(const QStringList& wanted, const QStringList& have) {
    // Both lists pass through UniqueScanFiles, so that paths are compared in the same form and a
    // file named twice in wanted is returned once.
    const QStringList known = UniqueScanFiles(have);
    QStringList rest;
    for (const QString& file : UniqueScanFiles(wanted))
        if (!known.contains(file)) rest << file;
    return rest;
}

// more's pages after scan's, each duplicateOf still naming its page.
void appendPages(TScanResult& scan, TScanResult&& more) {
    const int before = int(scan.pages.size());
    for (TScanPage& page : more.pages) {
        // The index counted from the start of more and must now count from the start of scan:
        // after 30 pages, a duplicateOf of 2 becomes 32. A negative value marks a page that
        // duplicates nothing and stays as it is. The pages already in scan keep their indices,
        // which the sheets' scanIndex relies on.
        if (page.duplicateOf >= 0) page.duplicateOf += before;
        scan.pages.push_back(std::move(page));
    }
}

// What reading found, kept for a quick reopening; a failure costs only speed, and is not said.
void keepScan(const QString& gradingPath, const TScanResult& scan, const TGrading& grading) {
    // The grading's file fingerprints go in with the pages; pagesOf later hands the same kind of
    // fingerprints to ReadScanCache to decide whether the kept pages may stand in for reading the
    // files again.
    WriteScanCache(ScanCachePath(gradingPath), scan, grading.scanFiles);
}

// What adding a scan's pages gave, for the teacher: the sheets added and the duplicates left out.
QString additionText(const TScanResult& scan, const TGradingAddition& addition) {
    // Up to three parts are joined by line breaks: sheets added, duplicates, and pages left out.
    // The text stays empty when there is nothing to tell, and callers test for that.
    QString text;
    if (!addition.added.empty())
        text = QStringLiteral("%1 枚のシートを採点に加えました。").arg(addition.added.size());
    if (!addition.duplicates.empty()) {
        QStringList pages;
        for (const int i : addition.duplicates) {
            // The addition holds indices into the pages of the scan it was made from, so the same
            // scan must be passed here. A duplicate is named by its set and sheet, so its mark
            // must be present.
            const TScanPage& page = scan.pages[std::size_t(i)];
            pages << QStringLiteral("セット %1 のシート %2（%3 の %4 ページ目）")
                         .arg(ShownText(page.mark->code))
                         .arg(page.mark->sheet)
                         .arg(shownPath(page.file))
                         .arg(page.pageInFile);
        }
        if (!text.isEmpty()) text += u'\n';
        text +=
            QStringLiteral("次のページは、もう採点にあるシートと重なるので加えませんでした:\n") +
            pages.join(u'\n');
    }
    if (!addition.leftOut.empty()) {
        QStringList pages;
        for (const auto& [i, why] : addition.leftOut) {
            // A page left out is named by file and page number alone: its mark is not touched
            // here, as it need not have one.
            const TScanPage& page = scan.pages[std::size_t(i)];
            pages << QStringLiteral("%1 の %2 ページ目: %3")
                         .arg(shownPath(page.file))
                         .arg(page.pageInFile)
                         .arg(why);
        }
        if (!text.isEmpty()) text += u'\n';
        text += QStringLiteral("次のページは採点に入れられませんでした:\n") + pages.join(u'\n');
    }
    return text;
}

std::unique_ptr<TGradingWindow> makeWindow(std::shared_ptr<TScanResult> scan, TGrading grading,
                                           const QString& gradingPath,
                                           const TGradingOpening& opening, QWidget* parent) {
    // Pages placed by hand in an earlier session are restored while the scan can still be changed;
    // the window takes it as const.
    RestoreHandAssignedPages(*scan, grading, readPageAsOf(opening), layoutOf(opening));
    auto window = std::make_unique<TGradingWindow>(std::move(scan), std::move(grading), gradingPath,
                                                   layoutOf(opening), parent);
    // The prompts must be set before ReadAnswers, which can report a notice itself and, through
    // SaveGrading, an error. Set later, those messages would open real dialogs even where the
    // caller gave its own prompts.
    window->SetPrompts(opening.prompts);
    window->SetReadPageAs(readPageAsOf(opening));
    // Remembered apart from the reading done just below, so that AddScanFiles knows to read the
    // answers on pages that come later.
    window->SetReadsAnswers(opening.readAnswers);
    if (opening.readAnswers) window->ReadAnswers();
    return window;
}

// A new grading of the scan, written at once so that the scan's fingerprints are kept.
std::unique_ptr<TGradingWindow> startAnew(std::shared_ptr<TScanResult> scan,
                                          const QStringList& files, const QString& gradingPath,
                                          const TGradingOpening& opening, QWidget* parent) {
    const Prompter ask{opening.prompts, parent};
    // Adding the scan to an empty grading makes a first grading by the same path as a later
    // addition, with the same treatment of duplicates and pages left out.
    TGradingAddition made = AddScanToGrading(TGrading(), *scan, files);
    TGrading grading = std::move(made.grading);
    if (!made.leftOut.empty()) {
        // With these two lists emptied, additionText tells just the pages left out. The number of
        // sheets is no news in a grading that has only begun. The grading itself was moved out
        // above and is not affected.
        made.added.clear();
        made.duplicates.clear();
        ask.notice(additionText(*scan, made));
    }
    // Refused before anything is written, so a grading file that already stands at gradingPath is
    // still there afterwards.
    if (grading.sheets.empty()) {
        ask.error(
            QStringLiteral("このスキャンには、採点できる子どものプリントがありません。"
                           "「採点用の印を付ける」を入れて印刷したプリントのスキャンを"
                           "選んでください。"));
        return nullptr;
    }
    // Must come before makeWindow, which takes both the scan and the grading away by move.
    keepScan(gradingPath, *scan, grading);
    auto window = makeWindow(std::move(scan), std::move(grading), gradingPath, opening, parent);
    // On disk at once, with the scan's fingerprints, so that a scan changed later is noticed.
    window->SaveGrading();
    return window;
}

// The grading begun earlier (its files unchanged) on scan, which holds the pages of its files
// and of files, read or kept: the new files' pages added. When the scan no longer holds a
// graded sheet, offerAnew asks to start anew; otherwise that is refused.
std::unique_ptr<TGradingWindow> goOn(TGrading grading, std::shared_ptr<TScanResult> scan,
                                     const QStringList& files, const QString& gradingPath,
                                     const TGradingOpening& opening, QWidget* parent,
                                     bool offerAnew, bool kept) {
    const Prompter ask{opening.prompts, parent};
    // The grading's own files come first, so that its first file, which gives the window its
    // title, stays in front of those named now.
    const QStringList all = UniqueScanFiles(filesOf(grading) + files);
    // The grading is passed without a move because the old one is still needed below, to see
    // whether files were added and which duplicates were known before.
    TGradingAddition addition = AddScanToGrading(grading, *scan, all);
    if (!addition.error.isEmpty()) {
        // OpenGradingFile passes false, as the teacher asked for that very grading; the ways in
        // through scan files pass true, and there a new grading can be offered.
        if (!offerAnew) {
            ask.error(addition.error +
                      QStringLiteral("採点ファイル %1 のシートが、スキャンから読み取れません。"
                                     "スキャンを開き直して採点し直してください。")
                          .arg(shownPath(gradingPath)));
            return nullptr;
        }
        const QString question =
            QStringLiteral(
                "採点ファイル %1 は、読み込んだスキャンとは別のファイルの組で"
                "始めた採点です。\n\n新しく採点を始めると、これまでの採点（%1）は"
                "消えます。続きを採点するには、キャンセルして、採点を始めたときの"
                "スキャンを開いてください。")
                .arg(shownPath(gradingPath));
        if (!ask.confirm(question, QStringLiteral("新しく採点を始める"))) return nullptr;
        return startAnew(std::move(scan), files, gradingPath, opening, parent);
    }
    // True as soon as a file is new to the grading, even if no sheet came from it. The file then
    // counts as known, and the next opening need not offer its pages again.
    const bool grew = addition.grading.scanFiles != grading.scanFiles;
    // The kept pages are written again only if they were not the source of this scan or no longer
    // cover all its files. Reopening an unchanged grading skips the work.
    if (!kept || grew) keepScan(gradingPath, *scan, addition.grading);
    // Duplicates of pages graded before are said once, when their files are new.
    const QStringList before = filesOf(grading);
    std::erase_if(addition.duplicates, [&](int i) {
        return before.contains(ScanFileIdentity(scan->pages[std::size_t(i)].file));
    });
    // The text and the flag below are made here because scan and addition.grading are moved into
    // the window next.
    const QString told = additionText(*scan, addition);
    const bool changed = !addition.added.empty() || grew;
    auto window =
        makeWindow(std::move(scan), std::move(addition.grading), gradingPath, opening, parent);
    // A resumed grading that gained nothing is not written by this line, so just looking at it
    // leaves the file alone unless reading the answers finds something new.
    if (changed) window->SaveGrading();
    if (!told.isEmpty()) {
        if (opening.prompts.reportNotice)
            opening.prompts.reportNotice(told);
        else
            QMessageBox::information(parent, QStringLiteral("採点"), told);
    }
    return window;
}

// The pages of the grading's files, from the scan kept beside it when that matches, else read
// with a progress; none when stopped. *kept says which.
std::shared_ptr<TScanResult> pagesOf(const TGrading& grading, const QString& gradingPath,
                                     const TGradingOpening& opening, QWidget* parent, bool* kept) {
    // A usable copy spares reading the scan page by page. The flag set here travels to goOn, which
    // then does not write the same copy back.
    if (std::optional<TScanResult> cached =
            ReadScanCache(ScanCachePath(gradingPath), grading.scanFiles)) {
        *kept = true;
        return std::make_shared<TScanResult>(std::move(*cached));
    }
    *kept = false;
    return readWithProgress(filesOf(grading), layoutOf(opening), parent);
}

}  // namespace

// ---------------------------------------------------------------------------------------------

TGradingWindow::TGradingWindow(std::shared_ptr<const TScanResult> scan, TGrading grading,
                               const QString& gradingPath, TLayoutProvider layoutFor,
                               QWidget* parent)
    : QMainWindow(parent, Qt::Window),
      m_scan(std::move(scan)),
      m_grading(std::move(grading)),
      m_gradingPath(gradingPath),
      m_layoutFor(std::move(layoutFor)) {
    // A grading that lists no scan files still needs a name and a folder, so its own path steps
    // in.
    const QString first =
        m_grading.scanFiles.empty() ? gradingPath : m_grading.scanFiles.front().path;
    setWindowTitle(QStringLiteral("採点 — %1").arg(QFileInfo(first).fileName()));
    m_lastFolder = QFileInfo(first).absolutePath();
    // One sheet with another code than the first is enough. The flag makes Cell write the set's
    // code before the sheet number, as sheet 3 of two different sets would otherwise look alike.
    for (const TGradedSheet& sheet : m_grading.sheets)
        if (sheet.mark.code != m_grading.sheets.front().mark.code) m_twoSets = true;

    buildMenu();
    auto* central = new QWidget(this);
    auto* layout = new QVBoxLayout(central);

    auto* top = new QHBoxLayout;
    TabQuestions = new QTabBar(central);
    // The controls around the grid refuse the focus, so that a click on a tab or box does not take
    // the marking keys away from the grid.
    TabQuestions->setFocusPolicy(Qt::NoFocus);
    TabQuestions->setExpanding(false);
    for (int q = 0; q < kMarkProblems; ++q) TabQuestions->addTab(QStringLiteral("問%1").arg(q + 1));
    top->addWidget(TabQuestions);
    CheckSheetOrder = new QCheckBox(QStringLiteral("シートの順に並べる"), central);
    CheckSheetOrder->setFocusPolicy(Qt::NoFocus);
    CheckSheetOrder->setToolTip(
        QStringLiteral("要確認の答えや読み取りに自信のない答えを先にせず、シートの順に並べます"));
    top->addWidget(CheckSheetOrder);
    top->addStretch(1);
    LabelCounter = new QLabel(central);
    QFont counterFont = LabelCounter->font();
    counterFont.setBold(true);
    LabelCounter->setFont(counterFont);
    LabelCounter->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    top->addWidget(LabelCounter);
    layout->addLayout(top);

    ScrollGrid = new QScrollArea(central);
    // The grid sets its own size in LayOut; a resizable widget would be stretched to the viewport
    // instead. LayOut fits the columns to the width, which is why the horizontal scroll bar can be
    // off.
    ScrollGrid->setWidgetResizable(false);
    ScrollGrid->setFocusPolicy(Qt::NoFocus);
    ScrollGrid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_grid = new TGradingGrid(*this);
    ScrollGrid->setWidget(m_grid);
    // Two filters with different jobs in eventFilter: the viewport tells of resizes, which need a
    // new layout, and the grid passes on its key presses.
    ScrollGrid->viewport()->installEventFilter(this);
    m_grid->installEventFilter(this);
    layout->addWidget(ScrollGrid, 1);

    LabelStatus = new QLabel(central);
    LabelStatus->setWordWrap(true);
    QPalette statusPalette = LabelStatus->palette();
    statusPalette.setColor(QPalette::WindowText, kStatusRed);
    LabelStatus->setPalette(statusPalette);
    LabelStatus->hide();
    layout->addWidget(LabelStatus);
    layout->addWidget(buildButtons());
    setCentralWidget(central);
    setFocusProxy(m_grid);
    resize(std::max(kMinWindowWidth, 4 * kGradingMinCellWidth), kMinWindowHeight);

    // Connected after the tabs were added: the first addTab makes that tab current and signals it,
    // and SetCurrentQuestion needs the grid, the labels, the menu and the buttons to exist.
    connect(TabQuestions, &QTabBar::currentChanged, this,
            [this](int index) { SetCurrentQuestion(index); });
    connect(CheckSheetOrder, &QCheckBox::toggled, this, &TGradingWindow::SetSheetOrder);

    // Resumed where grading stopped: the first question with an answer not yet marked.
    int question = 0;
    // No cell order exists yet, but EntryAt then returns the position itself, so firstUnmarked
    // already works. If every answer is marked, the first question is shown.
    for (int q = 0; q < kMarkProblems; ++q)
        if (firstUnmarked(q) >= 0) {
            question = q;
            break;
        }
    // The grid has no layout at this point, so this call also orders the cells and lays them out,
    // whichever question was chosen.
    SetCurrentQuestion(question);
}

TGradingWindow::~TGradingWindow() = default;

void TGradingWindow::buildMenu() {
    QMenu* file = menuBar()->addMenu(QStringLiteral("ファイル(&F)"));
    ActionReturnPdf = file->addAction(QStringLiteral("返却用PDFを書き出す(&R)..."));
    ActionClassReport = file->addAction(QStringLiteral("クラスの結果を書き出す(&C)..."));
    file->addSeparator();
    ActionAddScan = file->addAction(QStringLiteral("採点に追加(&A)..."));
    ActionAddScan->setToolTip(
        QStringLiteral("あとから読んだスキャンのページを、付けた印はそのままで採点に加えます"));
    ActionAssignPages = file->addAction(QStringLiteral("読めないページを割り当てる(&U)..."));
    ActionAssignPages->setToolTip(
        QStringLiteral("コードが読めなかったページを、どのシートか選んで採点に加えます"));
    ActionClassList = file->addAction(QStringLiteral("名簿(&L)..."));
    ActionClassList->setToolTip(
        QStringLiteral("セットを印刷したときの名簿（出席番号と名前の CSV）を選ぶと、"
                       "結果に名前が出ます"));
    file->addSeparator();
    ActionClose = file->addAction(QStringLiteral("閉じる(&X)"));
    // Control is held, so HandleKey leaves this key alone and it reaches the action.
    ActionClose->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_W));
    connect(ActionReturnPdf, &QAction::triggered, this, &TGradingWindow::WriteReturnPdfClick);
    connect(ActionClassReport, &QAction::triggered, this, &TGradingWindow::WriteClassReportClick);
    connect(ActionAddScan, &QAction::triggered, this, &TGradingWindow::AddScanFilesClick);
    connect(ActionAssignPages, &QAction::triggered, this, &TGradingWindow::AssignPagesClick);
    connect(ActionClassList, &QAction::triggered, this, &TGradingWindow::ClassListClick);
    connect(ActionClose, &QAction::triggered, this, &QWidget::close);

    QMenu* marks = menuBar()->addMenu(QStringLiteral("丸付け(&M)"));
    // Enter is the window's key (HandleKey), shown here, not a shortcut that would take it from
    // the page view.
    ActionConfirmSuggestions =
        marks->addAction(QStringLiteral("この問題の提案をすべて確定(&S)\tEnter"));
    ActionConfirmSuggestions->setToolTip(
        QStringLiteral("読み取りの提案を、この問題のまだ印のない答えの印にします"));
    ActionSheetOrder = marks->addAction(QStringLiteral("シートの順に並べる(&O)"));
    ActionSheetOrder->setCheckable(true);
    connect(ActionConfirmSuggestions, &QAction::triggered, this,
            &TGradingWindow::ConfirmQuestionSuggestions);
    // The menu entry and the check box above the grid lead to the same method, which keeps the two
    // in step.
    connect(ActionSheetOrder, &QAction::toggled, this, &TGradingWindow::SetSheetOrder);
}

QWidget* TGradingWindow::buildButtons() {
    auto* row = new QWidget(this);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    // Makes a button, adds it to the row and returns it. The pointers are captured by value, and
    // the row owns the buttons through Qt's parent relation.
    const auto button = [row, layout](const QString& text, const QString& tip) {
        auto* b = new QPushButton(text, row);
        // The keys belong to the grid: a click marks, and the focus stays where it was.
        b->setFocusPolicy(Qt::NoFocus);
        b->setToolTip(tip);
        layout->addWidget(b);
        return b;
    };
    // The keys named in these tips are handled in HandleKey; a change to one has to be made in the
    // other too.
    ButtonCorrect = button(QStringLiteral("○"), QStringLiteral("正解にして次へ（スペース / 1）"));
    ButtonWrong = button(QStringLiteral("×"), QStringLiteral("まちがいにして次へ（2）"));
    ButtonEndReading = button(QStringLiteral("まちがい例"),
                              QStringLiteral("棒の端の目盛りを読んだまちがいにして次へ（3）"));
    ButtonUnmark = button(QStringLiteral("取り消す"), QStringLiteral("印を消す（0 / Delete）"));
    layout->addSpacing(16);
    ButtonRestCorrect = button(QStringLiteral("残りを○にする"),
                               QStringLiteral("この問題の、まだ印のない答えをすべて○にします"));
    ButtonConfirmSuggestions =
        button(QStringLiteral("提案をすべて確定"),
               QStringLiteral("この問題の、読み取りの提案をすべて印にします（Enter）"));
    layout->addStretch(1);
    ButtonReturnPdf = button(QStringLiteral("返却用PDF..."),
                             QStringLiteral("子どもに返すページを、印を付けて PDF にします"));
    ButtonClassReport = button(QStringLiteral("クラスの結果..."),
                               QStringLiteral("クラスの結果を PDF と CSV に書き出します"));
    QFont big = ButtonCorrect->font();
    big.setPixelSize(22);
    ButtonCorrect->setFont(big);
    ButtonWrong->setFont(big);
    connect(ButtonCorrect, &QPushButton::clicked, this, [this] { MarkCurrent(TMark::Correct); });
    connect(ButtonWrong, &QPushButton::clicked, this, [this] { MarkCurrent(TMark::Wrong); });
    connect(ButtonEndReading, &QPushButton::clicked, this,
            [this] { MarkCurrent(TMark::EndReading); });
    connect(ButtonUnmark, &QPushButton::clicked, this, &TGradingWindow::UnmarkCurrent);
    connect(ButtonRestCorrect, &QPushButton::clicked, this, &TGradingWindow::MarkRestCorrect);
    connect(ButtonConfirmSuggestions, &QPushButton::clicked, this,
            &TGradingWindow::ConfirmQuestionSuggestions);
    connect(ButtonReturnPdf, &QPushButton::clicked, this, &TGradingWindow::WriteReturnPdfClick);
    connect(ButtonClassReport, &QPushButton::clicked, this, &TGradingWindow::WriteClassReportClick);
    return row;
}

QWidget* TGradingWindow::Grid() const {
    return m_grid;
}

// ---------------------------------------------------------------------------------------------
// The grid's contents and geometry.

TGradingCell TGradingWindow::Cell(int entry) const {
    // The cell is put together anew at each call from the sheet and the question shown, so there
    // is no copy to keep up to date after a mark. The entry must be a valid index, as it is not
    // checked here.
    const TGradedSheet& sheet = m_grading.sheets[std::size_t(entry)];
    TGradingCell cell;
    // With one set, sheet 12 reads "No. 12"; with two, the code stands in front, as in "A7-12" for
    // a set with the code A7.
    cell.label = m_twoSets ? QStringLiteral("%1-%2").arg(sheet.mark.code).arg(sheet.mark.sheet)
                           : QStringLiteral("No. %1").arg(sheet.mark.sheet);
    if (const QString pupil = SheetPupilText(m_grading, sheet.mark.sheet); !pupil.isEmpty())
        cell.label += QStringLiteral("　") + pupil;
    const TMarkProblem& problem = sheet.mark.problems[std::size_t(m_question)];
    // A page placed by hand had no readable code: its bars, and so its answer, are not known.
    cell.answer = sheet.byHand ? QStringLiteral("不明（手で割り当てたページ）")
                               : AnswerWithUnit(problem.length, sheet.mark.unit);
    cell.endReading = sheet.byHand ? QString() : endReadingWithUnit(problem, sheet.mark.unit);
    cell.empty = sheet.empty[std::size_t(m_question)];
    cell.unsure = sheet.unsure[std::size_t(m_question)];
    cell.mark = sheet.marks[std::size_t(m_question)];
    const TAnswerReading& reading = sheet.readings[std::size_t(m_question)];
    cell.reading = ReadingText(reading);
    cell.suggestion = reading.suggestion;
    // The suggestion above is what the reading itself says; this is the mark SuggestedMark derives
    // from it for the sheet. The page's caption uses the second to choose its text and the first
    // to word an empty answer.
    cell.suggested = SuggestedMark(sheet, m_question);
    cell.confirmed = sheet.confirmed[std::size_t(m_question)];
    return cell;
}

void TGradingWindow::layOutGrid() {
    // The width of the viewport, not of the scroll area, so that a vertical scroll bar is already
    // taken off.
    m_grid->LayOut(ScrollGrid->viewport()->width());
}

QRect TGradingWindow::WritingRect(int entry, int area) const {
    return m_grid->WritingRect(entry, area);
}

int TGradingWindow::PositionOf(int entry) const {
    // Outside the table, as before the first orderCells or for -1, the number comes back
    // unchanged. EntryAt does the same, so the two stay inverse to each other.
    return entry >= 0 && entry < int(m_positionOf.size()) ? m_positionOf[std::size_t(entry)]
                                                          : entry;
}

int TGradingWindow::EntryAt(int position) const {
    return position >= 0 && position < int(m_order.size()) ? m_order[std::size_t(position)]
                                                           : position;
}

// Puts the answers that need a look first and keeps sheet order within both groups. With five
// sheets of which 1 and 3 need a look, m_order becomes 1, 3, 0, 2, 4 and m_positionOf becomes 2,
// 0, 3, 1, 4. Marking does not call this, so cells stay in place while the teacher works through
// them.
void TGradingWindow::orderCells() {
    const int count = int(m_grading.sheets.size());
    const auto looksFirst = [this](int entry) {
        return !m_sheetOrder && NeedsLook(m_grading.sheets[std::size_t(entry)], m_question);
    };
    m_order.clear();
    for (int entry = 0; entry < count; ++entry)
        if (looksFirst(entry)) m_order.push_back(entry);
    for (int entry = 0; entry < count; ++entry)
        if (!looksFirst(entry)) m_order.push_back(entry);
    m_positionOf.assign(std::size_t(count), 0);
    for (int position = 0; position < count; ++position)
        m_positionOf[std::size_t(m_order[std::size_t(position)])] = position;
}

QRect TGradingWindow::CellRect(int entry) const {
    return m_grid->CellRect(entry);
}

int TGradingWindow::Columns() const {
    return m_grid->Columns();
}

double TGradingWindow::PixelsPerMm() const {
    return m_grid->PixelsPerMm(m_question);
}

int TGradingWindow::firstUnmarked(int question) const {
    // In the grid's order when the question is the one shown.
    for (int position = 0; position < int(m_grading.sheets.size()); ++position) {
        // m_order belongs to the question shown; for another question its order would mean
        // nothing, so plain sheet order is used. The constructor, which asks about all questions,
        // needs to know just whether an unmarked answer exists.
        const int entry = question == m_question ? EntryAt(position) : position;
        if (m_grading.sheets[std::size_t(entry)].marks[std::size_t(question)] == TMark::Unmarked)
            return entry;
    }
    // Reached when every answer is marked and also when there are no sheets, so callers must test
    // for a negative result before using it as an index.
    return -1;
}

int TGradingWindow::RemainingInQuestion() const {
    int count = 0;
    for (const TGradedSheet& sheet : m_grading.sheets)
        if (sheet.marks[std::size_t(m_question)] == TMark::Unmarked) ++count;
    return count;
}

// Besides the text it sets whether the confirm button and two menu actions are enabled, so it has
// to follow each change to marks, suggestions or pages, not just those that change the numbers
// shown.
void TGradingWindow::updateCounter() {
    QString text = QStringLiteral("この問題の残り %1 問　／　全部で残り %2 問")
                       .arg(RemainingInQuestion())
                       .arg(RemainingInAll());
    if (const int unsure = UnsureCount(m_grading); unsure > 0)
        text += QStringLiteral("（うち要確認 %1 問）").arg(unsure);
    if (const int missing = MissingCount(); missing > 0)
        text += QStringLiteral("　／　未提出 %1 枚").arg(missing);
    // On a line of its own, which the top row has room for: the suggestions waiting, those
    // confirmed, and the answers left that nothing is suggested for.
    if (HasReadings(m_grading)) {
        // With 40 answers unmarked and 25 suggestions waiting, 15 are left without one. The
        // subtraction counts on each waiting suggestion belonging to an unmarked answer.
        const int suggested = SuggestedCount(m_grading);
        text += QStringLiteral("\n提案 %1　確定 %2　提案なしの残り %3")
                    .arg(suggested)
                    .arg(ConfirmedCount(m_grading))
                    .arg(RemainingInAll() - suggested);
    }
    LabelCounter->setText(text);
    const bool confirmable = SuggestedInQuestion() > 0;
    ButtonConfirmSuggestions->setEnabled(confirmable);
    ActionConfirmSuggestions->setEnabled(confirmable);
    ActionAssignPages->setEnabled(CanAssignPages() && !UnreadablePages().empty());
}

void TGradingWindow::sheetsChanged() {
    // Worked out again from the start, because added sheets can bring in a second set and so
    // change the label of each cell.
    m_twoSets = false;
    for (const TGradedSheet& sheet : m_grading.sheets)
        if (sheet.mark.code != m_grading.sheets.front().mark.code) m_twoSets = true;
    // Forget drops the layout. Without that, SetCurrentQuestion would see the same question as
    // before and neither order the cells nor lay them out for the new sheets. The current cell
    // moves to the first unmarked one.
    m_grid->Forget();
    SetCurrentQuestion(m_question);
}

// ---------------------------------------------------------------------------------------------
// Pages added later, and pages placed by hand.

void TGradingWindow::AddScanFilesClick() {
    const QStringList files =
        m_prompts.chooseOpenFiles
            ? m_prompts.chooseOpenFiles(QStringLiteral("採点に追加"), kScanFilter)
            : QFileDialog::getOpenFileNames(this, QStringLiteral("採点に追加"), m_lastFolder,
                                            kScanFilter);
    if (files.isEmpty()) return;
    m_lastFolder = QFileInfo(files.front()).absolutePath();
    AddScanFiles(files);
}

// Returns true if at least one sheet was added. The scan and the grading are built up as copies,
// so a stop or an error on the way leaves the window exactly as it was.
bool TGradingWindow::AddScanFiles(const QStringList& named) {
    const QStringList known = filesOf(m_grading);
    const QStringList files = filesNotIn(named, known);
    if (files.isEmpty()) {
        reportNotice(QStringLiteral("選んだファイルは、もう採点に入っています。"));
        return false;
    }
    std::shared_ptr<TScanResult> more = readWithProgress(files, m_layoutFor, this);
    if (!more) return false;
    // m_scan points to a const scan that others may share, so the pages are added to a copy, which
    // then takes its place.
    auto scan = std::make_shared<TScanResult>(*m_scan);
    appendPages(*scan, std::move(*more));
    // The whole scan is offered again together with the known files and the new ones, known files
    // first; AddScanToGrading then sorts out which pages are new.
    TGradingAddition addition = AddScanToGrading(m_grading, *scan, known + files);
    if (!addition.error.isEmpty()) {
        reportError(addition.error);
        return false;
    }
    const QString told = additionText(*scan, addition);
    m_scan = std::move(scan);
    m_grading = std::move(addition.grading);
    // Both members are already replaced here, so the kept pages and the fingerprints stored with
    // them belong together. The order after this matters too: the grid takes in the new sheets
    // before their answers are read.
    keepScan(m_gradingPath, *m_scan, m_grading);
    SaveGrading();
    sheetsChanged();
    if (m_readsAnswers) ReadAnswers();
    reportNotice(told.isEmpty() ? QStringLiteral("加えられる子どものプリントはありませんでした。")
                                : told);
    return !addition.added.empty();
}

void TGradingWindow::SetReadPageAs(TReadPageAs readPageAs) {
    m_readPageAs = std::move(readPageAs);
    // Whether pages can be assigned decides if the menu action is enabled, and that is set in
    // updateCounter.
    updateCounter();
}

std::vector<int> TGradingWindow::UnreadablePages() const {
    // A page that a sheet placed by hand already points to is left out even while the scan still
    // lists it as unreadable. The range check covers a sheet whose scanIndex names no page of this
    // scan.
    std::vector<bool> placed(m_scan->pages.size(), false);
    for (const TGradedSheet& sheet : m_grading.sheets)
        if (sheet.byHand && sheet.scanIndex >= 0 && sheet.scanIndex < int(placed.size()))
            placed[std::size_t(sheet.scanIndex)] = true;
    std::vector<int> pages;
    for (int i = 0; i < int(m_scan->pages.size()); ++i) {
        const TScanPage& page = m_scan->pages[std::size_t(i)];
        // A file that could not be opened at all (page 0) has no page to show.
        if (page.kind == TScanPageKind::Unreadable && page.pageInFile > 0 &&
            !placed[std::size_t(i)])
            pages.push_back(i);
    }
    return pages;
}

// Returns an empty text on success and otherwise the reason for the teacher. The cheap checks come
// before the page image is read, and nothing in the window changes until the last check has
// passed.
QString TGradingWindow::AssignPage(int scanIndex, const QString& code, int sheet) {
    if (!m_readPageAs)
        return QStringLiteral("この Oxtavel では、読めないページを割り当てられません。");
    const std::vector<int> unreadable = UnreadablePages();
    if (std::find(unreadable.begin(), unreadable.end(), scanIndex) == unreadable.end())
        return QStringLiteral("このページは、割り当てられる読めないページではありません。");
    const std::optional<TSetMark> mark = HandMark(m_grading, code, sheet);
    if (!mark)
        return QStringLiteral("セット %1 のシート %2 は、未提出のシートではありません。")
            .arg(ShownText(code))
            .arg(sheet);
    // A reference into m_scan, so its file and page number must be copied out before m_scan is
    // replaced below.
    const TScanPage& unread = m_scan->pages[std::size_t(scanIndex)];
    QString failure;
    const QImage image = ReadScanPageImage(unread.file, unread.pageInFile, &failure);
    if (image.isNull()) return failure;
    // The page's own code could not be read, so the mark worked out from the chosen set and sheet
    // is passed in, together with the layouts to find the page's parts by.
    TScanPage page = m_readPageAs(image, *mark, m_layoutFor);
    if (page.kind != TScanPageKind::Pupil)
        return QStringLiteral("このページの四すみの黒い四角が見つからず、読み取れません。%1")
            .arg(ShownText(page.reason, 400));
    // The reading was given just an image, a mark and the layouts; where the page came from is
    // filled in here from the unreadable page it replaces.
    page.mark = mark;
    page.file = unread.file;
    page.pageInFile = unread.pageInFile;
    page.duplicateOf = -1;
    // Tried on a copy, so that a refusal leaves the window's grading untouched.
    TGrading grading = m_grading;
    if (const QString refused = AddHandAssignedSheet(grading, page, scanIndex); !refused.isEmpty())
        return refused;
    auto scan = std::make_shared<TScanResult>(*m_scan);
    // The page takes the place of the unreadable one at the same index, so the scanIndex of the
    // other sheets stays right. The copy kept on disk is not rewritten here; the next opening
    // calls RestoreHandAssignedPages for such sheets.
    scan->pages[std::size_t(scanIndex)] = std::move(page);
    m_scan = std::move(scan);
    m_grading = std::move(grading);
    SaveGrading();
    sheetsChanged();
    return {};
}

void TGradingWindow::AssignPagesClick() {
    TAssignPageDialog dialog(*this);
    dialog.exec();
}

// ---------------------------------------------------------------------------------------------
// Moving and marking.

void TGradingWindow::ClassListClick() {
    const QStringList files =
        m_prompts.chooseOpenFiles
            ? m_prompts.chooseOpenFiles(QStringLiteral("名簿"), kClassListFilter)
            : QStringList{QFileDialog::getOpenFileName(this, QStringLiteral("名簿"), m_lastFolder,
                                                       kClassListFilter)};
    // Both tests are needed: the usual dialog, when cancelled, gives a list holding one empty
    // name, while a prompt can return an empty list.
    if (files.isEmpty() || files.front().isEmpty()) return;
    UseClassList(files.front());
}

bool TGradingWindow::UseClassList(const QString& path) {
    const TClassListRead read = ReadClassListFile(path);
    if (!read.list) {
        reportError(read.error);
        return false;
    }
    return UseClassList(read.list->pupils);
}

bool TGradingWindow::UseClassList(const std::vector<TPupil>& pupils) {
    // The list is checked against the grading before it is taken, so a list that does not fit
    // leaves the names used so far in place.
    if (const QString mismatch = ClassListMismatch(m_grading, pupils); !mismatch.isEmpty()) {
        reportError(mismatch);
        return false;
    }
    m_grading.pupils = pupils;
    SaveGrading();
    // The names are part of the cells' labels, so the grid is rebuilt. As with added sheets, the
    // current cell becomes the first unmarked one.
    sheetsChanged();
    return true;
}

void TGradingWindow::SetCurrentQuestion(int question) {
    question = std::clamp(question, 0, kMarkProblems - 1);
    // A grid without a layout counts as a change even for the same question; the first call and
    // sheetsChanged depend on this.
    const bool changed = question != m_question || !m_grid->IsLaidOut();
    // Set before orderCells, layOutGrid and firstUnmarked, which all work on the question shown.
    // The cells must in turn be ordered before firstUnmarked looks for the first one in the grid's
    // order.
    m_question = question;
    if (changed) orderCells();
    if (TabQuestions->currentIndex() != question) {
        // Changing the tab signals currentChanged, which is connected to this method. With the
        // signal blocked, a change made by key or code does not run it a second time.
        const QSignalBlocker block(TabQuestions);
        TabQuestions->setCurrentIndex(question);
    }
    if (changed) layOutGrid();
    const int first = firstUnmarked(question);
    m_entry = first >= 0 ? first : 0;
    m_grid->update();
    updateAnswerPage();
    showCurrentCell();
    updateCounter();
}

void TGradingWindow::showCurrentCell() {
    const QRect cell = CellRect(m_entry);
    // The area asked for is the cell's centre with half its size and the gap around it: a cell 240
    // wide asks for 128 pixels on both sides. The next cells are thus not cut off right at the
    // frame.
    ScrollGrid->ensureVisible(cell.center().x(), cell.center().y(),
                              cell.width() / 2 + kGradingCellGap,
                              cell.height() / 2 + kGradingCellGap);
}

void TGradingWindow::SetSheetOrder(bool sheetOrder) {
    {
        // Both controls signal this method when toggled, so their signals are blocked while they
        // are set to the same state. The block ends with the braces, before the cells are
        // reordered.
        const QSignalBlocker blockCheck(CheckSheetOrder);
        const QSignalBlocker blockAction(ActionSheetOrder);
        CheckSheetOrder->setChecked(sheetOrder);
        ActionSheetOrder->setChecked(sheetOrder);
    }
    // Tested after the controls were set, so that they agree with the window even when the order
    // itself does not change.
    if (sheetOrder == m_sheetOrder) return;
    m_sheetOrder = sheetOrder;
    // The same answer stays current, in its new place.
    orderCells();
    m_grid->update();
    showCurrentCell();
}

void TGradingWindow::SetCurrentEntry(int entry) {
    moveTo(entry);
}

void TGradingWindow::moveToPosition(int position) {
    const int count = int(m_grading.sheets.size());
    // With no sheets the upper limit would be -1, below the lower one, which std::clamp does not
    // allow.
    if (count == 0) return;
    // A step past either end stays on the first or last cell. MarkCurrent relies on this when it
    // asks for the position after the last one.
    moveTo(EntryAt(std::clamp(position, 0, count - 1)));
}

void TGradingWindow::moveTo(int entry) {
    const int count = int(m_grading.sheets.size());
    entry = std::clamp(entry, 0, count - 1);
    // Nothing is repainted when the entry stays the same, so whoever changed that cell's mark must
    // have it redrawn, as setMark does.
    if (entry == m_entry) return;
    const int before = m_entry;
    m_entry = entry;
    // Only the two cells change: the focus frame lies inside the cell.
    m_grid->update(CellRect(before));
    m_grid->update(CellRect(entry));
    showCurrentCell();
    updateAnswerPage();
}

// Changes and repaints one answer but neither saves nor counts. Callers call SaveGrading and
// updateCounter themselves, which lets MarkRestCorrect set many marks and write the file once.
void TGradingWindow::setMark(int entry, TMark mark) {
    TGradedSheet& sheet = m_grading.sheets[std::size_t(entry)];
    // The teacher's key wins over a suggestion, even one confirmed with the same mark.
    if (sheet.marks[std::size_t(m_question)] == mark && !sheet.confirmed[std::size_t(m_question)])
        return;
    SetTeacherMark(sheet, m_question, mark);
    m_grid->update(CellRect(entry));
    if (entry == m_entry) updateAnswerPage();
}

// ---------------------------------------------------------------------------------------------
// The pupil's page around the current answer.

bool TGradingWindow::AnswerPageShown() const {
    return m_pageView && m_pageView->isVisible();
}

void TGradingWindow::ShowAnswerPage() {
    if (!m_pageView) {
        // Over the whole scroll area, so that the grid's scrolling leaves it alone.
        m_pageView = new TAnswerPageView(ScrollGrid);
        m_pageView->installEventFilter(this);
    }
    m_pageView->setGeometry(ScrollGrid->rect());
    // Shown before updateAnswerPage is called, because that does nothing while the page view is
    // not visible.
    m_pageView->show();
    m_pageView->raise();
    // The page view takes the focus, and its key presses come back through eventFilter, so marking
    // goes on with the same keys while the page is open.
    m_pageView->setFocus(Qt::OtherFocusReason);
    updateAnswerPage();
}

void TGradingWindow::HideAnswerPage() {
    if (!AnswerPageShown()) return;
    // Asked before hiding, since a hidden widget loses the focus. The grid gets the focus back if
    // the page view had it or no widget has it; a focus set elsewhere is left there.
    const bool hadFocus = m_pageView->hasFocus();
    m_pageView->hide();
    if (hadFocus || !QApplication::focusWidget()) m_grid->setFocus(Qt::OtherFocusReason);
    // A page is some megabytes; read again when asked for again.
    m_pageImage = QImage();
    // Cleared together with the image. Were the name kept, updateAnswerPage would take the page
    // for already read and find just the empty image.
    m_pageImageFile.clear();
}

void TGradingWindow::updateAnswerPage() {
    // Callers need not check whether the page is open; they call this after each move or mark, and
    // it ends here when there is nothing to show.
    if (!AnswerPageShown() || m_grading.sheets.empty()) return;
    const TGradedSheet& sheet = m_grading.sheets[std::size_t(m_entry)];
    const TGradingCell cell = Cell(m_entry);
    QString caption =
        QStringLiteral("%1　問%2　正答 %3").arg(cell.label).arg(m_question + 1).arg(cell.answer);
    if (!cell.endReading.isEmpty())
        caption += QStringLiteral("　まちがい例 %1").arg(cell.endReading);
    if (!cell.reading.isEmpty()) caption += QStringLiteral("　読み取り") + cell.reading;
    // A mark already given comes before a suggestion, so the two are not shown together. A mark
    // that came from confirming a suggestion says so.
    if (cell.mark != TMark::Unmarked)
        caption += QStringLiteral("　印: %1").arg(MarkText(cell.mark, cell.empty)) +
                   (cell.confirmed ? QStringLiteral("（提案を確定）") : QString());
    else if (cell.suggested != TMark::Unmarked)
        caption += QStringLiteral("　提案: %1（Enter で確定）")
                       .arg(MarkText(cell.suggested, cell.suggestion == TSuggestion::Empty));
    caption += QStringLiteral("　　（V・Esc で一覧に戻る）");

    const bool inScan = sheet.scanIndex >= 0 && sheet.scanIndex < int(m_scan->pages.size());
    const std::optional<TSetPageLayout> layout =
        m_layoutFor ? m_layoutFor(sheet.mark) : std::nullopt;
    std::vector<QRectF> areas;
    QRectF region;
    if (layout) {
        areas = layout->answers[std::size_t(m_question)].areas;
        region = AnswerPageRegion(*layout, m_question);
    }
    // Set ahead of the checks below, so that the caption with the answer and mark is there even
    // when the page itself cannot be shown.
    m_pageView->SetAnswer(region, areas, caption);
    if (!inScan) {
        m_pageView->SetFailure(QStringLiteral("このシートのページはスキャンにありません。"));
        return;
    }
    if (!layout) {
        m_pageView->SetFailure(
            QStringLiteral("このシートのページの配置がわからないため、表示できません。"));
        return;
    }
    // The page read again only when the answer lies on another page than the last one shown.
    if (sheet.file != m_pageImageFile || sheet.pageInFile != m_pageImagePage) {
        m_pageImageFailure.clear();
        m_pageImage = ReadScanPageImage(sheet.file, sheet.pageInFile, &m_pageImageFailure);
        m_pageImageFile = sheet.file;
        m_pageImagePage = sheet.pageInFile;
    }
    if (m_pageImage.isNull()) {
        m_pageView->SetFailure(
            m_pageImageFailure.isEmpty()
                ? QStringLiteral("このページをスキャンから読み直せませんでした。")
                : m_pageImageFailure);
        return;
    }
    // Reached only with a scanIndex inside the scan. The image comes from the file, while the
    // transform that places the layout's areas on it comes from the page as it was read in the
    // scan.
    m_pageView->SetPage(m_pageImage, m_scan->pages[std::size_t(sheet.scanIndex)].paperToImage);
}

void TGradingWindow::MarkCurrent(TMark mark) {
    setMark(m_entry, mark);
    // Written after each single mark, so that at most the last one is at stake if the program
    // ends. The move comes last, as the next cell is found from the current one.
    SaveGrading();
    updateCounter();
    moveToPosition(PositionOf(m_entry) + 1);
}

void TGradingWindow::UnmarkCurrent() {
    setMark(m_entry, TMark::Unmarked);
    // Unlike MarkCurrent this stays on the cell, so that the right mark can be given straight
    // away.
    SaveGrading();
    updateCounter();
}

void TGradingWindow::MarkRestCorrect() {
    // Answers to look at are the teacher's: never ○ unseen. Those the ink judgement could not
    // tell written from empty (要確認), those whose digits the reader could not judge, and those
    // the reader suggests × or まちがい例 for.
    enum class TRest { Correct, Unsure, Reading };
    const auto restOf = [this](const TGradedSheet& sheet) {
        // The ink check comes first, so an answer that is doubtful in both ways is counted once.
        // An answer with no suggestion at all falls through to Correct and can be marked in bulk.
        if (sheet.unsure[std::size_t(m_question)]) return TRest::Unsure;
        const TMark suggested = SuggestedMark(sheet, m_question);
        if (sheet.readings[std::size_t(m_question)].suggestion == TSuggestion::Unsure ||
            (suggested != TMark::Unmarked && suggested != TMark::Correct))
            return TRest::Reading;
        return TRest::Correct;
    };
    int rest = 0;
    int unsure = 0;
    int reading = 0;
    for (const TGradedSheet& sheet : m_grading.sheets) {
        if (sheet.marks[std::size_t(m_question)] != TMark::Unmarked) continue;
        const TRest kind = restOf(sheet);
        // The conditional picks one of three int variables and the increment acts on that one. Of
        // 30 unmarked answers with 3 unsure and 5 kept for their reading, 22 are left to be
        // marked.
        ++(kind == TRest::Correct ? rest : kind == TRest::Unsure ? unsure : reading);
    }
    QStringList kept;
    if (unsure > 0) kept << QStringLiteral("要確認の %1 問").arg(unsure);
    if (reading > 0)
        kept
            << QStringLiteral("読み取りに自信がないか×・まちがい例が提案された %1 問").arg(reading);
    if (rest == 0) {
        // If nothing is kept either, the question is already fully marked and the button does
        // nothing, without a message.
        if (!kept.isEmpty())
            reportNotice(QStringLiteral("問%1 の残りは%2です。一つずつ見て印を付けてください。")
                             .arg(m_question + 1)
                             .arg(kept.join(QStringLiteral("と、"))));
        return;
    }
    const QString keptText =
        kept.isEmpty()
            ? QString()
            : QStringLiteral("（%1はそのまま残します）").arg(kept.join(QStringLiteral("と、")));
    if (!confirm(QStringLiteral("問%1 のまだ印のない %2 問を、すべて○にします%3。よろしいですか。")
                     .arg(m_question + 1)
                     .arg(rest)
                     .arg(keptText),
                 QStringLiteral("○にする")))
        return;
    // The same test decides again which answers are marked, so the number the teacher agreed to is
    // the number that changes. Marking one sheet does not affect what restOf says of another.
    for (int entry = 0; entry < int(m_grading.sheets.size()); ++entry) {
        const TGradedSheet& sheet = m_grading.sheets[std::size_t(entry)];
        if (sheet.marks[std::size_t(m_question)] == TMark::Unmarked &&
            restOf(sheet) == TRest::Correct)
            setMark(entry, TMark::Correct);
    }
    SaveGrading();
    updateCounter();
}

int TGradingWindow::ConfirmQuestionSuggestions() {
    const int confirmed = ConfirmSuggestions(m_grading, m_question);
    // With nothing to confirm, the file is not written and the current cell does not move.
    if (confirmed == 0) return 0;
    SaveGrading();
    m_grid->update();
    // On to the first answer the teacher still has to mark, if any.
    if (const int first = firstUnmarked(m_question); first >= 0) moveTo(first);
    // Needed besides moveTo, which returns early when the entry stays the same and is not called
    // when no unmarked answer is left; the caption would then still show the suggestion as
    // waiting.
    updateAnswerPage();
    updateCounter();
    return confirmed;
}

void TGradingWindow::ApplyReadings(const std::vector<TPageReadings>& readings) {
    // The leading colons call the free function; without them the name would mean this method. A
    // result of 0 means the grading did not change, so nothing is saved or rebuilt.
    if (::ApplyReadings(m_grading, readings) == 0) return;
    SaveGrading();
    // The cells take a line for the reading, and those the reader was unsure of come first.
    sheetsChanged();
}

int TGradingWindow::ReadAnswers() {
    // Just the sheets not read yet, so calling this again after pages were added does not repeat
    // the earlier work. The result is the number of entries the reading returned.
    const std::vector<int> unread = UnreadSheetPages(m_grading, *m_scan);
    if (unread.empty()) return 0;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const TScanReadings read = ReadScanAnswers(*m_scan, unread, m_layoutFor);
    // The override cursors form a stack, so each one set must be taken off again, here before a
    // notice could open.
    QApplication::restoreOverrideCursor();
    ApplyReadings(GradingReadings(read));
    // The failure is told once per window; later additions of pages try again but stay silent.
    // What was read in spite of it has already been applied above.
    if (!read.failure.isEmpty() && !m_readingFailed) {
        m_readingFailed = true;
        reportNotice(QStringLiteral("子どもの答えの数字を読み取れませんでした（%1）。"
                                    "印の提案なしで採点を続けられます。")
                         .arg(read.failure));
    }
    return int(read.read.size());
}

void TGradingWindow::SaveGrading() {
    // The whole grading is written at each call, so one successful write makes up for all failed
    // ones before it.
    const TFileResult result = WriteGradingFile(m_gradingPath, m_grading);
    if (result.written()) {
        if (m_writeFailed) LabelStatus->hide();
        m_writeFailed = false;
        return;
    }
    // The marks stay here; the next mark writes them all again.
    const QString message =
        QStringLiteral(
            "採点ファイル %1 に書き込めませんでした（%2）。付けた印はこの画面に"
            "残っています。ディスクの空きや書き込みの許可を確かめてください。次に"
            "印を付けたとき、もう一度書き込みます。")
            .arg(shownPath(m_gradingPath), result.reason);
    LabelStatus->setText(message);
    LabelStatus->show();
    // Told once, not at every key.
    if (!m_writeFailed) reportError(message);
    m_writeFailed = true;
}

// Returns true when the key was used, and the caller then stops its further handling. Both event
// and eventFilter come through here, so the keys work in the grid, the page view and the window
// itself.
bool TGradingWindow::HandleKey(const QKeyEvent& key) {
    const Qt::KeyboardModifiers modifiers =
        key.modifiers() & ~(Qt::KeypadModifier | Qt::ShiftModifier);
    if (modifiers != Qt::NoModifier) return false;
    const bool shift = key.modifiers() & Qt::ShiftModifier;
    switch (key.key()) {
        case Qt::Key_Space:
        case Qt::Key_1:
            MarkCurrent(TMark::Correct);
            return true;
        case Qt::Key_2:
            MarkCurrent(TMark::Wrong);
            return true;
        case Qt::Key_3:
            MarkCurrent(TMark::EndReading);
            return true;
        case Qt::Key_0:
        case Qt::Key_Delete:
            UnmarkCurrent();
            return true;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            ConfirmQuestionSuggestions();
            return true;
        case Qt::Key_Left:
            moveToPosition(PositionOf(m_entry) - 1);
            return true;
        case Qt::Key_Right:
            moveToPosition(PositionOf(m_entry) + 1);
            return true;
        case Qt::Key_Up:
            // Without the test, moveToPosition would clamp and jump to the first cell. As it is,
            // the key does nothing in the top row and the column is kept.
            if (PositionOf(m_entry) - Columns() >= 0)
                moveToPosition(PositionOf(m_entry) - Columns());
            return true;
        case Qt::Key_Down:
            // With 10 cells in 4 columns, Down from position 5 goes to 9, but from 7 it would
            // reach 11 and stays where it is.
            if (PositionOf(m_entry) + Columns() < int(m_grading.sheets.size()))
                moveToPosition(PositionOf(m_entry) + Columns());
            return true;
        case Qt::Key_Home:
            moveToPosition(0);
            return true;
        case Qt::Key_End:
            moveToPosition(int(m_grading.sheets.size()) - 1);
            return true;
        case Qt::Key_Tab:
            // Adding kMarkProblems before the remainder keeps the number from going negative: from
            // question 0 a step back gives kMarkProblems - 1, the last question.
            SetCurrentQuestion(shift ? (m_question + kMarkProblems - 1) % kMarkProblems
                                     : (m_question + 1) % kMarkProblems);
            return true;
        // Qt usually reports Shift+Tab as this key of its own; the Shift test above covers the
        // case where it comes as Tab.
        case Qt::Key_Backtab:
            SetCurrentQuestion((m_question + kMarkProblems - 1) % kMarkProblems);
            return true;
        case Qt::Key_V:
            if (AnswerPageShown())
                HideAnswerPage();
            else
                ShowAnswerPage();
            return true;
        case Qt::Key_Escape:
            // With no page open the key is not used here and goes on to Qt's own handling.
            if (!AnswerPageShown()) return false;
            HideAnswerPage();
            return true;
        default:
            return false;
    }
}

void TGradingWindow::closeEvent(QCloseEvent* event) {
    // The flag tells whether the last write succeeded. As each write holds the whole grading, a
    // success means the file has all marks and the window can close without a question.
    if (!m_writeFailed) {
        event->accept();
        return;
    }
    const QString question =
        QStringLiteral(
            "付けた印が、採点ファイル %1 に書き込まれていません。このまま閉じると、"
            "書き込まれていない印はなくなります。")
            .arg(shownPath(m_gradingPath));
    const int chosen =
        choose(question, {QStringLiteral("保存先を選ぶ"), QStringLiteral("保存しないで閉じる"),
                          QStringLiteral("キャンセル")});
    // The numbers follow the order of the answers given to choose: 0 saves elsewhere, 1 closes
    // without saving, and 2 cancels and falls through to the end.
    if (chosen == 1) {
        event->accept();
        return;
    }
    if (chosen == 0) {
        QString path =
            chooseSaveFile(QStringLiteral("採点ファイルの保存先"),
                           suggestedPath(QStringLiteral("採点"), "grading.json"), kGradingFilter);
        if (!path.isEmpty()) {
            // The ending is what RunGradingWindow knows a grading file by; under another name the
            // saved file would be taken for a scan.
            if (!IsGradingFilePath(path)) path += QStringLiteral(".grading.json");
            const TFileResult result = WriteGradingFile(path, m_grading);
            if (result.written()) {
                // From now on this is the window's grading file, so any later save goes to the new
                // place rather than the one that failed.
                m_gradingPath = QFileInfo(path).absoluteFilePath();
                m_writeFailed = false;
                LabelStatus->hide();
                event->accept();
                return;
            }
            reportError(cannotWrite(path, result.reason));
        }
    }
    // Reached on cancel, when no path was chosen, and when the second write failed too. The window
    // stays open with the marks, and the teacher can try again.
    event->ignore();
}

// Returns the index of the chosen answer. The list must not be empty, and its last entry has to be
// the harmless one: it is what Escape chooses and what is returned when no listed button was
// clicked.
int TGradingWindow::choose(const QString& question, const QStringList& answers) {
    if (m_prompts.choose) return m_prompts.choose(question, answers);
    QMessageBox box(QMessageBox::Warning, windowTitle(), question, QMessageBox::NoButton, this);
    std::vector<QAbstractButton*> buttons;
    for (int i = 0; i < int(answers.size()); ++i)
        buttons.push_back(box.addButton(answers[i], i + 1 == int(answers.size())
                                                        ? QMessageBox::RejectRole
                                                        : QMessageBox::AcceptRole));
    box.setDefaultButton(qobject_cast<QPushButton*>(buttons.front()));
    box.setEscapeButton(buttons.back());
    box.exec();
    const auto at = std::find(buttons.begin(), buttons.end(), box.clickedButton());
    return at == buttons.end() ? int(answers.size()) - 1 : int(at - buttons.begin());
}

bool TGradingWindow::event(QEvent* event) {
    // Before QWidget's own handling, so that Tab changes the question rather than the focus.
    if (event->type() == QEvent::KeyPress && HandleKey(*static_cast<QKeyEvent*>(event)))
        return true;
    return QMainWindow::event(event);
}

bool TGradingWindow::eventFilter(QObject* watched, QEvent* event) {
    // These are the two widgets that take the focus. The page view is made on first use, so it may
    // still be null.
    const bool keys = watched == m_grid || (m_pageView && watched == m_pageView);
    if (keys && event->type() == QEvent::KeyPress && HandleKey(*static_cast<QKeyEvent*>(event)))
        return true;
    if (m_pageView && watched == m_pageView && event->type() == QEvent::MouseButtonDblClick) {
        HideAnswerPage();
        return true;
    }
    if (watched == ScrollGrid->viewport() && event->type() == QEvent::Resize) {
        // Before the first layout there is nothing to redo; SetCurrentQuestion orders the cells
        // and lays them out itself.
        if (m_grid->IsLaidOut()) layOutGrid();
        // The page view lies over the scroll area but in no layout, so it has to be resized by
        // hand.
        if (m_pageView) m_pageView->setGeometry(ScrollGrid->rect());
    }
    return QMainWindow::eventFilter(watched, event);
}

// ---------------------------------------------------------------------------------------------
// What grading gives back.

QString TGradingWindow::suggestedPath(const QString& stem, const QString& suffix) const {
    const QString first = m_grading.scanFiles.empty() ? m_gradingPath : m_grading.scanFiles[0].path;
    QString folder = m_lastFolder;
    // The last folder can be gone by now, for example with a removed drive; the dialog then starts
    // in the home folder.
    if (folder.isEmpty() || !QFileInfo(folder).isDir()) folder = QDir::homePath();
    return QDir(folder).filePath(
        QStringLiteral("%1_%2.%3").arg(QFileInfo(first).completeBaseName(), stem, suffix));
}

void TGradingWindow::WriteReturnPdfClick() {
    const QString path = chooseSaveFile(QStringLiteral("返却用PDF"),
                                        suggestedPath(QStringLiteral("返却用"), "pdf"), kPdfFilter);
    if (path.isEmpty()) return;
    QProgressDialog progress(QStringLiteral("返却用のページを作っています…"),
                             QStringLiteral("中止"), 0, int(m_grading.sheets.size()), this);
    progress.setWindowTitle(QStringLiteral("返却用PDF"));
    progress.setWindowModality(Qt::WindowModal);
    // The dialog appears only if the work is expected to take longer than half a second, so a
    // small class does not see it flash up.
    progress.setMinimumDuration(500);
    progress.setValue(0);
    const TFileResult result =
        WriteReturnPdf(m_grading, path, m_layoutFor, [&progress](int done, int total) {
            progress.setMaximum(total);
            progress.setValue(done);
            return !progress.wasCanceled();
        });
    progress.close();
    // There are three outcomes: a failure is reported, a written file is confirmed, and when the
    // teacher stopped the work neither applies and nothing is said.
    if (result.status == TFileResult::Status::Failed)
        reportError(cannotWrite(path, result.reason));
    else if (result.written())
        reportNotice(QStringLiteral("返却用PDFを %1 に書き出しました。").arg(shownPath(path)));
}

void TGradingWindow::WriteClassReportClick() {
    QString path = chooseSaveFile(QStringLiteral("クラスの結果"),
                                  suggestedPath(QStringLiteral("クラスの結果"), "pdf"), kPdfFilter);
    if (path.isEmpty()) return;
    if (QFileInfo(path).suffix().isEmpty()) path += QStringLiteral(".pdf");
    const QFileInfo pdf(path);
    // The table goes beside the PDF under the same base name: result.pdf gives result.csv. This is
    // why the missing ending is added first.
    const QString csv = pdf.dir().filePath(pdf.completeBaseName() + QStringLiteral(".csv"));
    const TFileResult report = WriteClassReportPdf(m_grading, path);
    // The PDF is written first, and the table is not tried if it fails. If just the table fails,
    // the PDF is already in place and the message names the table.
    if (!report.written()) {
        reportError(cannotWrite(path, report.reason));
        return;
    }
    const TFileResult table = WriteGradingCsv(csv, m_grading);
    if (!table.written()) {
        reportError(cannotWrite(csv, table.reason));
        return;
    }
    QString notice = QStringLiteral("クラスの結果を %1 に、表を %2 に書き出しました。")
                         .arg(shownPath(path), shownPath(csv));
    if (const int left = RemainingInAll(); left > 0)
        notice += QStringLiteral("\nまだ印のない答えが %1 問あります。").arg(left);
    reportNotice(notice);
}

QString TGradingWindow::chooseSaveFile(const QString& title, const QString& suggested,
                                       const QString& filter) {
    const QString chosen = m_prompts.chooseSaveFile
                               ? m_prompts.chooseSaveFile(title, suggested, filter)
                               : QFileDialog::getSaveFileName(this, title, suggested, filter);
    // Remembered when the file is chosen, not when it is written, so the next dialog opens there
    // even if the writing fails.
    if (!chosen.isEmpty()) m_lastFolder = QFileInfo(chosen).absolutePath();
    return chosen;
}

void TGradingWindow::reportError(const QString& message) {
    if (m_prompts.reportError)
        m_prompts.reportError(message);
    else
        QMessageBox::warning(this, windowTitle(), message);
}

void TGradingWindow::reportNotice(const QString& message) {
    if (m_prompts.reportNotice)
        m_prompts.reportNotice(message);
    else
        QMessageBox::information(this, windowTitle(), message);
}

bool TGradingWindow::confirm(const QString& question, const QString& yes) {
    // The same fallback as when opening, here with the window as the dialog's parent.
    return Prompter{m_prompts, this}.confirm(question, yes);
}

// ---------------------------------------------------------------------------------------------
// Opening.

bool IsGradingFilePath(const QString& path) {
    // Upper and lower case count the same. RunGradingWindow uses this to tell a grading to resume
    // from a scan to read.
    return path.endsWith(QStringLiteral(".grading.json"), Qt::CaseInsensitive);
}

std::unique_ptr<TGradingWindow> OpenGradingWindow(std::shared_ptr<const TScanResult> read,
                                                  const QStringList& named,
                                                  const TGradingOpening& opening, QWidget* parent) {
    const Prompter ask{opening.prompts, parent};
    const QStringList files = UniqueScanFiles(named);
    const QString gradingPath = GradingFilePath(files);
    // No message here: there is neither a place for a grading nor a scan to grade.
    if (gradingPath.isEmpty() || !read) return nullptr;
    // Copied, because pages of further files may be added below and the caller's scan is const.
    auto scan = std::make_shared<TScanResult>(*read);
    if (!QFileInfo::exists(gradingPath))
        return startAnew(std::move(scan), files, gradingPath, opening, parent);

    // A grading begun earlier: go on with it, unless it no longer fits the scan.
    TGradingRead graded = ReadGradingFile(gradingPath);
    // A grading file that exists but cannot be read is reported and left alone; it is not replaced
    // by a new grading, which could cost the teacher earlier marks.
    if (!graded.grading) {
        ask.error(graded.error);
        return nullptr;
    }
    // An empty text means the files still match. Otherwise the text says what changed and opens
    // the question, as a sheet's place in the scan can no longer be relied on.
    const QString changed = CheckScanUnchanged(*graded.grading);
    if (!changed.isEmpty()) {
        const QString question =
            changed + QStringLiteral(
                          "\n\n新しく採点を始めると、これまでの採点（%1）は消えます。"
                          "続きを採点するには、キャンセルして、採点を始めたときの"
                          "スキャンを開いてください。")
                          .arg(shownPath(gradingPath));
        if (!ask.confirm(question, QStringLiteral("新しく採点を始める"))) return nullptr;
        return startAnew(std::move(scan), files, gradingPath, opening, parent);
    }
    // Files of the grading that this scan did not read (a late scan added before).
    const QStringList missing = filesNotIn(filesOf(*graded.grading), files);
    if (!missing.isEmpty()) {
        std::shared_ptr<TScanResult> more = readWithProgress(missing, layoutOf(opening), parent);
        if (!more) return nullptr;
        appendPages(*scan, std::move(*more));
    }
    return goOn(std::move(*graded.grading), std::move(scan), files, gradingPath, opening, parent,
                true, false);
}

std::unique_ptr<TGradingWindow> OpenScanForGrading(const QStringList& named,
                                                   const TGradingOpening& opening,
                                                   QWidget* parent) {
    const QStringList files = UniqueScanFiles(named);
    if (files.isEmpty()) return nullptr;
    const QString gradingPath = GradingFilePath(files);
    if (QFileInfo::exists(gradingPath)) {
        // Resumed: the grading's own pages as kept, and only the new files read.
        TGradingRead graded = ReadGradingFile(gradingPath);
        // Both must hold before any page is read: a readable grading and unchanged files. The kept
        // pages can then be used, and a resumed grading opens without reading its scans again.
        if (graded.grading && CheckScanUnchanged(*graded.grading).isEmpty()) {
            bool kept = false;
            std::shared_ptr<TScanResult> scan =
                pagesOf(*graded.grading, gradingPath, opening, parent, &kept);
            if (!scan) return nullptr;
            // Files named now that the grading does not know yet. Their pages go after the known
            // ones, so the indices held by the graded sheets stay valid.
            const QStringList more = filesNotIn(files, filesOf(*graded.grading));
            if (!more.isEmpty()) {
                std::shared_ptr<TScanResult> late =
                    readWithProgress(more, layoutOf(opening), parent);
                if (!late) return nullptr;
                appendPages(*scan, std::move(*late));
            }
            return goOn(std::move(*graded.grading), std::move(scan), files, gradingPath, opening,
                        parent, true, kept);
        }
        // Refused or changed: said by OpenGradingWindow once the scan is read.
    }
    std::shared_ptr<const TScanResult> scan = readWithProgress(files, layoutOf(opening), parent);
    if (!scan) return nullptr;
    return OpenGradingWindow(std::move(scan), files, opening, parent);
}

std::unique_ptr<TGradingWindow> OpenGradingFile(const QString& gradingPath,
                                                const TGradingOpening& opening, QWidget* parent) {
    const Prompter ask{opening.prompts, parent};
    TGradingRead read = ReadGradingFile(gradingPath);
    if (!read.grading) {
        ask.error(read.error);
        return nullptr;
    }
    const QStringList files = filesOf(*read.grading);
    // The grading file is kept beside the first scan file; one moved elsewhere is written where
    // it is.
    const QString path = QFileInfo(gradingPath).absoluteFilePath();
    // Checked before the pages are fetched, since neither the kept copy nor the sheets' page
    // numbers can be trusted to fit files that changed.
    const QString changed = CheckScanUnchanged(*read.grading);
    if (!changed.isEmpty()) {
        if (!ask.confirm(changed + QStringLiteral("\n\n新しく採点を始めると、スキャンを読み直し、"
                                                  "これまでの採点（%1）は消えます。")
                                       .arg(shownPath(path)),
                         QStringLiteral("新しく採点を始める")))
            return nullptr;
        // Read from the files and not taken through pagesOf, because the new grading must rest on
        // what the files hold now.
        std::shared_ptr<TScanResult> scan = readWithProgress(files, layoutOf(opening), parent);
        if (!scan) return nullptr;
        return startAnew(std::move(scan), files, path, opening, parent);
    }
    bool kept = false;
    std::shared_ptr<TScanResult> scan = pagesOf(*read.grading, path, opening, parent, &kept);
    if (!scan) return nullptr;
    return goOn(std::move(*read.grading), std::move(scan), files, path, opening, parent, false,
                kept);
}

// Returns 1 when no window was opened, be it for an error or because the teacher stopped, and 0
// once the event loop has ended. The QApplication must already exist.
int RunGradingWindow(const QStringList& scanFiles, const std::vector<TPupil>& pupils) {
    std::unique_ptr<TGradingWindow> window =
        scanFiles.size() == 1 && IsGradingFilePath(scanFiles.front())
            ? OpenGradingFile(scanFiles.front())
            : OpenScanForGrading(scanFiles);
    if (!window) return 1;
    // A list that does not fit the sets is said; grading goes on without names.
    if (!pupils.empty()) window->UseClassList(pupils);
    window->show();
    window->activateWindow();
    QApplication::exec();
    return 0;
}
