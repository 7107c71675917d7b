// The menu bar: its ファイル menu and shortcuts, the sheet as a PDF file, and class sets made
// through the まとめて印刷 dialog.

#include <gtest/gtest.h>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDate>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMap>
#include <QMenu>
#include <QMenuBar>
#include <QPageSize>
#include <QPrinter>
#include <QProgressDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBrowser>

#include <functional>
#include <string>

#include "controls/radio_group.h"
#include "controls/spin_edit.h"
#include "form_fixture.h"
#include "model/class_set.h"
#include "model/set_code.h"
#include "named_rows.h"
#include "pdf_tools.h"
#include "problem_cells.h"
#include "ruler/measure.h"
#include "worksheet/class_set_dialog.h"
#include "worksheet/form_oxtavel.h"
#include "worksheet/help_dialogs.h"
#include "worksheet/scan_dialog.h"
#include "worksheet/sheet_label.h"

namespace {

using ::PrintTo;  // a failing row prints its name
using form_test::FormFixture;
using form_test::FormTable;
using form_test::kEventTimeoutMs;
using form_test::ModalDialogWatcher;
using pdf_tools::pageText;
using pdf_tools::pdfPages;
using pdf_tools::pdfPageSize;

// Drives the form's commands by action, key and dialog, then judges them by the files written, the
// problem cells, the captions and the collected errors. Lambdas stand in for the file choosers,
// and a ModalDialogWatcher answers a modal dialog, so both must be in place before the command is
// triggered. Problem cells read before and after a command tell those that keep the sheet from
// those that draw new problems. The dialog also has tests without the form, in which its warnings
// and questions are collected in lists. This helper finds the bar's first menu, or gives null when
// the bar is empty.
QMenu* fileMenu(const TFormOxtavel& form) {
    return form.MenuBar->actions().value(0) ? form.MenuBar->actions().value(0)->menu() : nullptr;
}

// ---------------------------------------------------------------------------------------------
// The ファイル menu.

TEST_F(FormFixture, FileMenuHoldsTheCommandsInOrderWithTheirShortcuts) {
    // An assertion that ends the test, because the next lines index both entries directly.
    ASSERT_EQ(form->MenuBar->actions().size(), 2);
    EXPECT_EQ(form->MenuBar->actions()[0]->text(), QStringLiteral("ファイル(&F)"));
    EXPECT_EQ(form->MenuBar->actions()[1]->text(), QStringLiteral("ヘルプ(&E)"));
    QMenu* menu = fileMenu(*form);
    ASSERT_NE(menu, nullptr);
    // One expected command. The pointer ties a place in the menu to the form's own action, and an
    // empty key sequence demands that the command has no shortcut.
    struct Item {
        QAction* action;
        QString caption;
        QKeySequence shortcut;
    };
    const Item items[] = {
        {form->ActionClassSet, QStringLiteral("まとめて印刷"),
         QKeySequence(QStringLiteral("Ctrl+Shift+P"))},
        {form->ActionReadScan, QStringLiteral("スキャンを読み込む"), QKeySequence()},
        {form->ActionOpenGrading, QStringLiteral("採点を開く"), QKeySequence()},
        {form->ActionSavePdf, QStringLiteral("PDFに保存"), QKeySequence(QStringLiteral("Ctrl+S"))},
        {form->ActionPrint, QStringLiteral("印刷"), QKeySequence(QStringLiteral("Ctrl+P"))},
        {form->ActionPrinterSetup, QStringLiteral("プリンタの設定"), QKeySequence()},
        {form->ActionOpenSettings, QStringLiteral("設定を開く"),
         QKeySequence(QStringLiteral("Ctrl+O"))},
        {form->ActionSaveSettings, QStringLiteral("設定を保存"), QKeySequence()},
        {form->ActionQuit, QStringLiteral("終了"), QKeySequence(QStringLiteral("Ctrl+Q"))},
    };
    // Separators are left out, so commands can be regrouped without touching the table, while
    // their order still counts.
    QList<QAction*> commands;
    for (QAction* action : menu->actions())
        if (!action->isSeparator()) commands << action;
    // The loop below uses one index for both lists, so unequal lengths have to stop the test here.
    ASSERT_EQ(commands.size(), qsizetype(std::size(items)));
    for (qsizetype i = 0; i < commands.size(); ++i) {
        SCOPED_TRACE(items[i].caption.toStdString());
        EXPECT_EQ(commands[i], items[i].action);
        // Just the beginning is compared, which leaves room for an ellipsis or a bracketed Alt
        // letter after the caption.
        EXPECT_TRUE(commands[i]->text().startsWith(items[i].caption));
        EXPECT_EQ(commands[i]->shortcut(), items[i].shortcut);
    }
}

// Alt with a letter reaches one place only: the menu's letter is none of the sheet's.
TEST_F(FormFixture, NoAltKeyReachesTwoPlaces) {
    // Upper-case Alt letter to the places that claim it. Two entries under one letter are a clash,
    // and the names are kept for the failure message.
    QMap<QChar, QStringList> owners;
    // A doubled ampersand is a literal one, so both are skipped. In "A&&B(&C)" the pair at 1 and 2
    // is passed over and the ampersand at 5 records C. The bound i + 1 keeps the look ahead inside
    // the text, so an ampersand at the very end claims nothing.
    auto collect = [&owners](const QString& text, const QString& owner) {
        for (qsizetype i = 0; i + 1 < text.size(); ++i) {
            if (text[i] != u'&') continue;
            if (text[i + 1] == u'&') {
                ++i;
                continue;
            }
            owners[text[i + 1].toUpper()] << owner;
        }
    };
    // The search goes down through all levels of children. A QMenu has a title of its own, so
    // counting it here and again through the bar's action below would give one letter two owners.
    for (QWidget* w : form->findChildren<QWidget*>()) {
        if (qobject_cast<QMenuBar*>(w) || qobject_cast<QMenu*>(w)) continue;
        // Buttons and labels carry their letter in "text", group boxes in "title". A widget
        // without the property returns an invalid QVariant and is passed over.
        for (const char* property : {"text", "title"}) {
            const QVariant value = w->property(property);
            if (value.isValid()) collect(value.toString(), w->metaObject()->className());
        }
    }
    for (QAction* action : form->MenuBar->actions())
        collect(action->text(), QStringLiteral("menu ") + action->text());
    // Without these two checks the loop below would pass on an empty map, or on one that lacks the
    // menu bar's letters.
    ASSERT_FALSE(owners.isEmpty());
    EXPECT_TRUE(owners.contains(u'F'));
    for (auto it = owners.cbegin(); it != owners.cend(); ++it)
        EXPECT_EQ(it.value().size(), 1) << "Alt+" << QString(it.key()).toStdString() << ": "
                                        << it.value().join(u',').toStdString();
}

// One shortcut and how its effect is seen. The preparation may be null. The done function is
// polled until it returns true, so it must only look at the window and the folder and change
// neither.
struct ShortcutRow {
    std::string name;
    QKeyCombination key;
    // Prepares the window; the folder is the test's own.
    std::function<void(TFormOxtavel&, const QString& dir)> before;
    // Whether the command was carried out: the problems before the key, and whether the class
    // set dialog opened (the test cancels it).
    std::function<bool(const TFormOxtavel&, const QString& dir, const QStringList& cells,
                       bool classSetDialog)>
        done;
};

class Shortcut : public FormTable<ShortcutRow> {};

// Prepares the window, notes the problems, presses the key and then polls the row's done function
// until it holds or the time runs out. Polling lets a command finish after the key click has
// returned.
TEST_P(Shortcut, TheKeyDoesWhatItsCommandDoes) {
    const ShortcutRow& row = GetParam();
    // Qt matches a shortcut against the active window, so on a platform that does not activate it
    // a failure would say nothing about the command.
    ASSERT_TRUE(windowActive) << "the platform does not activate the window";
    QTemporaryDir dir;
    if (row.before) row.before(*form, dir.path());
    // Read after the row's preparation and before the key, so that a difference is the key's doing
    // and not the set-up's.
    const QStringList cells = problemCells(*form);
    // Must exist before the key is pressed, because a modal dialog holds the test until something
    // answers it. Rows that expect no dialog ignore the flag.
    ModalDialogWatcher<TClassSetDialog> classSetDialog(
        [](TClassSetDialog& dialog) { dialog.reject(); });
    // With the focus on a button, no text field can take the key for itself before the shortcut
    // sees it.
    form->ButtonNew->setFocus(Qt::OtherFocusReason);

    QTest::keyClick(form.get(), row.key.key(), row.key.keyboardModifiers());

    EXPECT_TRUE(
        QTest::qWaitFor([&] { return row.done(*form, dir.path(), cells, classSetDialog.found()); },
                        kEventTimeoutMs));
    // The Alt+F row leaves the menu open, and an open popup keeps hold of keyboard and mouse, so
    // it is closed before the fixture is taken down.
    if (QMenu* menu = fileMenu(*form)) menu->close();
}

// The name is read byte by byte as Latin-1, so a Japanese file name passed here would come out
// garbled.
QString inDir(const QString& dir, const char* name) {
    return QDir(dir).filePath(QString::fromLatin1(name));
}

// The print and save rows are opposites: both want a file, but printing must change the problem
// cells and saving must leave them. GoogleTest needs the names from rowName to be unique and made
// of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Table, Shortcut,
    testing::Values(
        ShortcutRow{"CtrlPPrintsAndDrawsNewProblems", Qt::CTRL | Qt::Key_P,
                    [](TFormOxtavel& f, const QString& dir) {
                        // Output goes to a PDF file, so the row needs no real printer and has
                        // something to look for.
                        f.Printer().setOutputFormat(QPrinter::PdfFormat);
                        f.Printer().setOutputFileName(inDir(dir, "printed.pdf"));
                    },
                    [](const TFormOxtavel& f, const QString& dir, const QStringList& cells, bool) {
                        // QFileInfo gives size 0 for a missing file, so one comparison covers both
                        // "not there yet" and "still empty". A new object is made at each poll, so
                        // no old size is remembered.
                        return QFileInfo(inDir(dir, "printed.pdf")).size() > 0 &&
                               problemCells(f) != cells;
                    }},
        ShortcutRow{"CtrlSSavesTheSheetOnScreen", Qt::CTRL | Qt::Key_S,
                    [](TFormOxtavel& f, const QString& dir) {
                        // The folder is captured by value because the chooser is called after this
                        // function has returned, when the string behind the reference parameter is
                        // gone.
                        f.SetSaveFileChooser([dir](const QString&, const QString&, const QString&) {
                            return inDir(dir, "saved.pdf");
                        });
                    },
                    [](const TFormOxtavel& f, const QString& dir, const QStringList& cells, bool) {
                        return QFileInfo(inDir(dir, "saved.pdf")).size() > 0 &&
                               problemCells(f) == cells;
                    }},
        ShortcutRow{"CtrlShiftPOpensTheClassSetDialog", Qt::CTRL | Qt::SHIFT | Qt::Key_P, nullptr,
                    [](const TFormOxtavel& f, const QString&, const QStringList& cells,
                       bool dialog) { return dialog && problemCells(f) == cells; }},
        ShortcutRow{"CtrlQClosesTheWindow", Qt::CTRL | Qt::Key_Q, nullptr,
                    [](const TFormOxtavel& f, const QString&, const QStringList&, bool) {
                        // The fixture still owns the form after the window closes, so it can be
                        // asked whether it is visible.
                        return !f.isVisible();
                    }},
        ShortcutRow{"AltFOpensTheFileMenu", Qt::ALT | Qt::Key_F, nullptr,
                    [](const TFormOxtavel& f, const QString&, const QStringList&, bool) {
                        return fileMenu(f) && fileMenu(f)->isVisible();
                    }}),
    rowName<ShortcutRow>);

