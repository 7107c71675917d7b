#pragma once

#include <QPageSize>
#include <QWidget>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "model/class_set.h"
#include "model/settings.h"
#include "model/summary.h"
#include "output/file_writer.h"
#include "output/print_jobs.h"
#include "output/sheet_source.h"
#include "worksheet/string_grid.h"

class QAction;
struct TScanResult;
struct TGradingOpening;
class TGradingWindow;
class QFrame;
class QGroupBox;
class QMenuBar;
class QPainter;
class QPrinter;
class QPushButton;
class QScrollArea;
class TCheckBox;
class TMeasure;
class TPhraseLabel;
class TRadioGroup;
class TSheetLabel;
class TSheetView;
class TSpinEdit;

// The one window: at once the printable worksheet and the panel that sets it up.
//
// Components keep the names the sheet was designed with. Every handler takes the sender
// and is connected directly, so a handler fired by a program write runs to completion
// inside that write.
class TFormOxtavel : public QWidget, public TSheetSource {
    Q_OBJECT

public:
    // What the form is made for: the window a teacher works in, or only the files of a run
    // that shows no window. A form for files holds and draws the same sheet and settings; its
    // controls are never shown, so they are made in the installed face without looking up the
    // designed name, and it has no menu bar (MenuBar and the menu's actions stay null).
    enum class TUse { Window, FilesOnly };

    explicit TFormOxtavel(QWidget* parent = nullptr, TUse use = TUse::Window);
    ~TFormOxtavel() override;

    // The font of a form for files (and of its controls).
    static QFont FilesOnlyFont();

    // The sheet: texts drawn on it.
    TSheetLabel* Label00 = nullptr;
    TSheetLabel* LabelGappiNamae = nullptr;
    TSheetLabel* Label001 = nullptr;
    TSheetLabel* LabelAnswer1 = nullptr;
    TSheetLabel* LabelProjectName = nullptr;
    TSheetLabel* LabelHyoudai1 = nullptr;
    TSheetLabel* LabelAnswer2 = nullptr;
    TSheetLabel* LabelAnswer3 = nullptr;
    TSheetLabel* LabelAnswer4 = nullptr;
    TSheetLabel* LabelAnswer5 = nullptr;
    TSheetLabel* LabelAnswer6 = nullptr;
    // The sheet: rulers and the hidden problem table.
    TMeasure* Measure1 = nullptr;
    TMeasure* Measure2 = nullptr;
    TMeasure* Measure3 = nullptr;
    TMeasure* Measure4 = nullptr;
    TMeasure* Measure5 = nullptr;
    TMeasure* Measure6 = nullptr;
    TStringGrid* StringGrid1 = nullptr;

    // The menu bar above the sheet and its ファイル menu.
    QMenuBar* MenuBar = nullptr;
    QAction* ActionClassSet = nullptr;
    QAction* ActionReadScan = nullptr;
    QAction* ActionOpenGrading = nullptr;
    QAction* ActionSavePdf = nullptr;
    QAction* ActionPrint = nullptr;
    QAction* ActionPrinterSetup = nullptr;
    QAction* ActionOpenSettings = nullptr;
    QAction* ActionSaveSettings = nullptr;
    QAction* ActionQuit = nullptr;
    // The ヘルプ menu.
    QAction* ActionGuide = nullptr;
    QAction* ActionAbout = nullptr;

    // The command row.
    QFrame* PanelButtons = nullptr;
    QPushButton* ButtonPrinterSetup = nullptr;
    QPushButton* ButtonPrintOut = nullptr;
    QPushButton* ButtonNew = nullptr;
    QPushButton* ButtonStart = nullptr;

    // The settings panel.
    QGroupBox* GroupBoxStart = nullptr;
    QGroupBox* GroupBoxMeasure = nullptr;
    TCheckBox* CheckBoxMarginHorizontal = nullptr;
    QGroupBox* GroupBoxScale = nullptr;
    TRadioGroup* RadioGroupLine = nullptr;
    TRadioGroup* RadioGroupBoardCharacter = nullptr;
    QGroupBox* GroupBoxMeasureRange = nullptr;
    TPhraseLabel* LabelMeasureMax = nullptr;
    TPhraseLabel* LabelMeasureMin = nullptr;
    TSpinEdit* SpinEditMeasureMax = nullptr;
    TSpinEdit* SpinEditMeasureMin = nullptr;
    TRadioGroup* RadioGroupBackGroundColor = nullptr;
    QGroupBox* GroupBoxRandom = nullptr;
    QGroupBox* GroupBoxLength = nullptr;
    QGroupBox* GroupBoxMMRange = nullptr;
    TPhraseLabel* LabelThermoMax = nullptr;
    TPhraseLabel* LabelThermoMIn = nullptr;
    TSpinEdit* SpinEditMMMax = nullptr;
    TSpinEdit* SpinEditMMMin = nullptr;
    TRadioGroup* RadioGroupDivisionRandom = nullptr;
    QGroupBox* GroupBoxStartPoint = nullptr;
    TPhraseLabel* LabelRange = nullptr;
    TSpinEdit* SpinEditStandard = nullptr;
    TSpinEdit* SpinEditWidth = nullptr;
    TRadioGroup* RadioGroupBarColor = nullptr;
    TRadioGroup* RadioGroupUnit = nullptr;
    QPushButton* ButtonRadioGroupStartClose = nullptr;

