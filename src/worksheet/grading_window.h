#pragma once

#include <QImage>
#include <QMainWindow>
#include <QString>
#include <QStringList>
#include <array>
#include <functional>
#include <memory>
#include <vector>

#include "grading/grading.h"
#include "scan/scan_page.h"

class QAction;
class QCheckBox;
class QCloseEvent;
class QKeyEvent;
class QLabel;
class QPushButton;
class QScrollArea;
class QTabBar;
class TAnswerPageView;
class TGradingGrid;
struct TScanResult;

// The grading window (採点): one question at a time, every pupil's answer to it in a grid in
// sheet order, marked with the keys alone (Space or 1 ○, 2 ×, 3 まちがい例, 0 or Delete unmarks)
// or the mouse. V (見る) or a double-click shows the pupil's page around the answer, larger; the
// keys mark there as in the grid, and V, Esc or a double-click go back. Where the reader read the
// pupils' digits, each cell shows what it read and the mark it suggests, pale until the teacher
// confirms it: Enter confirms every suggestion of the question shown, and a key on a cell gives
// the teacher's own mark instead. Every mark goes to the grading file beside the scan at once, so
// the teacher may stop at any moment and go on later.

// Where the grading window asks or tells the teacher; tests answer instead. An empty function
// shows the usual dialog.
struct TGradingPrompts {
    // A file to write: the dialog's title, the suggested path and the filter; empty: cancelled.
    std::function<QString(const QString& title, const QString& suggested, const QString& filter)>
        chooseSaveFile;
    std::function<void(const QString&)> reportError;
    std::function<void(const QString&)> reportNotice;
    // A question with one button that goes ahead (yes) and one that cancels: true for yes.
    std::function<bool(const QString& question, const QString& yes)> confirm;
    // Files to read: the dialog's title and filter; empty: cancelled.
    std::function<QStringList(const QString& title, const QString& filter)> chooseOpenFiles;
    // A question with several answers, the last one cancelling: the index of the answer chosen.
    std::function<int(const QString& question, const QStringList& answers)> choose;
};

// What one cell of the grid shows: one pupil's answer to the current question.
struct TGradingCell {
    // "No. 3", or "7K2MQX-3" when two sets are graded together; with a class list, the pupil's
    // number and name after it ("No. 3　12 髙橋 一郎").
    QString label;
    QString answer;                // the correct answer with its unit, in red
    QString endReading;            // the reading at the bar's end, in grey; empty for none
    bool empty = false;            // surely no ink: 無回答
    bool unsure = false;           // written or empty, the reader could not tell: 要確認
    TMark mark = TMark::Unmarked;  // shown as a big ○, × or まちがい例
    // What the reader read, as ReadingText gives it (「12.6」); empty for no digits.
    QString reading;
    TSuggestion suggestion = TSuggestion::None;  // None: not read
    // The mark the reader suggests (SuggestedMark), marked or not; while the answer is not
    // marked, it is drawn pale.
    TMark suggested = TMark::Unmarked;
    bool confirmed = false;  // mark is the suggestion, confirmed by the teacher
};

class TGradingWindow : public QMainWindow {
    Q_OBJECT

public:
    // The window on a grading whose sheets are pages of scan (by TGradedSheet::scanIndex);
    // every mark is written to gradingPath. The current answer is the first one not yet marked.
    TGradingWindow(std::shared_ptr<const TScanResult> scan, TGrading grading,
                   const QString& gradingPath, TLayoutProvider layoutFor,
                   QWidget* parent = nullptr);
    ~TGradingWindow() override;

    QTabBar* TabQuestions = nullptr;
    QLabel* LabelCounter = nullptr;
    QLabel* LabelStatus = nullptr;  // a failed write, in red, until the next write succeeds
    QScrollArea* ScrollGrid = nullptr;
    QPushButton* ButtonCorrect = nullptr;
    QPushButton* ButtonWrong = nullptr;
    QPushButton* ButtonEndReading = nullptr;
    QPushButton* ButtonUnmark = nullptr;
    QPushButton* ButtonRestCorrect = nullptr;
    QPushButton* ButtonConfirmSuggestions = nullptr;  // この問題の提案をすべて確定 (Enter)
    QCheckBox* CheckSheetOrder = nullptr;             // シートの順に並べる
    QPushButton* ButtonReturnPdf = nullptr;
    QPushButton* ButtonClassReport = nullptr;
    QAction* ActionReturnPdf = nullptr;
    QAction* ActionClassReport = nullptr;
    QAction* ActionAddScan = nullptr;      // 採点に追加…
    QAction* ActionAssignPages = nullptr;  // 読めないページを割り当てる…
    QAction* ActionClassList = nullptr;    // 名簿…
    QAction* ActionClose = nullptr;
    QAction* ActionConfirmSuggestions = nullptr;  // この問題の提案をすべて確定
    QAction* ActionSheetOrder = nullptr;          // シートの順に並べる, checkable

    const TGrading& Grading() const { return m_grading; }
    const TScanResult& Scan() const { return *m_scan; }
    QString GradingPath() const { return m_gradingPath; }