// ---------------------------------------------------------------------------------------------
// ヘルプ: the guide in the program, and what the program is.

TEST_F(FormFixture, F1ShowsTheGuideInJapaneseAndEnglish) {
    ASSERT_TRUE(windowActive) << "the platform does not activate the window";
    QString shown;
    // The text is copied while the dialog is open, since the browser may not outlive it. A dialog
    // without a browser is rejected all the same, so the test goes on to fail on the topics
    // instead of hanging.
    ModalDialogWatcher<QDialog> watcher([&](QDialog& dialog) {
        if (auto* browser = dialog.findChild<QTextBrowser*>()) shown = browser->toPlainText();
        dialog.reject();
    });
    QTest::keyClick(form.get(), Qt::Key_F1);
    EXPECT_TRUE(QTest::qWaitFor([&] { return watcher.found(); }, kEventTimeoutMs));
    // Every command the guide explains, in both languages.
    for (const char* topic :
         {"使い方（先生向け）", "まとめて印刷", "セット番号", "設定を保存", "ダブルクリック",
          "印刷できないとき", "Guide for teachers", "Set codes", "When printing fails"})
        EXPECT_TRUE(shown.contains(QString::fromUtf8(topic))) << topic;
}

TEST(About, SaysTheVersionTheLicenceAndWhereTheSourceLives) {
    const QString about = AboutText();
    // Compared with the build's macro and not a written number, so a new version needs no change
    // here.
    EXPECT_TRUE(about.contains(QStringLiteral(OXTAVEL_VERSION))) << about.toStdString();
    EXPECT_TRUE(about.contains(QStringLiteral("MIT")));
    EXPECT_TRUE(about.contains(QStringLiteral("https://"))) << about.toStdString();
}

