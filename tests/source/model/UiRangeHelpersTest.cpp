#include "UiRangeHelpers.h"

#include "primary/ranges/DevorizeRanges.h"
#include "primary/ranges/ModelFixture.h"
#include "primary/ranges/RangeFactories.h"

#include <memory>

using namespace Kestrune;
using Testing::ModelFixture;

namespace {

using Ids = std::vector<int>;

Ids idsOf(QList<INTERNATIONAL_STRING> const& list)
{
    return Ids(list.begin(), list.end());
}

} // namespace

TEST(UiRangeHelpers, ListsHoldTheTextIdsInOrder)
{
    constexpr int AUTO = 474;
    struct Case {
        char const* name;
        QList<INTERNATIONAL_STRING> const& list;
        Ids ids;
    };
    const Case cases[] = {
        {"capacitance", UiRangeHelpers::capacitanceRangeList(), {AUTO, 552, 555, 558, 550, 553, 556, 551, 554, 557}},
        {"capacitance LoI", UiRangeHelpers::capacitanceLoiRangeList(), {AUTO, 551, 554, 557}},
        {"current", UiRangeHelpers::autoCurrentRangeList(), {AUTO, 466, 469, 464, 467, 470, 462, 465, 472}},
        {"current rear", UiRangeHelpers::autoCurrentRearRangeList(), {AUTO, 466, 469, 464, 467, 470, 462}},
        {"current manual", UiRangeHelpers::currentRangeList(), {466, 469, 464, 467, 470, 462, 465, 472}},
        {"current rear manual", UiRangeHelpers::currentRearRangeList(), {466, 469, 464, 467, 470, 462}},
        {"full digits", UiRangeHelpers::fullResolutionDigitsList(), {521, 522, 523, 524, 525}},
        {"normal digits", UiRangeHelpers::normalResolutionDigitsList(), {521, 522, 523, 524}},
        {"ohms", UiRangeHelpers::normalOhmsRangeList(), {AUTO, 621, 625, 629, 623, 627, 630, 624, 628, 631, 622}},
        {"true ohms", UiRangeHelpers::trueOhmsRangeList(), {AUTO, 621, 625, 629, 623, 627}},
        {"true ohms scan", UiRangeHelpers::trueOhmsScanRangeList(), {621, 625, 629, 623, 627}},
        {"high-voltage ohms", UiRangeHelpers::hivOhmsRangeList(), {628, 631, 622, 626}},
        {"dcv", UiRangeHelpers::dcvRangeList(), {AUTO, 738, 734, 735, 737, 739}},
        {"acv", UiRangeHelpers::acvRangeList(), {AUTO, 736, 738, 734, 735, 737, 739}},
        {"digitize volts", UiRangeHelpers::digitizeVoltageRangeList(), {738, 734, 735, 737, 739}},
        {"counter volts", UiRangeHelpers::counterVoltageRangeList(), {736, 738, 734, 735, 737, 739}},
        {"dci shunt volts", UiRangeHelpers::dciShuntVoltageRangeList(), {AUTO, 738, 734, 735}},
        {"aci shunt volts", UiRangeHelpers::aciShuntVoltageRangeList(), {AUTO, 736, 738, 734, 735}},
    };
    for (Case const& c : cases)
        EXPECT_EQ(idsOf(c.list), c.ids) << c.name;
}

