// Class sets: the answer key against its sheet, sets made again from their code, the pages of
// a set in the chosen order, and a set that fails or is cancelled keeping the window's problems.
#include <gtest/gtest.h>
#include <QDir>
#include <QFileInfo>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "controls/radio_group.h"
#include "controls/spin_edit.h"
#include "model/answers.h"
#include "model/class_set.h"
#include "named_rows.h"
#include "output/sheet_pages.h"
#include "pdf_tools.h"
#include "problem_cells.h"
#include "ruler/fonts.h"
#include "ruler/measure.h"
#include "worksheet/form_oxtavel.h"
#include "worksheet/sheet_label.h"

namespace {

using ::PrintTo;
using pdf_tools::pagesText;
using pdf_tools::pageText;
using pdf_tools::pdfPages;

const QString kCode = QStringLiteral("7K2MQX");

bool isKeyRed(QRgb pixel) {
    return qRed(pixel) >= 150 && qGreen(pixel) <= 90 && qBlue(pixel) <= 90;
}

int redPixelsIn(const QImage& image, const QRect& area) {
    int count = 0;
    const QRect inside = area & image.rect();
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x)
            count += isKeyRed(image.pixel(x, y)) ? 1 : 0;
    return count;
}

// Ink of any colour: the pupil's page has none under its blanks.
int inkedPixelsIn(const QImage& image, const QRect& area) {
    int count = 0;
    const QRect inside = area & image.rect();
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x)
            count += image.pixel(x, y) != qRgb(255, 255, 255) ? 1 : 0;
    return count;
}

class ClassSet : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        m_form.SetRandomSeed(20261217);
    }

    QImage page(const TSetPage& setPage, const TPupil* pupil = nullptr) {
        QImage image(m_form.SheetRect().size(), QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        PaintSetPage(m_form, painter, setPage, 30, kCode, false, kSetMarkVersion, pupil);
        return image;
    }

    QString pdfPath() const { return m_dir.filePath(QStringLiteral("set.pdf")); }

    QTemporaryDir m_dir;
    TFormOxtavel m_form;
};

TEST_F(ClassSet, KeyHasTheSheetsBarsAndRedAnswersAndMarksThatThePupilsPageNeverHas) {
    // Bars that start away from the scale's zero, so that every key also has a mistake note.
    m_form.SpinEditStandard->SetValue(30);
    m_form.DrawSetSheet(kCode, 1);
    const QImage pupil = page({1, false});
    const QImage key = page({1, true});
    EXPECT_EQ(redPixelsIn(pupil, pupil.rect()), 0) << "red ink on a pupil's page";

    const auto rulers = m_form.Rulers();
    const auto blanks = m_form.AnswerLabels();
    for (std::size_t i = 0; i < rulers.size(); ++i) {
        SCOPED_TRACE(i + 1);
        const TMeasure* ruler = rulers[i];
        // Every blank has its answer, in red.
        EXPECT_GT(redPixelsIn(key, blanks[i]->Bounds()), 10);
        EXPECT_EQ(redPixelsIn(pupil, blanks[i]->Bounds()), 0);
        // Under it, the reading at the bar's end that a pupil might give.
        ASSERT_EQ(ruler->BarStartPoint(), 30);
        const QRect note(blanks[i]->Left(), blanks[i]->Bounds().bottom() + 1, blanks[i]->Width(),
                         14);
        EXPECT_GT(inkedPixelsIn(key, note), 30);
        EXPECT_EQ(inkedPixelsIn(pupil, note), 0);

        const TRect bar = BarRect(ruler->Mapping(), ruler->BarStartPoint(), ruler->BarLength(),
                                  ruler->MarginVertical(), ruler->RulerTopY());
        // The red lines run at the bar's first and last columns, below the bar, across the scale.
        const int scaleRow = ruler->Top() + ruler->RulerTopY() + 3;
        for (const int x : {bar.Left, bar.Right - 1}) {
            EXPECT_TRUE(isKeyRed(key.pixel(ruler->Left() + x, scaleRow))) << "column " << x;
            EXPECT_FALSE(isKeyRed(pupil.pixel(ruler->Left() + x, scaleRow)));
        }
        // The same bar on both: its inside columns are the same pixels.
        for (int x = bar.Left + 1; x < bar.Right - 1; ++x)
            for (int y = bar.Top; y < bar.Bottom; ++y)
                ASSERT_EQ(key.pixel(ruler->Left() + x, ruler->Top() + y),
                          pupil.pixel(ruler->Left() + x, ruler->Top() + y))
                    << "bar pixel " << x << "," << y;
    }
    // The key names itself where the pupil writes the date and name.
    EXPECT_GT(redPixelsIn(key, m_form.LabelGappiNamae->Bounds()), 50);
}