// ---------------------------------------------------------------------------------------------
// PDFに保存: the sheet on screen, unchanged, as one page.

TEST_F(FormFixture, SaveAsPdfOffersADatedNameAndWritesTheSheetOnScreen) {
    QTemporaryDir dir;
    form->SetLastFolder(dir.path());
    QString offered;
    QString title;
    const QString path = dir.filePath(QStringLiteral("sheet.pdf"));
    // The path returned differs from the name offered, so finding the file there shows that the
    // user's choice is used and not the suggestion.
    form->SetSaveFileChooser([&](const QString& t, const QString& suggested, const QString&) {
        title = t;
        offered = suggested;
        return path;
    });
    const QStringList cells = problemCells(*form);
    form->MenuSavePdfClick(form->ActionSavePdf);

    EXPECT_EQ(title, QStringLiteral("PDFに保存"));
    // Both sides are made absolute, so a difference in the way the folder is written does not
    // count.
    EXPECT_EQ(QFileInfo(offered).absolutePath(), QFileInfo(dir.path()).absoluteFilePath());
    // The name has to end in today's date as yyyy-MM-dd followed by the suffix; what comes before
    // the date is left open.
    EXPECT_TRUE(
        offered.endsWith(QDate::currentDate().toString(Qt::ISODate) + QStringLiteral(".pdf")))
        << offered.toStdString();
    EXPECT_EQ(pdfPages(path), 1);
    EXPECT_EQ(problemCells(*form), cells) << "saving is no reason for new problems";
    EXPECT_TRUE(errors.isEmpty());
}

TEST_F(FormFixture, SaveAsPdfThatCannotBeWrittenNamesTheFileAndCancelWritesNothing) {
    QTemporaryDir dir;
    // A file in a folder that does not exist cannot be created whatever rights the test runs with,
    // which makes this failure dependable.
    const QString missing = dir.filePath(QStringLiteral("no such folder/sheet.pdf"));
    form->SetSaveFileChooser(
        [&](const QString&, const QString&, const QString&) { return missing; });
    form->MenuSavePdfClick(form->ActionSavePdf);
    ASSERT_EQ(errors.size(), 1);
    // The message shows the path with the platform's own separators, so the expected path is
    // converted before the search.
    EXPECT_TRUE(errors[0].contains(QDir::toNativeSeparators(missing))) << errors[0].toStdString();

    // An empty path is how a chooser reports cancelling. The count staying at 1 below means that
    // cancelling added no error.
    form->SetSaveFileChooser(
        [](const QString&, const QString&, const QString&) { return QString(); });
    form->MenuSavePdfClick(form->ActionSavePdf);
    EXPECT_EQ(errors.size(), 1);
    // The listing takes in folders too, so it also shows that the failed save did not create the
    // missing one.
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).isEmpty());
}

// ---------------------------------------------------------------------------------------------
// 設定を開く and 設定を保存.