    // Start-up and reset.
    void FormCreate(QObject* sender);
    void FormDblClick(QObject* sender);
    // Command row and panel.
    void ButtonPrinterSetupClick(QObject* sender);
    void ButtonPrintOutClick(QObject* sender);
    void Renew(QObject* sender);
    void ButtonStartClick(QObject* sender);
    void ButtonRadioGroupStartCloseClick(QObject* sender);
    // Appearance.
    void CheckBoxMarginHorizontalClick(QObject* sender);
    void RadioGroupLineClick(QObject* sender);
    void RadioGroupBoardCharacterClick(QObject* sender);
    void RadioGroupBackGroundColorClick(QObject* sender);
    void RadioGroupBarColorClick(QObject* sender);
    void RadioGroupUnitClick(QObject* sender);
    // Ranges and step.
    void RadioGroupDivisionRandomClick(QObject* sender);
    void SpinEditMeasureMaxChange(QObject* sender);
    void SpinEditMeasureMinChange(QObject* sender);
    void SpinEditMMMaxChange(QObject* sender);
    void SpinEditMMMinChange(QObject* sender);
    void SpinEditStandardChange(QObject* sender);
    void SpinEditWidthChange(QObject* sender);
    // The menu: a class set through its dialog; the sheet on screen as a PDF file.
    void MenuClassSetClick(QObject* sender);
    void MenuReadScanClick(QObject* sender);
    // The grading window: on a grading file, or on a scan read anew (or the scan read last, from
    // its dialog's 採点する…).
    void MenuOpenGradingClick(QObject* sender);
    void MenuSavePdfClick(QObject* sender);
    // The menu: the panel's settings from a file, and into one.
    void MenuOpenSettingsClick(QObject* sender);
    void MenuSaveSettingsClick(QObject* sender);
    // Joins the summary pieces into the line at the foot of the sheet.
    void ReDisplay(QObject* sender);

    const TSettingsSummary& SettingsSummary() const { return m_summary; }
    // The settings the panel's controls hold now.
    TSheetSettings CurrentSettings() const;
    int DivisionStep() const { return m_divisionStep; }

    std::array<TMeasure*, 6> Rulers() const;
    std::array<TSheetLabel*, 6> AnswerLabels() const;
    // Sheet labels, bottom first.
    const std::vector<std::unique_ptr<TSheetLabel>>& SheetLabels() const { return m_labels; }
    std::array<TSpinEdit*, 6> SpinEdits() const;

    // The sheet as the output room sees it (output/sheet_source.h), so that it can be printed,
    // written to PDF files and drawn sheet by sheet for a class set.
    QString DocumentTitle() const override { return windowTitle(); }
    // The sheet: one fixed rectangle in design pixels that holds every part of it.
    QRect SheetRect() const override;
    // Draws the sheet (background, texts, rulers; never the panels) onto a painter whose
    // coordinates are design pixels: an image and a printed page use it; the screen draws the
    // same rulers as child widgets over PaintSheetBackground.
    void PaintSheet(QPainter& painter) const override;
    void PaintKeyBase(QPainter& painter) const override;
    TSheetPlaces SheetPlaces() const override;
    void DrawSetSheet(const QString& code, int sheet) override;
    void BeginSet() override;
    void EndSet(bool made) override;
    // What lies beneath every control: the background over area, and the texts.
    void PaintSheetBackground(QPainter& painter, const QRect& area) const;
    TSheetView* SheetView() const { return m_sheet; }

    // The printer that printer set-up chooses and printing uses, for the whole run. It is made
    // on first use, when the teacher prints or opens printer set-up: until then nothing asks the
    // print system anything. (This reader makes it at once, for tests and tools.)
    QPrinter& Printer() const;

    // Problems are drawn from a generator seeded anew at every draw; a fixed base seed
    // makes the sequence repeatable (tests, benchmarks).
    void SetRandomSeed(std::optional<std::uint64_t> seed) { m_fixedSeed = seed; }