TEST_F(ClassSet, SameCodeGivesTheSameSheetsAnotherCodeOthers) {
    std::vector<QStringList> first;
    for (int sheet = 1; sheet <= 5; ++sheet) {
        m_form.DrawSetSheet(kCode, sheet);
        first.push_back(problemCells(m_form));
    }
    for (int sheet = 5; sheet >= 1; --sheet) {
        m_form.DrawSetSheet(kCode, sheet);
        EXPECT_EQ(problemCells(m_form), first[sheet - 1]) << "sheet " << sheet;
    }
    // A window made afresh, with another seed of its own, draws the same set.
    TFormOxtavel other;
    other.SetRandomSeed(1);
    other.Renew(nullptr);
    other.DrawSetSheet(kCode, 3);
    EXPECT_EQ(problemCells(other), first[2]);
    // The sheets of a set differ from each other, and another code gives other sheets.
    EXPECT_NE(first[0], first[1]);
    m_form.DrawSetSheet(QStringLiteral("0000AB"), 1);
    EXPECT_NE(problemCells(m_form), first[0]);
}

struct OrderRow {
    std::string name;
    TAnswerPlacement answers;
    std::vector<bool> keys;  // page by page: the key (true) or the pupil's sheet
};

class ClassSetOrder : public ClassSet, public testing::WithParamInterface<OrderRow> {};