TEST_F(FormFixture, OpenSettingsSetsThePanelFromTheFileAndRemembersItsFolder) {
    // The example file itself is opened, so the test fails as well when that example no longer
    // loads.
    const QString file = QStringLiteral(OXTAVEL_EXAMPLES_DIR "/grade2-whole-centimetres.oxtavel");
    QString offeredFolder;
    form->SetOpenFileChooser([&](const QString&, const QString& folder, const QString& filter) {
        offeredFolder = folder;
        EXPECT_TRUE(filter.contains(QStringLiteral("*.oxtavel"))) << filter.toStdString();
        return file;
    });
    const TSheetSettings before = form->CurrentSettings();
    form->MenuOpenSettingsClick(form->ActionOpenSettings);
    EXPECT_TRUE(errors.isEmpty()) << errors.join(u'\n').toStdString();
    EXPECT_FALSE(offeredFolder.isEmpty());
    const TSheetSettings after = form->CurrentSettings();
    // Whole centimetres: a step of 10 mm, so every bar is a whole number of centimetres.
    EXPECT_NE(after.step, before.step);
    // A bar of 70 leaves 0 and passes; one of 73 leaves 3 and fails.
    for (TMeasure* ruler : form->Rulers()) EXPECT_EQ(ruler->BarLength() % 10, 0);
    EXPECT_TRUE(form->LabelHyoudai1->Caption().contains(QStringLiteral("刻み:10mm")))
        << form->LabelHyoudai1->Caption().toStdString();
    EXPECT_EQ(form->LastFolder(), QFileInfo(file).absolutePath());
}

TEST_F(FormFixture, OpenSettingsWithASlipChangesNothingAndSaysWhere) {
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("slip.oxtavel"));
    {
        // The inner block closes the file, so its bytes are written out before the form reads it.
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        // The valid step comes before the unknown key on purpose: a reader that applied lines as
        // it went would have changed the panel by the time it reached the slip.
        out.write("[oxtavel]\nversion = 1\nstep = 10\ncolour = red\n");
    }
    form->SetOpenFileChooser([&](const QString&, const QString&, const QString&) { return file; });
    const QString line = form->LabelHyoudai1->Caption();
    const QStringList cells = problemCells(*form);
    form->MenuOpenSettingsClick(form->ActionOpenSettings);
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors[0].contains(QDir::toNativeSeparators(file))) << errors[0].toStdString();
    EXPECT_TRUE(errors[0].contains(QStringLiteral("colour"))) << errors[0].toStdString();
    // The caption and the cells together show that the file is taken whole or not at all.
    EXPECT_EQ(form->LabelHyoudai1->Caption(), line);
    EXPECT_EQ(problemCells(*form), cells);
}

// Saves from one form and opens in another whose panel was never touched, so matching values there
// can only have come through the file or from that form's defaults.
TEST_F(FormFixture, SaveSettingsAddsTheSuffixAndOpensAgainToTheSamePanel) {
    QTemporaryDir dir;
    form->RadioGroupUnit->SetItemIndex(2);
    form->RadioGroupBarColor->SetItemIndex(1);
    form->SpinEditStandard->SetValue(20);
    form->SetSaveFileChooser([&](const QString&, const QString& suggested, const QString&) {
        EXPECT_TRUE(suggested.endsWith(QStringLiteral(".oxtavel"))) << suggested.toStdString();
        // The chosen name has no suffix, so "class 3" must become "class 3.oxtavel" on disk.
        return dir.filePath(QStringLiteral("class 3"));
    });
    form->MenuSaveSettingsClick(form->ActionSaveSettings);
    const QString saved = dir.filePath(QStringLiteral("class 3.oxtavel"));
    ASSERT_TRUE(QFileInfo::exists(saved));
    EXPECT_TRUE(errors.isEmpty()) << errors.join(u'\n').toStdString();

    // This form is made outside the fixture, so it needs its own error reporter and chooser. Its
    // errors join the fixture's list, which must still be empty when the last part of the test
    // counts one.
    TFormOxtavel other;
    other.SetErrorReporter([this](const QString& message) { errors << message; });
    other.SetOpenFileChooser([&](const QString&, const QString&, const QString&) { return saved; });
    other.MenuOpenSettingsClick(other.ActionOpenSettings);
    EXPECT_TRUE(errors.isEmpty()) << errors.join(u'\n').toStdString();
    EXPECT_EQ(other.LabelHyoudai1->Caption(), form->LabelHyoudai1->Caption());
    EXPECT_EQ(other.RadioGroupUnit->ItemIndex(), 2);
    EXPECT_EQ(other.SpinEditStandard->Value(), 20);

    const QString unwritable = dir.filePath(QStringLiteral("no such folder/x.oxtavel"));
    form->SetSaveFileChooser(
        [&](const QString&, const QString&, const QString&) { return unwritable; });
    form->MenuSaveSettingsClick(form->ActionSaveSettings);
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors[0].contains(QDir::toNativeSeparators(unwritable)))
        << errors[0].toStdString();
}

// ---------------------------------------------------------------------------------------------
// The まとめて印刷 dialog by itself.

class ClassSetDialogTest : public testing::Test {
protected:
    // Warnings and questions go into lists, so no message box can hold up a test. The asker reads
    // the replace flag when it is called, which lets a test set its answer after this set-up has
    // run.
    void SetUp() override {
        dialog.SetWarner([this](const QString& message) { warnings << message; });
        dialog.SetAsker([this](const QString& question) {
            questions << question;
            return replace;
        });
        dialog.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
        // Only recorded here: a test that types with the keyboard asserts it, and the others can
        // run on a platform that does not activate windows.
        active = QTest::qWaitForWindowActive(&dialog);
    }

    TClassSetDialog dialog{QStringLiteral("OfficePrinter"), QStringLiteral("/tmp/set.pdf")};
    QStringList warnings;
    QStringList questions;
    bool replace = false;
    bool active = false;
};

TEST_F(ClassSetDialogTest, OpensWithThirtySheetsKeysAfterEachAndThePrinter) {
    const TClassSetChoice choice = dialog.Choice();
    EXPECT_EQ(choice.sheets, 30);
    EXPECT_EQ(choice.answers, TAnswerPlacement::Each);
    EXPECT_FALSE(choice.toPdf);
    EXPECT_TRUE(choice.code.isEmpty());
    EXPECT_TRUE(dialog.RadioPrinter->text().contains(QStringLiteral("OfficePrinter")));
    // The limits are compared with the shared constants, so the dialog cannot drift from them
    // unnoticed.
    EXPECT_EQ(dialog.SpinSheets->minimum(), kMinSheets);
    EXPECT_EQ(dialog.SpinSheets->maximum(), kMaxSheets);
    EXPECT_EQ(dialog.ComboAnswers->count(), 4);
    EXPECT_EQ(QApplication::focusWidget(), dialog.SpinSheets);
}

