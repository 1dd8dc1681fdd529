/*
 * Checks the list of further functions, where a position is turned into a change of the primary
 * function. Test and operation share one rule: the labels and the functions stand in the same
 * order, so an index into one is an index into the other. A choice goes in as KeyIndexes, is
 * announced by selectionChanged, and takes effect once the inguard has confirmed it. A second
 * fixture repeats this for a model with a shorter list.
 */
#include "FunctionManagerFixture.h"

#include "MoreFunctionsOperation.h"

#include <QSignalSpy>

using namespace Kestrune;

namespace {

KeyIndexes position(int value)
{
    KeyIndexes indexes;
    indexes.setValue(value);
    return indexes;
}

class MoreFunctionsTest : public Testing::FunctionManagerTest
{
protected:
    MoreFunctionsOperation* more() const
    {
        // The manager hands out the base class; the cast gives null if the operation is of another
        // class.
        return qobject_cast<MoreFunctionsOperation*>(m_pManager->secondaryOperation(FunctionManager::SUB_FN_FUNC));
    }

    // Chooses the label at index and lets the inguard confirm the change.
    void choose(int index, FunctionManager::FUNCTION expected)
    {
        changeAndConfirm(
            [this, index] {
                // The slot's result is not used, so MR_PENDING is returned by hand to tell the
                // helper that a change is waiting to be confirmed.
                more()->onMoreFunctionsSelected(position(index));
                return MR_PENDING;
            },
            expected);
    }
};

class MoreFunctions6130ATest : public MoreFunctionsTest
{
protected:
    // The override is all that separates the two fixtures; the shorter list follows from the
    // model.
    Capabilities::MODEL_NUMBER model() const override { return Capabilities::MODEL_6130A; }
};

TEST_F(MoreFunctionsTest, SevenFunctionsWithTheirLabelsInOneOrder)
{
    using F = FunctionManager;
    // The order matters as much as the content: index 2 must be the counter and index 5 the PRT,
    // as the next test chooses them.
    EXPECT_EQ(more()->moreList(),
              (QVector<F::FUNCTION>{F::FN_CAPACITANCE, F::FN_RF_POWER, F::FN_COUNTER, F::FN_DCI_SHUNT, F::FN_ACI_SHUNT,
                                    F::FN_PRT, F::FN_THERMOCOUPLE}));
    const QList<INTERNATIONAL_STRING> labels = more()->moreListAsString();
    EXPECT_EQ(labels, (QList<INTERNATIONAL_STRING>{STR_SK_MORE_CAPACITANCE, STR_SK_MORE_RF_POWER,
                                                   STR_SK_MORE_FREQUENCY_COUNTER, STR_SK_MORE_DCI_EXT_SHUNT,
                                                   STR_SK_MORE_ACI_EXT_SHUNT, STR_SK_MORE_PRT,
                                                   STR_SK_MORE_THERMOCOUPLE}));
    // Asking again must give the same list, not one with the labels added twice.
    EXPECT_EQ(labels, more()->moreListAsString());
    // Pins the label's number, so an entry inserted ahead of it in the enumeration is noticed.
    EXPECT_EQ(int(STR_SK_MORE_CAPACITANCE), 610);
}

TEST_F(MoreFunctionsTest, ChosenLabelChangesTheFunction)
{
    QSignalSpy selections(more(), &MoreFunctionsOperation::selectionChanged);
    choose(2, FunctionManager::FN_COUNTER);
    choose(5, FunctionManager::FN_PRT);
    ASSERT_EQ(selections.size(), 2);
    EXPECT_EQ(selections.last().first().value<KeyIndexes>().value(), 5);

    // The active function chosen again is the function manager's business;
    // the choice is still announced.
    more()->onMoreFunctionsSelected(position(5));
    EXPECT_EQ(selections.size(), 3);
    EXPECT_EQ(m_pManager->activePrimaryFunction(), FunctionManager::FN_PRT);
}

TEST_F(MoreFunctionsTest, PositionOutsideTheListIsIgnored)
{
    QSignalSpy selections(more(), &MoreFunctionsOperation::selectionChanged);
    // With seven entries the last position is 6, so 7 is the first one past the end.
    for (int outside : {-1, 7, 100})
        more()->onMoreFunctionsSelected(position(outside));
    EXPECT_TRUE(selections.isEmpty());
    EXPECT_EQ(m_pManager->activePrimaryFunction(), FunctionManager::FN_DCV);
    // An ignored position must not leave the function interface locked, as no confirmation would
    // follow to release it.
    EXPECT_FALSE(m_pManager->isFunctionInterfaceLocked());
}

TEST_F(MoreFunctions6130ATest, ThreeFunctionsFirstIsTheCounter)
{
    EXPECT_EQ(more()->moreList().size(), 3);
    EXPECT_EQ(more()->moreListAsString(), (QList<INTERNATIONAL_STRING>{STR_SK_MORE_FREQUENCY_COUNTER,
                                                                       STR_SK_MORE_PRT, STR_SK_MORE_THERMOCOUPLE}));
    choose(0, FunctionManager::FN_COUNTER);
    QSignalSpy selections(more(), &MoreFunctionsOperation::selectionChanged);
    // Position 3 is valid in the longer list but is the first one past the end of this one.
    more()->onMoreFunctionsSelected(position(3));
    EXPECT_TRUE(selections.isEmpty());
}

} // namespace