    // The question shown (0 … kMarkProblems - 1) and the current answer: an entry of the
    // grading's sheets.
    int CurrentQuestion() const { return m_question; }
    int CurrentEntry() const { return m_entry; }
    void SetCurrentQuestion(int question);
    void SetCurrentEntry(int entry);

    // Marks the current answer, writes the grading file, and goes to the next answer.
    void MarkCurrent(TMark mark);
    // Takes the current answer's mark away (it stays where it is).
    void UnmarkCurrent();
    // Marks every answer of the current question not yet marked ○, after asking; answers to look
    // at (要確認, a reading the reader was unsure of) and answers suggested × or まちがい例 are
    // left to the teacher.
    void MarkRestCorrect();
    // Enter: every suggestion of the current question that waits (no mark yet; neither 要確認 nor
    // a reading the reader was unsure of) becomes its mark, confirmed, and is written at once;
    // then the first answer left. The number confirmed.
    int ConfirmQuestionSuggestions();
    // The readings of the scan's pages (by page index) put in the grading, as ApplyReadings, the
    // grading written when any changed and the grid shown anew.
    void ApplyReadings(const std::vector<TPageReadings>& readings);
    // Reads the pupils' answers of the sheets not read yet (a new grading, sheets just added, a
    // grading begun before the program read answers) and applies them; the reading module is
    // loaded only when there is a sheet to read. When it cannot read, the teacher is told once
    // and marks by hand: nothing else changes. The number of sheets read.
    int ReadAnswers();
    // The cells in plain sheet order (true), or those to look at first (false, the usual).
    void SetSheetOrder(bool sheetOrder);
    bool SheetOrder() const { return m_sheetOrder; }
    // 返却用PDF and クラスの結果 (a PDF and a CSV named like it), each to a file the teacher picks.
    void WriteReturnPdfClick();
    void WriteClassReportClick();

    // The grid: what a cell shows, where it lies in the grid widget, and how many columns. The
    // cells of a question stand in sheet order, but those to look at (NeedsLook: 要確認, or a
    // reading the reader was unsure of) that the teacher had not marked when the question was
    // shown come first, unless SheetOrder; PositionOf and EntryAt translate between an entry and
    // its place in the grid (0, 1, … left to right, top down).
    TGradingCell Cell(int entry) const;
    int PositionOf(int entry) const;
    int EntryAt(int position) const;
    QRect CellRect(int entry) const;
    int Columns() const;
    // Where a cell draws the cut-out of writing area `area` of its answer (in the grid widget),
    // whole and with the cut-out's aspect; empty for an area the page does not have.
    QRect WritingRect(int entry, int area) const;
    // The current question's cut-outs on screen, logical pixels per millimetre of paper: the same
    // for every cell, chosen from the widest writing the question has.
    double PixelsPerMm() const;

    // The pupil's page around the current answer, over the grid; it follows the current answer
    // and question while shown.
    void ShowAnswerPage();
    void HideAnswerPage();
    bool AnswerPageShown() const;
    TAnswerPageView* AnswerPage() const { return m_pageView; }
    QWidget* Grid() const;
    // Answers not yet marked: of the current question, and of all.
    int RemainingInQuestion() const;
    // Suggestions waiting to be confirmed in the current question (SuggestedCount).
    int SuggestedInQuestion() const { return SuggestedCount(m_grading, m_question); }
    int RemainingInAll() const { return UnmarkedCount(m_grading); }
    // Sheets of the sets graded that no scan held (未提出).
    int MissingCount() const { return int(MissingSheets(m_grading).size()); }

    // 採点に追加…: files chosen, then as AddScanFiles.
    void AddScanFilesClick();
    // Reads files with a progress (中止 stops) and adds their pupils' pages to the grading, every
    // mark kept; pages of sheets already graded are said and left out. False when nothing was
    // added (stopped, or said why).
    bool AddScanFiles(const QStringList& files);

    // The scan's pages that could not be identified and are not yet placed, by index in Scan().
    std::vector<int> UnreadablePages() const;
    // How a page placed by hand is registered (the scan room's ReadScanPageAs); empty: pages
    // cannot be placed.
    void SetReadPageAs(TReadPageAs readPageAs);
    bool CanAssignPages() const { return bool(m_readPageAs); }
    // Places the unreadable page at scanIndex as sheet k of the set code (one of its 未提出
    // sheets): registered by its squares alone, cut out and graded like the rest, kept in the
    // grading file. An empty text, or why not (Japanese).
    QString AssignPage(int scanIndex, const QString& code, int sheet);
    // 読めないページを割り当てる…: the dialog that lists the pages with thumbnails.
    void AssignPagesClick();

    // 名簿…: a class list file chosen, then as UseClassList.
    void ClassListClick();
    // Reads the class list at path and keeps it with the grading (in the grading file), so that
    // cells, the report, the CSV and returned pages name each sheet's pupil. A list that cannot
    // be read, or has another number of pupils than a set has sheets, is said and changes
    // nothing. False then.
    bool UseClassList(const QString& path);
    // The same with a class list read already.
    bool UseClassList(const std::vector<TPupil>& pupils);