// Keyboard alone: the number typed over the selection, the keys chosen in the list, the file
// output by its letter, a code typed as a teacher might, then Enter.
TEST_F(ClassSetDialogTest, KeyboardAloneChoosesEverythingAndEnterAccepts) {
    ASSERT_TRUE(active) << "the platform does not activate the dialog";
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("class 3"));
    // Sent to whatever has the focus, which tests where the dialog starts as well. If the 30 were
    // not selected, the digits would join it instead of giving 12.
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("12"));
    QTest::keyClick(&dialog, Qt::Key_A, Qt::AltModifier);
    ASSERT_EQ(QApplication::focusWidget(), dialog.ComboAnswers);
    // End goes to the last entry, expected below as the placement Only.
    QTest::keyClick(dialog.ComboAnswers, Qt::Key_End);
    QTest::keyClick(&dialog, Qt::Key_F, Qt::AltModifier);
    // A button's shortcut shows it pressed for a moment before the click takes effect, so the
    // state is polled and not read at once.
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialog.RadioPdf->isChecked(); }, kEventTimeoutMs));
    dialog.EditPdfPath->setFocus();
    // The field may already hold a suggested path; selecting all of it makes the typed one replace
    // it.
    dialog.EditPdfPath->selectAll();
    QTest::keyClicks(dialog.EditPdfPath, pdf);
    QTest::keyClick(&dialog, Qt::Key_C, Qt::AltModifier);
    ASSERT_EQ(QApplication::focusWidget(), dialog.EditCode);
    QTest::keyClicks(dialog.EditCode, QStringLiteral("7k2-mqx"));
    QTest::keyClick(dialog.EditCode, Qt::Key_Return);

    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_TRUE(warnings.isEmpty()) << warnings.join(u'\n').toStdString();
    const TClassSetChoice choice = dialog.Choice();
    EXPECT_EQ(choice.sheets, 12);
    EXPECT_EQ(choice.answers, TAnswerPlacement::Only);
    EXPECT_TRUE(choice.toPdf);
    // The path was typed without a suffix, so accepting must have added one.
    EXPECT_EQ(choice.pdfPath, QDir::fromNativeSeparators(pdf) + QStringLiteral(".pdf"));
    // The hyphen is dropped and the letters are raised: 7k2-mqx becomes 7K2MQX.
    EXPECT_EQ(choice.code, QStringLiteral("7K2MQX"));
}

struct SlipRow {
    std::string name;
    QString code;
    QString pdf;  // empty: the printer
    bool existing = false;
    bool replace = false;
    bool accepted = false;
    QString warningHas;  // empty: no warning
    bool asked = false;
};

// Keeps the dialog fixture's set-up and lists and adds nothing but the row parameter.
class ClassSetDialogSlip : public ClassSetDialogTest,
                           public testing::WithParamInterface<SlipRow> {};

// Fills in the row's choices, clicks OK and checks four results: whether the dialog accepted,
// whether it stays open, what it warned about and whether it asked before replacing a file.
TEST_P(ClassSetDialogSlip, AcceptingChecksTheChoiceFirst) {
    const SlipRow& row = GetParam();
    QTemporaryDir dir;
    replace = row.replace;
    dialog.EditCode->setText(row.code);
    // Null and empty differ here. QString() leaves the printer chosen, while a literal "" is not
    // null and means PDF output with no file name. A single dot stands for the folder itself.
    if (!row.pdf.isNull()) {
        dialog.RadioPdf->setChecked(true);
        const QString path = row.pdf.isEmpty() ? QString() : dir.filePath(row.pdf);
        if (row.existing) {
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        }
        dialog.EditPdfPath->setText(row.pdf == u"." ? dir.path() : path);
    }
    dialog.Buttons->button(QDialogButtonBox::Ok)->click();

    // A dialog still open also reads as not accepted, so the next line checks separately that a
    // refused choice keeps it on screen for correction.
    EXPECT_EQ(dialog.result() == QDialog::Accepted, row.accepted);
    EXPECT_EQ(dialog.isVisible(), !row.accepted);
    if (row.warningHas.isEmpty()) {
        EXPECT_TRUE(warnings.isEmpty()) << warnings.join(u'\n').toStdString();
    } else {
        ASSERT_EQ(warnings.size(), 1);
        EXPECT_TRUE(warnings[0].contains(row.warningHas)) << warnings[0].toStdString();
    }
    EXPECT_EQ(questions.size(), row.asked ? 1 : 0);
}

// The last field, asked, is false where a row leaves it out. The two rows with an existing file
// differ in the answer given: false refuses without a warning, true accepts, and both expect
// exactly one question.
INSTANTIATE_TEST_SUITE_P(
    Table, ClassSetDialogSlip,
    testing::Values(
        SlipRow{"EmptyCodeMakesANewSet", QString(), QString(), false, false, true, QString()},
        SlipRow{"CodeWithU", QStringLiteral("7K2MQU"), QString(), false, false, false,
                SetCodeRule()},
        SlipRow{"CodeTooShort", QStringLiteral("7K2"), QString(), false, false, false,
                QStringLiteral("7K2")},
        SlipRow{"LowerCaseCodeWithHyphen", QStringLiteral("7k2-mqx"), QString(), false, false, true,
                QString()},
        SlipRow{"NoFileName", QString(), QStringLiteral(""), false, false, false,
                QStringLiteral("PDFファイルの名前")},
        SlipRow{"FolderAsFile", QString(), QStringLiteral("."), false, false, false,
                QStringLiteral("フォルダ")},
        SlipRow{"NewFile", QString(), QStringLiteral("set.pdf"), false, false, true, QString()},
        SlipRow{"ExistingFileKept", QString(), QStringLiteral("set.pdf"), true, false, false,
                QString(), true},
        SlipRow{"ExistingFileReplaced", QString(), QStringLiteral("set.pdf"), true, true, true,
                QString(), true}),
    rowName<SlipRow>);

