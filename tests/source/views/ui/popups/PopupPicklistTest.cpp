/*
 * Shows a picklist popup over a small string list model and checks its layout and how its
 * selection moves. One test feeds it short and long choices and reads the rows' rectangles back
 * from the list view; the other moves the focus, the active row and the current index and compares
 * the rows the popup then reports.
 */
#include "popups/PopupPicklist.h"
#include "support/ui/UiResources.h"

#include <QListView>
#include <QStringListModel>
#include <QTest>

#include <gtest/gtest.h>

using CustomWidget::PopupPicklist;
using namespace Testing;

namespace {

// The top of every item as the list lays it out.
QList<int> itemTops(PopupPicklist const& popup, int count)
{
    QList<int> tops;
    for (int row = 0; row < count; ++row)
        tops << popup.listView()->visualRect(popup.listView()->model()->index(row, 0)).top();
    return tops;
}

// Qt gives keyboard focus to widgets of the active window, so the focus checks depend on this
// wait. It returns false on a timeout, which the callers assert.
bool showActive(QWidget& popup)
{
    popup.show();
    popup.activateWindow();
    return QTest::qWaitForWindowActive(&popup);
}

} // namespace

TEST(PopupPicklistTest, ShortChoicesStayOnOneLineAndLongOnesWrap)
{
    struct Case
    {
        char const* name;
        QStringList choices;
        bool isWrapped;
    };
    const Case cases[] = {
        {"short", {"Slow", "Medium", "Fast"}, false},
        {"long",
         {"Continuous triggering", "Immediate single shot", "External rising edge", "External falling edge"},
         true},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        QStringListModel model(c.choices);
        PopupPicklist popup(1);
        popup.initialize(&model);
        popup.setTitle(QStringLiteral("Filter"));
        ASSERT_TRUE(showActive(popup));
        const QList<int> tops = itemTops(popup, c.choices.size());
        // Choices on one line share the same top, so a single top that differs from the first
        // means that the list has wrapped.
        const bool isWrapped = std::any_of(tops.cbegin(), tops.cend(), [&](int top) { return top != tops.first(); });
        EXPECT_EQ(isWrapped, c.isWrapped);
        EXPECT_LE(popup.listView()->height(), 60);
        const int last = c.choices.size() - 1;
        EXPECT_LE(popup.listView()->visualRect(model.index(last, 0)).bottom(), popup.listView()->height())
            << "the last choice is within the list";
        EXPECT_EQ(popup.title(), QStringLiteral("Filter"));
        EXPECT_EQ(popup.selectedRow(), 1);
    }
}

TEST(PopupPicklistTest, AHiddenPopupFollowsTheChoiceWithoutTakingFocus)
{
    QStringListModel model(QStringList{"A", "B", "C", "D"});
    PopupPicklist popup(0);
    popup.initialize(&model);
    popup.setFocusToList(3);
    EXPECT_EQ(popup.selectedRow(), 3);
    EXPECT_EQ(popup.activeRow(), 3);
    EXPECT_FALSE(popup.listView()->hasFocus());

    ASSERT_TRUE(showActive(popup));
    // The call that left the focus alone while the popup was hidden takes it now that the window
    // is active.
    popup.setFocusToList(2);
    EXPECT_EQ(popup.selectedRow(), 2);
    EXPECT_TRUE(popup.listView()->hasFocus());

    popup.setActiveRow(3);
    EXPECT_EQ(popup.selectedRow(), 3);
    popup.listView()->setCurrentIndex(model.index(0, 0));
    // The line above moved the current index to row 0; the reset goes back to row 3, the active
    // row set before that.
    popup.resetSelection();
    EXPECT_EQ(popup.selectedRow(), 3);
}