TEST(UiRangeHelpers, ListPositionsOfARangeSetWithAuto)
{
    std::unique_ptr<DevorizeRanges> pDcv(dcvRangeFactory());
    pDcv->enableInguardAutoRanging();
    EXPECT_EQ(UiRangeHelpers::widgetListIndex(pDcv.get()), 0);

    // Position 3 of the DC volts list is the 10 V range, two rows above the minimum.
    EXPECT_EQ(UiRangeHelpers::setWidgetListIndex(pDcv.get(), 3), MR_PENDING);
    EXPECT_EQ(pDcv->devorizeIndex(), pDcv->minimumDevorizeIndex() + 2);
    EXPECT_DOUBLE_EQ(pDcv->fullScaleLimit(), 20.2);
    EXPECT_FALSE(pDcv->isInguardAutoRangingActive());
    EXPECT_EQ(UiRangeHelpers::widgetListIndex(pDcv.get()), 3);
    EXPECT_EQ(UiRangeHelpers::devorizeIndexToWidgetListIndex(pDcv.get(), pDcv->maximumDevorizeIndex()), 5);

    EXPECT_EQ(UiRangeHelpers::setWidgetListIndex(pDcv.get(), 0), MR_PENDING);
    EXPECT_TRUE(pDcv->isInguardAutoRangingActive());
    EXPECT_EQ(UiRangeHelpers::devorizeIndexToWidgetListIndex(pDcv.get(), pDcv->maximumDevorizeIndex()), 0);
}

TEST(UiRangeHelpers, ListPositionsOfARangeSetWithoutAuto)
{
    std::unique_ptr<DevorizeRanges> pDigitize(digitizeVoltageRangeFactory());
    EXPECT_EQ(UiRangeHelpers::setWidgetListIndex(pDigitize.get(), 0), MR_PENDING);
    EXPECT_EQ(pDigitize->devorizeIndex(), pDigitize->minimumDevorizeIndex());
    EXPECT_EQ(UiRangeHelpers::setWidgetListIndex(pDigitize.get(), 2), MR_PENDING);
    EXPECT_DOUBLE_EQ(pDigitize->fullScaleLimit(), 20.2);
    EXPECT_EQ(UiRangeHelpers::widgetListIndex(pDigitize.get()), 2);
    EXPECT_EQ(UiRangeHelpers::setWidgetListIndex(pDigitize.get(), 2), MR_NO_CHANGE);
}

using UiRangeHelpersModelTest = ModelFixture;

TEST_F(UiRangeHelpersModelTest, RangeNamesOfInguardIndexes)
{
    setModel(true);
    std::unique_ptr<DevorizeRanges> pDcv(dcvRangeFactory());
    std::unique_ptr<DevorizeRanges> pDigitize(digitizeVoltageRangeFactory());
    std::unique_ptr<DevorizeRanges> pDci(dciRangeFactory());
    struct Case {
        QList<INTERNATIONAL_STRING> const& list;
        DevorizeRanges* pRanges;
        uint8_t inguardIndex;
        INTERNATIONAL_STRING name;
    };
    const Case cases[] = {
        {UiRangeHelpers::dcvRangeList(), pDcv.get(), 2, STR_SK_VOLTS_100_MILLI},
        {UiRangeHelpers::dcvRangeList(), pDcv.get(), 4, STR_SK_VOLTS_10},
        {UiRangeHelpers::dcvRangeList(), pDcv.get(), 6, STR_SK_VOLTS_1000},
        {UiRangeHelpers::dcvRangeList(), pDcv.get(), 7, STR_NULL},
        {UiRangeHelpers::dcvRangeList(), pDcv.get(), 0, STR_NULL},
        {UiRangeHelpers::digitizeVoltageRangeList(), pDigitize.get(), 2, STR_SK_VOLTS_100_MILLI},
        {UiRangeHelpers::digitizeVoltageRangeList(), pDigitize.get(), 6, STR_SK_VOLTS_1000},
        {UiRangeHelpers::autoCurrentRangeList(), pDci.get(), 1, STR_SK_AMPS_10_MICRO},
        {UiRangeHelpers::autoCurrentRangeList(), pDci.get(), 8, STR_SK_AMPS_30},
        {UiRangeHelpers::autoCurrentRearRangeList(), pDci.get(), 8, STR_NULL},
    };
    for (Case const& c : cases)
        EXPECT_EQ(UiRangeHelpers::inguardIndexToRangeStringId(c.list, c.pRanges, c.inguardIndex), c.name)
            << int(c.inguardIndex);
    // The inguard numbers each row as the list names it.
    EXPECT_EQ(pDcv->devorizeIndexToInguardIndex(pDcv->minimumDevorizeIndex() + 2), 4);
}
