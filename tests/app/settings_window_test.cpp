// The command line's --settings and --set make the same sheets as the same choices clicked in
// the window: one class set from the program, one from a window whose panel the teacher set by
// hand, both with the same set code, compared page by page as drawn by a PDF viewer.
#include <gtest/gtest.h>
#include <QDir>
#include <QImage>
#include <QProcess>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>

#include "controls/check_box.h"
#include "controls/radio_group.h"
#include "controls/spin_edit.h"
#include "output/sheet_pages.h"
#include "widget_points.h"
#include "worksheet/form_oxtavel.h"

namespace {

constexpr int kRunTimeoutMs = 60000;
const QString kCode = QStringLiteral("7K2MQX");

// The program, without a display, in folder; its exit code (-1 if it did not finish).
int runProgram(const QStringList& args, const QString& folder, QString* errors) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        env.remove(QString::fromLatin1(name));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), folder);
    QProcess process;
    process.setProcessEnvironment(env);
    process.setWorkingDirectory(folder);
    process.start(QStringLiteral(OXTAVEL_PROGRAM), args);
    if (!process.waitForFinished(kRunTimeoutMs)) {
        process.kill();
        process.waitForFinished();
        return -1;
    }
    *errors = QString::fromLocal8Bit(process.readAllStandardError());
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}

// The pages of a PDF file as a viewer draws them, at a resolution that shows every tick.
std::vector<QImage> pagesOf(const QString& pdf, const QString& folder, const QString& stem) {
    QProcess pdftoppm;
    pdftoppm.start(QStringLiteral("pdftoppm"),
                   {QStringLiteral("-r"), QStringLiteral("100"), QStringLiteral("-png"), pdf,
                    QDir(folder).filePath(stem)});
    if (!pdftoppm.waitForFinished(kRunTimeoutMs) || pdftoppm.exitCode() != 0) return {};
    std::vector<QImage> pages;
    const QStringList files =
        QDir(folder).entryList({stem + QStringLiteral("-*.png")}, QDir::Files, QDir::Name);
    for (const QString& file : files) pages.emplace_back(QDir(folder).filePath(file));
    return pages;
}

int differingPixels(const QImage& a, const QImage& b) {
    if (a.size() != b.size()) return -1;
    int count = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) count += a.pixel(x, y) != b.pixel(x, y) ? 1 : 0;
    return count;
}

class SettingsAsClicked : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        m_form.show();
        m_form.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&m_form));
    }

    void click(TRadioGroup* group, int item) {
        QRadioButton* button = group->Button(item);
        QTest::mouseClick(button, Qt::LeftButton, {},
                          indicatorCenter(button, QStyle::SE_RadioButtonIndicator));
        ASSERT_EQ(group->ItemIndex(), item);
    }
    void click(TCheckBox* box) {
        QTest::mouseClick(box, Qt::LeftButton, {},
                          indicatorCenter(box, QStyle::SE_CheckBoxIndicator));
    }
    // Types the number and presses Enter, as the teacher does.
    void type(TSpinEdit* edit, int value) {
        edit->setFocus(Qt::OtherFocusReason);
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Delete);
        QTest::keyClicks(edit, QString::number(value));
        QTest::keyClick(edit, Qt::Key_Return);
        ASSERT_EQ(edit->Value(), value);
    }

    QString path(const QString& name) const { return m_dir.filePath(name); }

    QTemporaryDir m_dir;
    TFormOxtavel m_form;
};

TEST_F(SettingsAsClicked, AClassSetFromTheExampleAndSetsIsTheSetOfTheClickedWindow) {
    // The third grade's example, with a later start, red bars and no end margins.
    QString errors;
    const int exit = runProgram(
        {QStringLiteral("--settings"),
         QStringLiteral(OXTAVEL_EXAMPLES_DIR "/grade3-millimetres-moving-start.oxtavel"),
         QStringLiteral("--set"), QStringLiteral("start=30"), QStringLiteral("--set"),
         QStringLiteral("bar=red"), QStringLiteral("--set"), QStringLiteral("margins=no"),
         QStringLiteral("--pdf"), path(QStringLiteral("program.pdf")), QStringLiteral("--sheets"),
         QStringLiteral("2"), QStringLiteral("--answers"), QStringLiteral("each"),
         QStringLiteral("--code"), kCode},
        m_dir.path(), &errors);
    ASSERT_EQ(exit, 0) << errors.toStdString();

    // The same by hand: the step, the unit and the colour; the lengths, start and spread typed.
    click(m_form.RadioGroupDivisionRandom, 0);  // 1mm
    click(m_form.RadioGroupUnit, 2);            // cm, mm
    click(m_form.RadioGroupBarColor, 0);        // 赤
    click(m_form.CheckBoxMarginHorizontal);     // off
    ASSERT_FALSE(m_form.CheckBoxMarginHorizontal->Checked());
    type(m_form.SpinEditMMMin, 15);
    type(m_form.SpinEditMMMax, 150);
    type(m_form.SpinEditStandard, 30);
    type(m_form.SpinEditWidth, 10);
    TClassSetRequest request;
    request.sheets = 2;
    request.answers = TAnswerPlacement::Each;
    request.code = kCode;
    const TPdfResult written =
        WriteClassSetPdf(m_form, path(QStringLiteral("window.pdf")), request);
    ASSERT_TRUE(written.written()) << written.reason.toStdString();

    // Without the settings the same code gives other sheets: the comparison sees settings.
    ASSERT_EQ(
        runProgram({QStringLiteral("--pdf"), path(QStringLiteral("plain.pdf")),
                    QStringLiteral("--sheets"), QStringLiteral("2"), QStringLiteral("--answers"),
                    QStringLiteral("each"), QStringLiteral("--code"), kCode},
                   m_dir.path(), &errors),
        0)
        << errors.toStdString();

    const std::vector<QImage> fromProgram =
        pagesOf(path(QStringLiteral("program.pdf")), m_dir.path(), QStringLiteral("program"));
    const std::vector<QImage> fromWindow =
        pagesOf(path(QStringLiteral("window.pdf")), m_dir.path(), QStringLiteral("window"));
    ASSERT_EQ(fromProgram.size(), 4u);
    ASSERT_EQ(fromWindow.size(), 4u);
    const std::vector<QImage> plain =
        pagesOf(path(QStringLiteral("plain.pdf")), m_dir.path(), QStringLiteral("plain"));
    ASSERT_EQ(plain.size(), 4u);
    EXPECT_GT(differingPixels(plain[0], fromWindow[0]), 1000);
    for (std::size_t page = 0; page < fromProgram.size(); ++page) {
        ASSERT_FALSE(fromProgram[page].isNull());
        EXPECT_EQ(differingPixels(fromProgram[page], fromWindow[page]), 0) << "page " << page + 1;
    }
}

}  // namespace