TEST_P(ClassSetOrder, PagesComeInTheChosenOrder) {
    const OrderRow& row = GetParam();
    TClassSetRequest request;
    request.sheets = 2;
    request.answers = row.answers;
    request.code = kCode;
    const TPdfResult result = WriteClassSetPdf(m_form, pdfPath(), request);
    ASSERT_TRUE(result.written()) << result.reason.toStdString();
    ASSERT_EQ(pdfPages(pdfPath()), int(row.keys.size()));
    for (std::size_t p = 0; p < row.keys.size(); ++p) {
        const QString text = pageText(pdfPath(), int(p) + 1);
        EXPECT_EQ(text.contains(QStringLiteral("こたえ")), row.keys[p]) << "page " << p + 1;
        EXPECT_EQ(text.contains(QStringLiteral("名前")), !row.keys[p]) << "page " << p + 1;
        EXPECT_TRUE(text.contains(QStringLiteral("セット ") + kCode)) << "page " << p + 1;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, ClassSetOrder,
    testing::Values(OrderRow{"NoKeys", TAnswerPlacement::None, {false, false}},
                    OrderRow{
                        "EachSheetThenItsKey", TAnswerPlacement::Each, {false, true, false, true}},
                    OrderRow{"KeysAtTheEnd", TAnswerPlacement::End, {false, false, true, true}},
                    OrderRow{"KeysOnly", TAnswerPlacement::Only, {true, true}}),
    rowName<OrderRow>);

// Each key page names its own sheet and holds that sheet's answers, whichever order the keys
// come in: a key printed with another sheet's number or answers would grade a pupil wrongly.
TEST_F(ClassSet, EveryKeyPageCarriesItsOwnSheetsNumberAndAnswers) {
    constexpr int kSheets = 3;
    // Answers of the sheets as another window draws them from the code alone.
    TFormOxtavel other;
    std::vector<QStringList> answers(kSheets + 1);
    for (int sheet = 1; sheet <= kSheets; ++sheet) {
        other.DrawSetSheet(kCode, sheet);
        for (const TMeasure* ruler : other.Rulers())
            answers[sheet] << AnswerTexts(ruler->BarLength(), other.RadioGroupUnit->ItemIndex());
    }
    ASSERT_NE(answers[1], answers[2]);
    for (const TAnswerPlacement placement : {TAnswerPlacement::Each, TAnswerPlacement::End}) {
        TClassSetRequest request;
        request.sheets = kSheets;
        request.answers = placement;
        request.code = kCode;
        ASSERT_TRUE(WriteClassSetPdf(m_form, pdfPath(), request).written());
        const std::vector<TSetPage> pages = SetPageOrder(kSheets, placement);
        for (std::size_t p = 0; p < pages.size(); ++p) {
            if (!pages[p].key) continue;
            const int sheet = pages[p].sheet;
            SCOPED_TRACE(
                QStringLiteral("page %1, key of sheet %2").arg(p + 1).arg(sheet).toStdString());
            // The words pdftotext gives, without the spaces it puts between runs.
            const QString text =
                pageText(pdfPath(), int(p) + 1).remove(QRegularExpression(QStringLiteral("\\s")));
            EXPECT_TRUE(text.contains(QStringLiteral("こたえNo.%1").arg(sheet)))
                << text.toStdString();
            EXPECT_TRUE(text.contains(QStringLiteral("No.%1/%2").arg(sheet).arg(kSheets)));
            QString rest = text;
            for (const QString& answer : answers[sheet]) {
                const qsizetype at = rest.indexOf(answer);
                EXPECT_GE(at, 0) << "answer " << answer.toStdString() << " missing";
                if (at >= 0) rest = rest.mid(at + answer.size());
            }
        }
    }
}

TEST_F(ClassSet, HundredSheetsWithKeysAreTwoHundredPagesAndNewProblemsAfterwards) {
    const QStringList before = problemCells(m_form);
    TClassSetRequest request;
    request.sheets = kMaxSheets;
    request.answers = TAnswerPlacement::Each;
    request.code = kCode;
    int calls = 0;
    const TPdfResult result =
        WriteClassSetPdf(m_form, pdfPath(), request, [&](int done, int total) {
            ++calls;
            EXPECT_EQ(total, 200);
            EXPECT_EQ(done, calls);
            return true;
        });
    ASSERT_TRUE(result.written()) << result.reason.toStdString();
    EXPECT_EQ(pdfPages(pdfPath()), 200);
    EXPECT_EQ(calls, 200);
    EXPECT_NE(problemCells(m_form), before) << "the window shows new problems, as after 印刷";
}

TEST_F(ClassSet, CancelledSetLeavesNoFileAndKeepsTheWindowsProblems) {
    const QStringList before = problemCells(m_form);
    TClassSetRequest request;
    request.sheets = 5;
    request.code = kCode;
    const TPdfResult result =
        WriteClassSetPdf(m_form, pdfPath(), request, [](int done, int) { return done < 3; });
    EXPECT_EQ(result.status, TPdfResult::Status::Cancelled);
    EXPECT_FALSE(QFileInfo::exists(pdfPath()));
    EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{});
    EXPECT_EQ(problemCells(m_form), before);
}

TEST_F(ClassSet, FailedSetKeepsTheWindowsProblems) {
    const QStringList before = problemCells(m_form);
    TClassSetRequest request;
    request.sheets = 2;
    request.code = kCode;
    const TPdfResult result =
        WriteClassSetPdf(m_form, m_dir.filePath(QStringLiteral("no/such/folder/set.pdf")), request);
    EXPECT_EQ(result.status, TPdfResult::Status::Failed);
    EXPECT_FALSE(result.reason.isEmpty());
    EXPECT_EQ(problemCells(m_form), before);
}