    // Marks that the last write of the grading file did not take: closing asks what to do.
    bool HasUnsavedMarks() const { return m_writeFailed; }
    void SetPrompts(TGradingPrompts prompts) { m_prompts = std::move(prompts); }
    // Whether sheets added later have their answers read (TGradingOpening::readAnswers).
    void SetReadsAnswers(bool reads) { m_readsAnswers = reads; }
    // Writes the grading file now; a failure is said (once until a write succeeds) and shown
    // in the window, and the marks stay here for the next write.
    void SaveGrading();

    // The answer a key press stands for, handled; false for a key the window leaves alone.
    bool HandleKey(const QKeyEvent& key);

protected:
    bool event(QEvent* event) override;
    // With marks not on disk: 保存先を選ぶ (another path, then close), 保存しないで閉じる, or
    // キャンセル (stay).
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildMenu();
    QWidget* buildButtons();
    void layOutGrid();
    // The current answer's cell shown whole in the scroll area.
    void showCurrentCell();
    void updateAnswerPage();
    void moveTo(int entry);
    void moveToPosition(int position);
    // The current question's cells in the grid's order (see PositionOf).
    void orderCells();
    void setMark(int entry, TMark mark);
    void updateCounter();
    int firstUnmarked(int question) const;
    QString chooseSaveFile(const QString& title, const QString& suggested, const QString& filter);
    void reportError(const QString& message);
    void reportNotice(const QString& message);
    bool confirm(const QString& question, const QString& yes);
    QString suggestedPath(const QString& stem, const QString& suffix) const;
    int choose(const QString& question, const QStringList& answers);
    // After the sheets or the scan changed: the grid laid out anew on them.
    void sheetsChanged();

    std::shared_ptr<const TScanResult> m_scan;
    TGrading m_grading;
    QString m_gradingPath;
    TLayoutProvider m_layoutFor;
    TGradingPrompts m_prompts;
    TReadPageAs m_readPageAs;
    TGradingGrid* m_grid = nullptr;
    bool m_twoSets = false;
    int m_question = 0;
    int m_entry = 0;
    bool m_sheetOrder = false;
    std::vector<int> m_order;       // position → entry
    std::vector<int> m_positionOf;  // entry → position
    TAnswerPageView* m_pageView = nullptr;
    // The last page read again for the page view, kept while the teacher stays on it.
    QImage m_pageImage;
    QString m_pageImageFailure;
    QString m_pageImageFile;
    int m_pageImagePage = 0;
    bool m_writeFailed = false;
    bool m_readingFailed = false;
    bool m_readsAnswers = true;  // the teacher was told that answers could not be read
    QString m_lastFolder;
};

// How the grading window is opened: the layout the scan is read with, and the prompts.
struct TGradingOpening {
    TLayoutProvider layoutFor;  // empty: the class-set pages' layout (ClassSetPageLayout)
    TGradingPrompts prompts;
    TReadPageAs readPageAs;  // how pages placed by hand are registered; empty: by their squares
                             // (ReadScanPageAs)
    // Whether the pupils' answers not read yet are read for suggested marks (ReadAnswers); false
    // grades by the teacher's keys alone, as a grading whose answers could not be read.
    bool readAnswers = true;
};

// The grading of a scan already read from files (each file once, however often named): the
// grading file beside it when there is one (resumed, with the pages of files it did not have yet
// added and every mark kept; its own files not among these read too), else a new grading. When
// the scan changed since that grading began, the teacher is told and may start anew or cancel; a
// grading file that cannot be read is refused with its message and left as it is. None when
// cancelled or when nothing can be graded (said). What reading found is kept beside the grading
// file (ScanCachePath) for a quick reopening.
std::unique_ptr<TGradingWindow> OpenGradingWindow(std::shared_ptr<const TScanResult> scan,
                                                  const QStringList& files,
                                                  const TGradingOpening& opening = {},
                                                  QWidget* parent = nullptr);

// Reads the scan files with a progress (中止 stops), then as OpenGradingWindow. A grading file
// beside them whose scan is unchanged takes its files' pages from the scan kept beside it when
// that matches, and reads only the files it did not have.
std::unique_ptr<TGradingWindow> OpenScanForGrading(const QStringList& files,
                                                   const TGradingOpening& opening = {},
                                                   QWidget* parent = nullptr);

// A grading file (*.grading.json): read it, check its scan, take the cut-outs from the scan kept
// beside it or else read the scan again with a progress (中止 stops), and open the window on it.
std::unique_ptr<TGradingWindow> OpenGradingFile(const QString& gradingPath,
                                                const TGradingOpening& opening = {},
                                                QWidget* parent = nullptr);

// Whether a path names a grading file rather than a scan.
bool IsGradingFilePath(const QString& path);

// The command line's grading: reads the scan (or one grading file) with a progress, opens the
// window and runs until it is closed. Returns 0, or 1 when nothing could be graded (said in a
// message) or the reading was stopped. With pupils, the grading takes that class list
// (UseClassList) once it is open.
int RunGradingWindow(const QStringList& scanFiles, const std::vector<TPupil>& pupils = {});