// 名簿…: the number of sheets becomes the number of pupils and the first names show; a list that
// cannot be read is said and the one before stays; 名簿を外す goes back to sheets without names.
TEST_F(ClassSetDialogTest, AClassListSetsOneSheetAPupilAndShowsTheFirstNames) {
    QTemporaryDir dir;
    // Returns the path once the file is closed. It uses EXPECT because an ASSERT returns without a
    // value, which a lambda that returns a string cannot do.
    const auto write = [&](const char* name, const QByteArray& bytes) {
        QFile file(dir.filePath(QString::fromLatin1(name)));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return file.fileName();
    };
    // The numbers have gaps and there is a heading row, so the expected 4 can come neither from
    // the last number, 9, nor from counting all 5 lines.
    const QString list =
        write("class.csv", QStringLiteral("出席番号,名前\n3,髙橋 一郎\n5,山﨑 花子\n"
                                          "8,佐藤 翔\n9,鈴木 美咲\n")
                               .toUtf8());
    const QString twice = write("twice.csv", QByteArray("1,a\n1,b\n"));
    QString chosen = list;
    // The variable is captured by reference, so assigning to it below changes what the next click
    // chooses.
    dialog.SetRosterChooser([&] { return chosen; });
    EXPECT_FALSE(dialog.ButtonNoRoster->isVisible());

    dialog.ButtonRoster->click();
    EXPECT_EQ(dialog.SpinSheets->value(), 4);
    EXPECT_FALSE(dialog.SpinSheets->isEnabled());
    EXPECT_TRUE(dialog.ButtonNoRoster->isVisible());
    EXPECT_EQ(dialog.LabelRoster->text(),
              QStringLiteral("4 人: 3 髙橋 一郎、5 山﨑 花子、8 佐藤 翔、…"));
    EXPECT_EQ(dialog.Choice().sheets, 4);
    ASSERT_EQ(dialog.Choice().pupils.size(), 4u);
    // The label stops after three names; the fourth pupil shows that the list itself is kept
    // whole.
    EXPECT_EQ(dialog.Choice().pupils[3].name, QStringLiteral("鈴木 美咲"));

    chosen = twice;
    dialog.ButtonRoster->click();
    ASSERT_EQ(warnings.size(), 1);
    // Lines are counted from 1: the second line repeats number 1 from the first, and the message
    // has to name both.
    EXPECT_TRUE(warnings[0].contains(QStringLiteral("2 行目: 出席番号 1 が 1 行目と同じです")))
        << warnings[0].toStdString();
    EXPECT_EQ(dialog.Choice().pupils.size(), 4u) << "the list before stays";

    dialog.ButtonNoRoster->click();
    EXPECT_TRUE(dialog.Choice().pupils.empty());
    EXPECT_TRUE(dialog.SpinSheets->isEnabled());
    // Taking the list away frees the field but leaves its number at 4; it does not return to 30.
    EXPECT_EQ(dialog.SpinSheets->value(), 4);
}

// Also covers spaces at the ends, which are trimmed, and a suffix in capitals, which is kept as
// typed. An empty name stays empty instead of becoming ".pdf", so a missing file name can still be
// told from a real one.
TEST(ClassSetDialogName, PdfSuffixIsAddedOnlyWhereThereIsNone) {
    EXPECT_EQ(WithPdfSuffix(QStringLiteral("/tmp/class 3")), QStringLiteral("/tmp/class 3.pdf"));
    EXPECT_EQ(WithPdfSuffix(QStringLiteral(" /tmp/set.pdf ")), QStringLiteral("/tmp/set.pdf"));
    EXPECT_EQ(WithPdfSuffix(QStringLiteral("/tmp/set.PDF")), QStringLiteral("/tmp/set.PDF"));
    EXPECT_EQ(WithPdfSuffix(QString()), QString());
}

// ---------------------------------------------------------------------------------------------
// まとめて印刷 from the menu, the dialog answered as a teacher would.

class ClassSetFromMenu : public FormFixture {
protected:
    // Answers the dialog with these choices once it opens, or cancels it.
    void answer(int sheets, TAnswerPlacement answers, const QString& pdf, const QString& code,
                bool cancel = false, bool scanMarks = true) {
        // Nothing is answered yet: the watcher acts when the test triggers the command and the
        // dialog opens. The choices are captured by value because this call's arguments are gone
        // by then. A second call replaces the watcher, so dialogSeen() speaks of the latest one.
        m_watcher =
            std::make_unique<ModalDialogWatcher<TClassSetDialog>>([=](TClassSetDialog& dialog) {
                EXPECT_TRUE(dialog.CheckScanMarks->isChecked()) << "marks are on by default";
                dialog.CheckScanMarks->setChecked(scanMarks);
                dialog.SpinSheets->setValue(sheets);
                // The combo box lists the placements in the enum's order, so the enum's number
                // serves as the index.
                dialog.ComboAnswers->setCurrentIndex(int(answers));
                if (pdf.isEmpty()) {
                    dialog.RadioPrinter->setChecked(true);
                } else {
                    dialog.RadioPdf->setChecked(true);
                    dialog.EditPdfPath->setText(pdf);
                }
                dialog.EditCode->setText(code);
                if (cancel)
                    dialog.reject();
                else
                    dialog.accept();
            });
    }
    bool dialogSeen() const { return m_watcher && m_watcher->found(); }