// A run that only writes files draws its text unhinted (ruler/fonts.h). With fontconfig's slight
// hinting, as Debian sets it up, its pages must be the window's: the sheet's texts and figures,
// the key's answers and notes, the set's footer.
TEST_F(ClassSet, PagesOfARunWithoutAWindowAreTheWindowsPages) {
    TClassSetRequest request;
    request.sheets = 2;
    request.answers = TAnswerPlacement::Each;
    request.code = kCode;
    // Bars away from the scale's zero: every key has a mistake note.
    m_form.SpinEditStandard->SetValue(30);
    const QString windowPdf = m_dir.filePath(QStringLiteral("window.pdf"));
    ASSERT_TRUE(WriteClassSetPdf(m_form, windowPdf, request).written());
    EXPECT_EQ(m_form.SheetPlaces().smallFont.hintingPreference(), QFont::PreferDefaultHinting);

    SetTextForPaperOnly(true);
    struct Restore {
        ~Restore() { SetTextForPaperOnly(false); }
    } restore;
    TFormOxtavel paper(nullptr, TFormOxtavel::TUse::FilesOnly);
    paper.SpinEditStandard->SetValue(30);
    const QString paperPdf = m_dir.filePath(QStringLiteral("paper.pdf"));
    ASSERT_TRUE(WriteClassSetPdf(paper, paperPdf, request).written());
    const TSheetPlaces places = paper.SheetPlaces();
    EXPECT_EQ(places.smallFont.hintingPreference(), QFont::PreferNoHinting);
    EXPECT_EQ(places.headingFont.hintingPreference(), QFont::PreferNoHinting);
    EXPECT_EQ(places.problems[0].blankFont.hintingPreference(), QFont::PreferNoHinting);

    ASSERT_EQ(pdfPages(windowPdf), 4);
    ASSERT_EQ(pdfPages(paperPdf), 4);
    std::vector<QImage> fromWindow, fromPaper;
    for (int page = 1; page <= 4; ++page) {
        fromWindow.push_back(pdf_tools::pageImage(windowPdf, page, 150));
        fromPaper.push_back(pdf_tools::pageImage(paperPdf, page, 150));
    }
    for (std::size_t i = 0; i < fromWindow.size(); ++i) {
        EXPECT_EQ(fromPaper[i], fromWindow[i]) << "page " << i + 1;
        EXPECT_GT(inkedPixelsIn(fromWindow[i], fromWindow[i].rect()), 10000) << "page " << i + 1;
    }
    // Each sheet, then its key: the keys' red answers are there to compare.
    for (std::size_t i = 1; i < fromWindow.size(); i += 2)
        EXPECT_GT(redPixelsIn(fromWindow[i], fromWindow[i].rect()), 100) << "page " << i + 1;
}

// ---------------------------------------------------------------------------------------------
// Sheets printed for a class list

// The pixels where two pages differ.
QRect differenceBounds(const QImage& a, const QImage& b) {
    QRect bounds;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (a.pixel(x, y) != b.pixel(x, y)) bounds |= QRect(x, y, 1, 1);
    return bounds;
}

struct NameRow {
    std::string name;
    QString pupilName;
    bool fillsTheField;  // too long for the field at the line's size: made to fit it
};

class PupilName : public ClassSet, public testing::WithParamInterface<NameRow> {};

