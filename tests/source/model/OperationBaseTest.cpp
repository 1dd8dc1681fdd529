/*
 * Checks what the operations share: the labels of common enumerations, and how primary and
 * secondary operations are enabled and disabled. Enabling a primary operation sends its function
 * and range to the inguard between a begin and an end, and the fixture's recorded events show the
 * exact order. Being enabled and being the last operation are separate states, and the second
 * outlasts the first. A secondary operation is entered and left through FunctionManager, which
 * relays the change.
 */
#include "FunctionManagerFixture.h"

#include "OperationBase.h"

#include <QSignalSpy>

using namespace Kestrune;
using Testing::FunctionManagerTest;

TEST(OperationBase, LabelsOfTheSharedEnumerations)
{
    struct Case {
        INTERNATIONAL_STRING label;
        INTERNATIONAL_STRING expected;
    };
    // The casts give values outside the enumerations, and each kind answers in its own way:
    // unknown sensing reads as four-wire, unknown coupling as DC, and unknown impedance gives
    // STR_NULL.
    const Case cases[] = {
        {OperationBase::convertToStringEnum(OperationBase::TWO_WIRE), STR_WIRE_2},
        {OperationBase::convertToStringEnum(OperationBase::THREE_WIRE), STR_WIRE_3},
        {OperationBase::convertToStringEnum(OperationBase::FOUR_WIRE), STR_WIRE_4},
        {OperationBase::convertToStringEnum(OperationBase::TERMINAL_SENSING(5)), STR_WIRE_4},
        {OperationBase::convertToStringEnum(OperationBase::AC_COUPLING), STR_SK_AC},
        {OperationBase::convertToStringEnum(OperationBase::DC_COUPLING), STR_SK_DC},
        {OperationBase::convertToStringEnum(OperationBase::COUPLING(7)), STR_SK_DC},
        {OperationBase::convertToStringEnum(OperationBase::DC_AUTO_IMPEDANCE), STR_DC_AUTO},
        {OperationBase::convertToStringEnum(OperationBase::DC_1_MEGAOHM), STR_DC_OHMS_1_MEGA},
        {OperationBase::convertToStringEnum(OperationBase::DC_10_MEGAOHM), STR_DC_OHMS_10_MEGA},
        {OperationBase::convertToStringEnum(OperationBase::AC_1_MEGAOHM), STR_AC_OHMS_1_MEGA},
        {OperationBase::convertToStringEnum(OperationBase::AC_10_MEGAOHM), STR_AC_OHMS_10_MEGA},
        {OperationBase::convertToStringEnum(OperationBase::IMPEDANCE_AND_COUPLING(5)), STR_NULL},
    };
    for (Case const& c : cases)
        EXPECT_EQ(c.label, c.expected);
}

TEST_F(FunctionManagerTest, EnablingAFunctionSendsItInOneBracket)
{
    PrimaryOperation* pAcv = m_pManager->primaryOperation(FunctionManager::FN_ACV);
    QSignalSpy changed(pAcv, &PrimaryOperation::primaryOperationChanged);

    // The operations are switched by hand here, without a function change in the manager, so the
    // one that is enabled at the start has to be disabled first.
    m_pManager->primaryOperation(FunctionManager::FN_DCV)->setDisabled();
    pAcv->setEnabled();
    // The function goes before the range, both inside one bracket. Taking the events also empties
    // the record, so each later check sees only what came after.
    EXPECT_EQ(m_pInguard->takeEvents(), QStringList({"begin", "function 2", "range 6", "end"}));
    EXPECT_EQ(changed.count(), 1);
    EXPECT_TRUE(pAcv->isLastOperation());

    // Enabling it again only reports the function.
    pAcv->setEnabled();
    // Not even an empty begin and end may be sent.
    EXPECT_TRUE(m_pInguard->takeEvents().isEmpty());
    EXPECT_EQ(changed.count(), 2);

    // On an operation that is already enabled a range change gets its own bracket, without the
    // function being sent again.
    pAcv->updateMeasurementHardwareRange(3);
    EXPECT_EQ(m_pInguard->takeEvents(), QStringList({"begin", "range 3", "end"}));
}

TEST_F(FunctionManagerTest, DisablingKeepsTheLastOperation)
{
    PrimaryOperation* pDcv = m_pManager->primaryOperation(FunctionManager::FN_DCV);
    PrimaryOperation* pDci = m_pManager->primaryOperation(FunctionManager::FN_DCI);
    ASSERT_TRUE(pDcv->isEnabled());
    pDcv->setDisabled();
    EXPECT_FALSE(pDcv->isEnabled());
    // Still true after disabling, because no other operation has been enabled since.
    EXPECT_TRUE(pDcv->isLastOperation());
    EXPECT_FALSE(pDci->isLastOperation());
}

TEST_F(FunctionManagerTest, PrimaryBaseAnswersForFunctionsWithoutSensing)
{
    PrimaryOperation* pDcv = m_pManager->primaryOperation(FunctionManager::FN_DCV);
    EXPECT_EQ(pDcv->terminalSense(), OperationBase::TWO_WIRE);
    EXPECT_TRUE(pDcv->isTwoWireSense());
    EXPECT_FALSE(pDcv->isFourWireSense());
    // Asking for four-wire is answered with MR_NO_CHANGE rather than an error, and the function
    // stays two-wire.
    EXPECT_EQ(pDcv->setTerminalSense(OperationBase::FOUR_WIRE), MR_NO_CHANGE);
    // A function may have no settings, so the pointer has to be checked before use.
    EXPECT_EQ(pDcv->settings(), nullptr);
    EXPECT_EQ(pDcv->functionAsEnumeration(), FunctionManager::FN_DCV);
}

TEST_F(FunctionManagerTest, SecondaryOperationEnablesOnceAndExitsThroughTheManager)
{
    SecondaryOperation* pMath = m_pManager->secondaryOperation(FunctionManager::SUB_FN_MATH);
    QSignalSpy changed(pMath, &SecondaryOperation::secondaryOperationChanged);
    QSignalSpy relayed(m_pManager, &FunctionManager::secondaryFunctionChanged);

    EXPECT_EQ(m_pManager->setMath(), MR_OK);
    EXPECT_TRUE(pMath->isEnabled());
    EXPECT_TRUE(pMath->isLastOperation());
    EXPECT_EQ(pMath->activeSecondaryFunction(), FunctionManager::SUB_FN_MATH);
    // A second call is silent here, so the count stays 1; a primary operation enabled twice
    // reports its change both times.
    pMath->setEnabled();
    EXPECT_EQ(changed.count(), 1);
    ASSERT_EQ(relayed.count(), 1);
    EXPECT_EQ(relayed.at(0).at(0).value<FunctionManager::SUB_FUNCTION>(), FunctionManager::SUB_FN_MATH);

    // Leaving also resets the manager's active secondary function, so the two cannot disagree
    // about what is open.
    pMath->onExitFunction();
    EXPECT_FALSE(pMath->isEnabled());
    EXPECT_EQ(m_pManager->activeSecondaryFunction(), FunctionManager::SUB_FN_NONE);
}