    QTemporaryDir dir;
    std::unique_ptr<ModalDialogWatcher<TClassSetDialog>> m_watcher;
};

TEST_F(ClassSetFromMenu, WritesTheSetToTheChosenFileInOrderAndThenShowsNewProblems) {
    const QString pdf = dir.filePath(QStringLiteral("set.pdf"));
    answer(3, TAnswerPlacement::Each, pdf, QStringLiteral("7K2MQX"));
    const QStringList cells = problemCells(*form);
    form->ActionClassSet->trigger();
    ASSERT_TRUE(dialogSeen());
    EXPECT_TRUE(errors.isEmpty()) << errors.join(u'\n').toStdString();
    // Three sheets, each followed by its key, make 6 pages: sheet n is on page 2n - 1 and its key
    // on page 2n, so sheet 2 is on page 3 and its key on page 4.
    ASSERT_EQ(pdfPages(pdf), 6);
    // A set's own PDF file is on landscape A4, whatever paper the printer has.
    const QSizeF a4 = QPageSize(QPageSize::A4).size(QPageSize::Point).transposed();
    // One point of tolerance allows for rounding of the page size in the file.
    EXPECT_NEAR(pdfPageSize(pdf).width(), a4.width(), 1.0);
    EXPECT_NEAR(pdfPageSize(pdf).height(), a4.height(), 1.0);
    EXPECT_TRUE(pageText(pdf, 3).contains(QStringLiteral("No. 2/3"))) << "sheet 2 third";
    EXPECT_TRUE(pageText(pdf, 4).contains(QStringLiteral("こたえ"))) << "its key fourth";
    EXPECT_TRUE(pageText(pdf, 1).contains(QStringLiteral("7K2MQX")));
    EXPECT_NE(problemCells(*form), cells);
    EXPECT_EQ(form->LastFolder(), QFileInfo(pdf).absolutePath());
}

// Printer set-up's file and paper: here Letter, which a PDF file of the set's own never has.
TEST_F(ClassSetFromMenu, AClassListGivesEachPupilTheirOwnNamedSheet) {
    const QString pdf = dir.filePath(QStringLiteral("named.pdf"));
    const QString list = dir.filePath(QStringLiteral("class.csv"));
    {
        QFile file(list);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // Here the list has no heading and ends its lines with CR LF, unlike the list in the
        // dialog's own test.
        file.write(QStringLiteral("4,髙橋 一郎\r\n7,山﨑 花子\r\n").toUtf8());
    }
    // Set directly and not through answer(), because this dialog has to be given a class list.
    // Capturing by reference works since the command is triggered while the test's variables still
    // exist.
    m_watcher = std::make_unique<ModalDialogWatcher<TClassSetDialog>>([&](TClassSetDialog& dialog) {
        EXPECT_TRUE(dialog.UseRoster(list));
        dialog.ComboAnswers->setCurrentIndex(int(TAnswerPlacement::None));
        dialog.RadioPdf->setChecked(true);
        dialog.EditPdfPath->setText(pdf);
        dialog.accept();
    });
    form->ActionClassSet->trigger();
    ASSERT_TRUE(dialogSeen());
    EXPECT_TRUE(errors.isEmpty()) << errors.join(u'\n').toStdString();
    ASSERT_EQ(pdfPages(pdf), 2);
    // Text taken from a PDF can have spaces or line breaks between its characters, so all white
    // space is removed and the expected strings are written without any.
    const QString second = pageText(pdf, 2).remove(QRegularExpression(QStringLiteral("\\s")));
    EXPECT_TRUE(second.contains(QStringLiteral("山﨑"))) << second.toStdString();
    // Pupil 7 is second in the list, so the page must show both the place, 2 of 2, and the number
    // from the file.
    EXPECT_TRUE(second.contains(QStringLiteral("No.2/2（出席番号7）"))) << second.toStdString();
    EXPECT_FALSE(second.contains(QStringLiteral("髙橋")));
}

TEST_F(ClassSetFromMenu, PrinterOutputFollowsPrinterSetUpsFileAndPaper) {
    const QString printed = dir.filePath(QStringLiteral("printed.pdf"));
    form->Printer().setOutputFormat(QPrinter::PdfFormat);
    form->Printer().setOutputFileName(printed);
    form->Printer().setPageSize(QPageSize(QPageSize::Letter));
    answer(2, TAnswerPlacement::End, QString(), QString());
    form->ActionClassSet->trigger();
    ASSERT_TRUE(dialogSeen());
    // Two sheets and then two keys make 4 pages. Page 3 is the first key, where keys after each
    // sheet would have put sheet 2.
    ASSERT_EQ(pdfPages(printed), 4);
    const QSizeF letter = QPageSize(QPageSize::Letter).size(QPageSize::Point).transposed();
    const QSizeF paper = pdfPageSize(printed);
    // Landscape Letter is 792 by 612 points and A4 about 842 by 595, so a tolerance of 1 still
    // tells them apart.
    EXPECT_NEAR(paper.width(), letter.width(), 1.0);
    EXPECT_NEAR(paper.height(), letter.height(), 1.0);
    EXPECT_TRUE(pageText(printed, 3).contains(QStringLiteral("こたえ")));
    // A new code was made, and it names every page.
    const QString footer = pageText(printed, 1);
    // The label is three characters and a space, so the code starts 4 after the place found. A
    // label that is not found gives -1 and has to stop the test before mid() is used.
    const qsizetype at = footer.indexOf(QStringLiteral("セット "));
    ASSERT_GE(at, 0) << footer.toStdString();
    // The code field was left empty, so the value cannot be known beforehand; what can be checked
    // is that it parses as a set code.
    EXPECT_TRUE(ParseSetCode(footer.mid(at + 4, kSetCodeLength)).has_value());
}