// The name stands in the name field after "名前", whole, on the sheet and in red on its key: the
// pixels it changes all lie in the field, a long one reaching its right end rather than running
// past it, a short one at the line's own size.
TEST_P(PupilName, StandsWholeInTheNameFieldOnTheSheetAndItsKey) {
    const NameRow& row = GetParam();
    m_form.DrawSetSheet(kCode, 3);
    const TSheetPlaces places = m_form.SheetPlaces();
    const QRectF field = places.nameField;
    ASSERT_GT(field.width(), 100) << "the field after 名前";
    const QRect allowed = field.toAlignedRect().adjusted(-1, -1, 1, 3);  // a glyph's descent
    const TPupil pupil{12, row.pupilName, {}};
    for (const bool key : {false, true}) {
        SCOPED_TRACE(key ? "key" : "sheet");
        const QImage without = page({3, key});
        const QImage with = page({3, key}, &pupil);
        const QRect ink = differenceBounds(without, with);
        ASSERT_FALSE(ink.isEmpty());
        // The footer changes too (the attendance number): only the name's ink is near the field.
        QRect name;
        for (int y = 0; y < with.height() && y < field.bottom() + 10; ++y)
            for (int x = 0; x < with.width(); ++x)
                if (with.pixel(x, y) != without.pixel(x, y)) name |= QRect(x, y, 1, 1);
        EXPECT_TRUE(allowed.contains(name)) << "name ink " << name.x() << "," << name.y() << " "
                                            << name.width() << "x" << name.height();
        if (row.fillsTheField) {
            EXPECT_GT(name.right(), field.right() - field.width() * 0.15);
        } else {
            EXPECT_LT(name.right(), field.right() - field.width() * 0.15);
        }
        // Kanji at the line's size stand most of its ascent tall; a name made smaller does not.
        const QFontMetricsF metrics(places.nameFont);
        if (!row.fillsTheField) EXPECT_GT(name.height(), metrics.ascent() * 0.7);
        if (key) EXPECT_GT(redPixelsIn(with, name), 20) << "the key's name is in its red";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Names, PupilName,
    testing::Values(
        NameRow{"Short", QStringLiteral("山田 花子"), false},
        NameRow{"ThirtyKanji",
                QStringLiteral("髙﨑髙﨑髙﨑髙﨑髙﨑髙﨑髙﨑髙﨑髙﨑髙﨑髙﨑髙﨑髙﨑髙﨑髙﨑"),
                true},
        NameRow{"ThirtyLatinLetters", QStringLiteral("Alexandria Wolfeschlegelsteinh"), true},
        NameRow{"JustOverTheField", QStringLiteral("勅使河原 左衛門三郎"), true}),
    rowName<NameRow>);

TEST_F(ClassSet, PageWithoutAPupilIsThePageAsBefore) {
    const TPupil nameless{7, QString(), {}};
    const QImage plain = page({2, false});
    const QImage numbered = page({2, false}, &nameless);
    // A pupil without a name changes the footer alone.
    const QRect changed = differenceBounds(plain, numbered);
    ASSERT_FALSE(changed.isEmpty());
    EXPECT_GE(changed.top(), m_form.SheetPlaces().footerTop - 1);
}

// A set printed for a class of 30: each pupil's name and attendance number on their own sheet and
// its key, in the list's order, as pdftotext reads the file.
TEST_F(ClassSet, ThirtyPupilsEachFindTheirNameOnTheirOwnSheetAndKey) {
    TClassSetRequest request;
    request.answers = TAnswerPlacement::Each;
    request.code = kCode;
    request.scanMarks = false;
    const QStringList family{QStringLiteral("髙橋"), QStringLiteral("山﨑"), QStringLiteral("佐藤"),
                             QStringLiteral("鈴木"), QStringLiteral("田中")};
    const QStringList given{QStringLiteral("一郎"), QStringLiteral("花子"), QStringLiteral("翔"),
                            QStringLiteral("美咲"), QStringLiteral("健太"), QStringLiteral("結衣")};
    for (int k = 0; k < 30; ++k)
        request.pupils.push_back({30 - k, family[k % 5] + u'\u3000' + given[k / 5], {}});
    request.sheets = int(request.pupils.size());
    ASSERT_TRUE(WriteClassSetPdf(m_form, pdfPath(), request).written());
    const QStringList pages = pagesText(pdfPath());
    ASSERT_EQ(pages.size(), 60);
    for (int k = 1; k <= 30; ++k) {
        const TPupil& pupil = request.pupils[std::size_t(k) - 1];
        for (const bool key : {false, true}) {
            const QString text = QString(pages[2 * (k - 1) + (key ? 1 : 0)])
                                     .remove(QRegularExpression(QStringLiteral("\\s")));
            SCOPED_TRACE(QStringLiteral("sheet %1%2").arg(k).arg(key ? " key" : "").toStdString());
            EXPECT_TRUE(text.contains(QString(pupil.name).remove(u'\u3000'))) << text.toStdString();
            EXPECT_TRUE(
                text.contains(QStringLiteral("No.%1/30（出席番号%2）").arg(k).arg(pupil.number)))
                << text.toStdString();
            // Nobody else's name.
            for (const TPupil& other : request.pupils)
                if (other.name != pupil.name)
                    EXPECT_FALSE(text.contains(QString(other.name).remove(u'\u3000')));
        }
    }
}

}  // namespace
