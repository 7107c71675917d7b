// The window: its caption, the whole sheet in view at start-up, no control moving when it is
// resized, scroll bars when it is smaller than the sheet, and white beyond the sheet.

#include <gtest/gtest.h>
#include <QApplication>
#include <QImage>
#include <QMenuBar>
#include <QScrollArea>
#include <QScrollBar>

#include <string>
#include <utility>
#include <vector>

#include "form_fixture.h"
#include "named_rows.h"
#include "worksheet/form_oxtavel.h"

namespace {

using ::PrintTo;  // a failing row prints its name
using form_test::FormFixture;
using form_test::FormTable;
using form_test::namedWidgets;
using form_test::widgetNamed;

TEST_F(FormFixture, CaptionIsTheProgramName) {
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Oxtavel"));
}

TEST_F(FormFixture, OpensWithTheWholeSheetInView) {
    const QRect sheetRect = form->SheetRect();
    // Every designed component of the sheet lies inside it.
    EXPECT_GE(sheetRect.width(), 1022);
    EXPECT_GE(sheetRect.height(), 732);
    EXPECT_EQ(sheetRect.topLeft(), QPoint(0, 0));
    for (const auto& [name, w] : namedWidgets(*form)) {
        if (w->parentWidget() != sheet()) continue;
        EXPECT_TRUE(sheetRect.contains(w->geometry())) << name;
    }
    EXPECT_EQ(sheet()->size(), sheetRect.size());

    QScrollArea* scroll = scrollArea();
    ASSERT_NE(scroll, nullptr);
    EXPECT_FALSE(scroll->horizontalScrollBar()->isVisible());
    EXPECT_FALSE(scroll->verticalScrollBar()->isVisible());
    // The sheet fills the client area below the menu bar, the window no larger than both.
    const QRect shown = QRect(sheet()->mapTo(form.get(), QPoint(0, 0)), sheetRect.size());
    const int menuHeight = form->MenuBar->height();
    EXPECT_GT(menuHeight, 0);
    EXPECT_EQ(form->MenuBar->geometry().topLeft(), QPoint(0, 0));
    EXPECT_EQ(shown.topLeft(), QPoint(0, menuHeight));
    EXPECT_EQ(form->size(), sheetRect.size() + QSize(0, menuHeight));
    // Where the window opens on the screen.
    EXPECT_EQ(form->pos(), QPoint(1, 1));
}

struct ResizeRow {
    std::string name;
    QSize size;
    bool horizontalBar;
    bool verticalBar;
};

class WindowResize : public FormTable<ResizeRow> {};

TEST_P(WindowResize, MovesNoControlAndScrollsWhenSmaller) {
    const ResizeRow& row = GetParam();
    std::vector<std::pair<std::string, QRect>> before;
    for (const auto& [name, w] : namedWidgets(*form))
        before.emplace_back(name, QRect(w->mapTo(form.get(), QPoint(0, 0)), w->size()));
    const QSize sheetSize = sheet()->size();

    form->resize(row.size);
    QApplication::processEvents();
    ASSERT_EQ(form->size(), row.size);

    for (const auto& [name, rect] : before) {
        QWidget* w = widgetNamed(*form, name);
        EXPECT_EQ(QRect(w->mapTo(form.get(), QPoint(0, 0)), w->size()), rect) << name;
    }
    EXPECT_EQ(sheet()->size(), sheetSize);
    QScrollArea* scroll = scrollArea();
    EXPECT_EQ(scroll->horizontalScrollBar()->isVisible(), row.horizontalBar);
    EXPECT_EQ(scroll->verticalScrollBar()->isVisible(), row.verticalBar);

    // Scrolled to the far end, the sheet's bottom-right corner comes into view.
    scroll->horizontalScrollBar()->setValue(scroll->horizontalScrollBar()->maximum());
    scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
    QApplication::processEvents();
    const QPoint corner =
        sheet()->mapTo(scroll->viewport(), QPoint(sheetSize.width() - 1, sheetSize.height() - 1));
    EXPECT_TRUE(scroll->viewport()->rect().contains(corner))
        << "corner at " << corner.x() << "," << corner.y();
}

INSTANTIATE_TEST_SUITE_P(Table, WindowResize,
                         testing::Values(ResizeRow{"Larger", {1300, 950}, false, false},
                                         ResizeRow{"Narrower", {600, 900}, true, false},
                                         ResizeRow{"Shorter", {1200, 400}, false, true},
                                         ResizeRow{"Smaller", {500, 300}, true, true}),
                         rowName<ResizeRow>);

TEST_F(FormFixture, BeyondTheSheetTheWindowIsWhite) {
    form->resize(form->SheetRect().width() + 200, form->SheetRect().height() + 100);
    QApplication::processEvents();
    const QImage grabbed = form->grab().toImage();
    EXPECT_EQ(QColor(grabbed.pixel(form->SheetRect().width() + 100, 100)), QColor(Qt::white));
    EXPECT_EQ(QColor(grabbed.pixel(100, form->SheetRect().height() + 50)), QColor(Qt::white));
}

}  // namespace