    // The folder the file dialogs open in: the last one a file was written to or read from.
    QString LastFolder() const { return m_lastFolder; }
    void SetLastFolder(const QString& folder) { m_lastFolder = folder; }
    // Where the teacher picks a file to write (default: the file dialog); empty: cancelled.
    using TFileChooser = std::function<QString(const QString& title, const QString& suggested,
                                               const QString& filter)>;
    void SetSaveFileChooser(TFileChooser choose) { m_chooseSaveFile = std::move(choose); }
    QString ChooseSaveFile(const QString& title, const QString& suggested, const QString& filter);
    // Where the teacher picks a file to read (default: the file dialog); empty: cancelled.
    void SetOpenFileChooser(TFileChooser choose) { m_chooseOpenFile = std::move(choose); }
    // Where the teacher picks the files of a scan (default: the file dialog); empty: cancelled.
    using TFilesChooser = std::function<QStringList(const QString& title, const QString& folder,
                                                    const QString& filter)>;
    void SetScanFilesChooser(TFilesChooser choose) { m_chooseScanFiles = std::move(choose); }
    // The scan read last (ファイル → スキャンを読み込む…), or none.
    std::shared_ptr<const TScanResult> LastScan() const { return m_lastScan; }
    QStringList LastScanFiles() const { return m_lastScanFiles; }
    // The file name offered for the sheet as a PDF: in the last folder, named after the day.
    QString SuggestedPdfPath(const QString& stem) const;

    // Hooks for tests and tools: called inside printing, after the page is drawn; and
    // where an error box would be shown (the default shows the box).
    void SetOnPrinting(std::function<void()> hook) { m_onPrinting = std::move(hook); }
    void SetErrorReporter(std::function<void(const QString&)> reporter) {
        m_reportError = std::move(reporter);
    }
    // Where a notice after a successful print is given (the default shows an information box).
    void SetNoticeReporter(std::function<void(const QString&)> reporter) {
        m_reportNotice = std::move(reporter);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildSheet();
    void buildButtonRow();
    void buildSettingsPanel();
    void buildMenuBar();
    void connectHandlers();
    TSheetLabel* addLabel(QPoint topLeft, const QFont& font, const QString& caption);
    void sheetChanged();
    void commitTyping();
    void writeAllSummaryPieces();
    void applyEndsAndMargins(bool withMargins, bool figuresFirst);
    std::uint64_t nextSeed();
    // Six problems from the generator seeded with seed, into the table and onto the rulers.
    void drawProblems(std::uint64_t seed);
    // The problems as the table and the rulers hold them, to put back after a class set.
    struct ProblemCells {
        QString lengthCell;
        QString startCell;
        std::int32_t length = 0;
        std::int32_t start = 0;
    };
    using Problems = std::array<ProblemCells, 6>;
    Problems currentProblems() const;
    void restoreProblems(const Problems& problems);
    void paintSheetTexts(QPainter& painter, const TSheetLabel* except) const;
    void paintRulers(QPainter& painter) const;
    // Makes the printer if it was not made yet, asking the print server with a bound first: an
    // error message (kPrintCancelled after 中止), or empty.
    QString preparePrinter();
    // How printing waits for the print server: the window keeps answering and offers 中止.
    TPrintServerWaiter printServerWaiter();
    void reportError(const QString& message);
    // The folder a file dialog opens in.
    QString startFolder() const;
    void reportNotice(const QString& message);
    // The grading window's prompts: this window's file chooser and reporters.
    TGradingOpening gradingOpening();
    // Shows a grading window opened for this window (deleted when closed); none: nothing.
    void showGradingWindow(std::unique_ptr<TGradingWindow> window);
    // Brings the open grading window of that grading file to the front; false for none.
    bool raiseGradingWindow(const QString& gradingPath);

    QScrollArea* m_scroll = nullptr;  // the window's; none in a form for files
    TSheetView* m_sheet = nullptr;
    std::vector<std::unique_ptr<TSheetLabel>> m_labels;
    std::unique_ptr<TStringGrid> m_grid;
    mutable std::unique_ptr<QPrinter> m_printer;
    TSettingsSummary m_summary;
    int m_divisionStep = 0;
    std::optional<std::uint64_t> m_fixedSeed;
    std::uint64_t m_renewCount = 0;
    std::function<void()> m_onPrinting;
    std::function<void(const QString&)> m_reportError;
    std::function<void(const QString&)> m_reportNotice;
    Problems m_problemsBeforeSet;
    TFileChooser m_chooseSaveFile;
    TFileChooser m_chooseOpenFile;
    QString m_lastFolder;
    TFilesChooser m_chooseScanFiles;
    std::shared_ptr<const TScanResult> m_lastScan;
    QStringList m_lastScanFiles;
};
