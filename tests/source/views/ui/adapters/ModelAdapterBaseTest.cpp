/*
 * Checks what list adapters inherit from their common base: placing a value on the pages of a key
 * menu, formatting times and dates, empty headers, and the default slots. The tests work on a bare
 * EmptyAdapter or on static helpers, so no instrument is started. The paging rule matters beyond
 * its own test, because the delete keys hand the same page and item on in their signals.
 */
#include "ModelAdapterBase.h"

#include "support/ui/EmptyAdapter.h"

#include <QSignalSpy>
#include <QTime>

#include <type_traits>

#include <gtest/gtest.h>

using namespace Kestrune;

namespace {

// An adapter that leaves out its table or its translation does not build.
TEST(ModelAdapterBase, TheTableAndTranslationAreEachAdaptersOwn)
{
    EXPECT_TRUE(std::is_abstract_v<ModelAdapterBase>);
}

TEST(ModelAdapterBase, KeyIndexPlacesAValueOnPagesOfFour)
{
    struct CASE
    {
        int value;
        int count;
        int page;
        int item;
    };
    // Values, pages and items count from zero. Five choices share one page, so 4 of 5 is item 4
    // there. Eight make two pages, 0 to 3 and 4 to 7, which puts 5 on page 1 as item 1. Of nine,
    // the last page shows 5 to 8, so 8 is item 3.
    const CASE cases[] = {
        {2, 5, 0, 2},
        {4, 5, 0, 4},
        {5, 8, 1, 1},
        {3, 8, 0, 3},
        // The last page is back-filled to four choices.
        {8, 9, 2, 3},
        {4, 7, 1, 1},
        {6, 7, 1, 3},
    };
    Testing::EmptyAdapter adapter;
    for (CASE const& c : cases) {
        auto keyIndexes = adapter.createKeyIndex(c.value, c.count).value<KeyIndexes>();
        EXPECT_EQ(keyIndexes.menuPage(), c.page) << c.value << " of " << c.count;
        EXPECT_EQ(keyIndexes.item(), c.item) << c.value << " of " << c.count;
        EXPECT_EQ(keyIndexes.value(), c.value);
    }
}

TEST(ModelAdapterBase, TimeShowsMinutesBelowAnHourElseHoursAndMinutes)
{
    struct CASE
    {
        QTime time;
        const char* text;
    };
    // Zero and one take the singular, and so does 1:30, as the hour alone decides between Hour and
    // Hours. Minutes after the colon have two digits, while the hour is not padded.
    const CASE cases[] = {
        {QTime(0, 59), "59 minutes"},
        {QTime(0, 2), "2 minutes"},
        {QTime(0, 1), "1 minute"},
        {QTime(0, 0), "0 minute"},
        {QTime(1, 0), "1:00 Hour"},
        {QTime(1, 30), "1:30 Hour"},
        {QTime(10, 5), "10:05 Hours"},
    };
    for (CASE const& c : cases)
        EXPECT_EQ(ModelAdapterBase::formatTimeAsHoursMinutes(c.time), QString::fromUtf8(c.text))
            << c.time.toString().toStdString();
}

TEST(ModelAdapterBase, HelpersAndHeaders)
{
    Testing::EmptyAdapter adapter;
    EXPECT_EQ(ModelAdapterBase::formatDate(QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7))),
        QStringLiteral("2026:03:04:05:06:07"));
    EXPECT_EQ(ModelAdapterBase::fieldSpacer(), QStringLiteral(" "));
    EXPECT_EQ(ModelAdapterBase::fieldSeperator(), QStringLiteral(": "));
    // The base gives no header text in either direction, so an adapter that wants headings has to
    // supply them.
    EXPECT_FALSE(adapter.headerData(0, Qt::Horizontal).isValid());
    EXPECT_FALSE(adapter.headerData(1, Qt::Vertical, Qt::DisplayRole).isValid());
    EXPECT_TRUE(adapter.isMeasurementIndicatorVisible());
    adapter.setMeasurementIndicatorVisible(false);
    EXPECT_FALSE(adapter.isMeasurementIndicatorVisible());
}

TEST(ModelAdapterBase, DeleteKeysAskForConfirmationAndTheOtherSlotsDoNothing)
{
    Testing::EmptyAdapter adapter;
    QSignalSpy confirmRow(&adapter, &ModelAdapterBase::confirmDeleteRow);
    QSignalSpy confirmAll(&adapter, &ModelAdapterBase::confirmDeleteAllRows);
    QSignalSpy changed(&adapter, &QAbstractItemModel::dataChanged);
    QSignalSpy selection(&adapter, &ModelAdapterBase::selectionChanged);
    KeyIndexes keyIndexes;
    // 6 of 9 lies on the page of 4 to 7, hence page 1 and item 2 below.
    keyIndexes.initialize(6, 9);

    adapter.onDeleteRow(keyIndexes);
    adapter.onDeleteAllRows(keyIndexes);
    ASSERT_EQ(confirmRow.count(), 1);
    ASSERT_EQ(confirmAll.count(), 1);
    auto asked = confirmRow.at(0).at(0).value<KeyIndexes>();
    EXPECT_EQ(asked.value(), 6);
    EXPECT_EQ(asked.menuPage(), 1);
    EXPECT_EQ(asked.item(), 2);
    EXPECT_EQ(confirmAll.at(0).at(0).value<KeyIndexes>().value(), 6);

    // These slots have empty defaults in the base, so an adapter overrides just the ones it needs.
    // The counts afterwards must be those from before.
    adapter.onSelect();
    adapter.onSelectMenu(QModelIndex());
    adapter.onDeleteRowRequested();
    adapter.onDeleteAllRowsRequested();
    adapter.onSaveSelectedString(QStringLiteral("text"));
    EXPECT_EQ(changed.count(), 0);
    EXPECT_EQ(selection.count(), 0);
    EXPECT_EQ(confirmRow.count(), 1);
}

} // namespace