TEST_F(ClassSetFromMenu, CancelledDialogAndFailedFileKeepTheProblemsAndWriteNothing) {
    const QStringList cells = problemCells(*form);
    // The last argument cancels. The file name is filled in first, so the missing file is due to
    // the cancelling and not to an empty path.
    answer(3, TAnswerPlacement::Each, dir.filePath(QStringLiteral("set.pdf")), QString(), true);
    form->ActionClassSet->trigger();
    ASSERT_TRUE(dialogSeen());
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("set.pdf"))));
    EXPECT_TRUE(errors.isEmpty());

    const QString unwritable = dir.filePath(QStringLiteral("no such folder/set.pdf"));
    answer(3, TAnswerPlacement::Each, unwritable, QString());
    form->ActionClassSet->trigger();
    ASSERT_TRUE(dialogSeen());
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors[0].contains(QDir::toNativeSeparators(unwritable)))
        << errors[0].toStdString();
    // Compared with the cells read at the start, so neither the cancelled run nor the failed one
    // may have drawn new problems.
    EXPECT_EQ(problemCells(*form), cells);
}

// A long set shows its progress; cancelling there leaves no file and the problems as they were.
TEST_F(ClassSetFromMenu, ALongSetShowsProgressThatCancels) {
    const QString pdf = dir.filePath(QStringLiteral("set.pdf"));
    const QStringList cells = problemCells(*form);
    // The most sheets the dialog allows, each with its key, doubles the pages and gives the
    // progress dialog time to appear.
    answer(kMaxSheets, TAnswerPlacement::Each, pdf, QString());
    bool cancelShown = false;
    // Works beside the watcher set by answer(): the class set dialog is answered first, and this
    // one waits for the progress dialog that follows. The button is examined inside the callback,
    // while it is on screen, and the result is kept for later.
    ModalDialogWatcher<QProgressDialog> progress(
        [&](QProgressDialog& dialog) {
            const auto* cancel = dialog.findChild<QPushButton*>();
            cancelShown = cancel && cancel->isVisible() && cancel->text() == u"中止";
            dialog.cancel();
        },
        60'000);
    form->ActionClassSet->trigger();
    ASSERT_TRUE(dialogSeen());
    ASSERT_TRUE(progress.found()) << "no progress shown for 200 pages";
    EXPECT_TRUE(cancelShown);
    EXPECT_FALSE(QFileInfo::exists(pdf));
    // The whole folder is listed, so a partly written file left under another name would be
    // noticed too.
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).isEmpty());
    EXPECT_EQ(problemCells(*form), cells);
    EXPECT_TRUE(errors.isEmpty());
}

}  // namespace

// The set's marks follow the dialog's check box, and ファイル → スキャンを読み込む… reads the
// files chosen and shows what each page is: the marked set's pages, the unmarked one unreadable.
TEST_F(ClassSetFromMenu, MarksFollowTheCheckBoxAndTheScanIsReadBackFromTheMenu) {
    const QString marked = dir.filePath(QStringLiteral("marked.pdf"));
    const QString plain = dir.filePath(QStringLiteral("plain.pdf"));
    answer(2, TAnswerPlacement::None, marked, QStringLiteral("7K2MQX"));
    form->ActionClassSet->trigger();
    ASSERT_TRUE(dialogSeen());
    // The two trailing arguments are cancel and scanMarks: the dialog is accepted with the marks
    // switched off. The code is the same as before, so a difference in reading does not come from
    // the code.
    answer(1, TAnswerPlacement::None, plain, QStringLiteral("7K2MQX"), false, false);
    form->ActionClassSet->trigger();
    ASSERT_TRUE(dialogSeen());
    ASSERT_TRUE(errors.isEmpty()) << errors.join(u'\n').toStdString();

    QString chooserTitle;
    form->SetScanFilesChooser([&](const QString& title, const QString&, const QString&) {
        chooserTitle = title;
        return QStringList{marked, plain};
    });
    form->ActionReadScan->trigger();
    EXPECT_EQ(chooserTitle, QStringLiteral("スキャンを読み込む"));
    ASSERT_NE(form->LastScan(), nullptr);
    // No watcher is needed: the result dialog is still open, as a child of the form, after the
    // command has returned, so it can be searched for and read.
    auto* shown = form->findChild<TScanResultDialog*>();
    ASSERT_NE(shown, nullptr);
    // Pages follow the order of the files chosen: two from the marked file, then one from the
    // plain one.
    ASSERT_EQ(shown->ListPages->count(), 3);
    EXPECT_EQ(shown->ListPages->item(0)->text(), marked + QStringLiteral(" 1: シート 7K2MQX 1/2"));
    EXPECT_EQ(shown->ListPages->item(1)->text(), marked + QStringLiteral(" 2: シート 7K2MQX 2/2"));
    EXPECT_TRUE(
        shown->ListPages->item(2)->text().startsWith(plain + QStringLiteral(" 1: 読めない: ")));
    // The unreadable page is not counted, although it was printed with the same set code.
    EXPECT_TRUE(shown->LabelSummary->text().contains(QStringLiteral("セット 7K2MQX: 2 枚中 2 枚")))
        << shown->LabelSummary->text().toStdString();
    shown->close();

    // Cancelling the file dialog reads nothing and keeps what was read.
    const auto before = form->LastScan();
    form->SetScanFilesChooser(
        [](const QString&, const QString&, const QString&) { return QStringList(); });
    form->ActionReadScan->trigger();
    // The pointers are compared, so the form must still hold the very same result and not a new
    // one made from an empty list.
    EXPECT_EQ(form->LastScan(), before);
}
