#include "KeyIndexes.h"

#include <QDebug>
#include <gtest/gtest.h>

using Kestrune::KeyIndexes;

namespace {

struct Placement
{
    int value;
    int count;
    int menuPage;
    int item;
};

class KeyIndexesPaging : public ::testing::TestWithParam<Placement>
{
};

} // namespace

TEST_P(KeyIndexesPaging, PlacesTheChoiceOnItsPage)
{
    const Placement p = GetParam();
    KeyIndexes indexes;
    indexes.initialize(p.value, p.count);
    EXPECT_EQ(indexes.menuPage(), p.menuPage);
    EXPECT_EQ(indexes.item(), p.item);
    EXPECT_EQ(indexes.value(), p.value);
}

INSTANTIATE_TEST_SUITE_P(Layouts, KeyIndexesPaging,
                         ::testing::Values(
                             // One page up to five choices.
                             Placement{0, 1, 0, 0}, Placement{3, 5, 0, 3}, Placement{4, 5, 0, 4},
                             // Six or more: four a page, the last page shows the last four.
                             Placement{0, 6, 0, 0}, Placement{3, 6, 0, 3}, Placement{4, 6, 1, 2},
                             Placement{5, 6, 1, 3}, Placement{4, 8, 1, 0}, Placement{7, 8, 1, 3},
                             Placement{4, 9, 1, 0}, Placement{7, 9, 1, 3}, Placement{8, 9, 2, 3},
                             Placement{5, 9, 1, 1}, Placement{11, 12, 2, 3}, Placement{8, 12, 2, 0}));

TEST(KeyIndexes, DefaultAndResetAreUndefined)
{
    KeyIndexes indexes;
    EXPECT_EQ(indexes.menuPage(), 0);
    EXPECT_EQ(indexes.value(), -1);
    EXPECT_EQ(indexes.item(), -1);
    EXPECT_FALSE(indexes.isDefined());

    indexes.setValue(2);
    EXPECT_FALSE(indexes.isDefined());
    indexes.setItem(1);
    EXPECT_TRUE(indexes.isDefined());
    indexes.setMenuPage(3);

    indexes.reset();
    EXPECT_EQ(indexes.menuPage(), 0);
    EXPECT_EQ(indexes.value(), -1);
    EXPECT_EQ(indexes.item(), -1);
    EXPECT_FALSE(indexes.isDefined());
}

TEST(KeyIndexes, CompareByValueOnly)
{
    KeyIndexes first;
    first.initialize(5, 6);
    KeyIndexes second;
    second.setValue(5);
    second.setMenuPage(0);
    second.setItem(0);
    EXPECT_TRUE(first == second);
    EXPECT_FALSE(first != second);

    second.setValue(4);
    EXPECT_FALSE(first == second);
    EXPECT_TRUE(first != second);
}

TEST(KeyIndexes, DebugOutputLabelsTheFields)
{
    KeyIndexes indexes;
    indexes.initialize(5, 6);
    QString text;
    QDebug(&text) << indexes;
    EXPECT_EQ(text.simplified(), QStringLiteral("[ menu 1 item 3 enum value 5 ]"));
}

TEST(KeyIndexes, TravelsAsAQtMetaType)
{
    KeyIndexes indexes;
    indexes.initialize(7, 8);
    const QVariant variant = QVariant::fromValue(indexes);
    EXPECT_EQ(variant.value<KeyIndexes>().item(), 3);
}
