// The range kept for the next power-on, with the inguard's range reports and
// readings played in the order they arrive.
#include "source/model/FunctionManagerFixture.h"

#include "UiRangeHelpers.h"
#include "primary/DcvOperation.h"
#include "primary/ranges/DevorizeRanges.h"
#include "setup/SettingsFile.h"

using namespace Kestrune;

namespace {

class LastSettingsRange : public Testing::FunctionManagerTest
{
protected:
    void reportRange(uint8_t inguardIndex)
    {
        m_pManager->onHardwareRangeChangeAcknowledged(DC_VOLTS, InGuardMessage::HARDWARE_RANGE_STATUS{inguardIndex, 0, 0, 0});
        ASSERT_TRUE(waitFor([this] { return m_pManager->queuedActionCount() == 0; }));
    }

    static int storedListIndex()
    {
        return SettingsFile::readInt(QStringLiteral("range%1").arg(FunctionManager::FN_DCV), -1, 0, 127);
    }

    static constexpr uint16_t DC_VOLTS = 1;
};

// Readings taken before a range change still arrive after it and show the
// range they were taken on; the range kept is the one the inguard confirmed.
TEST_F(LastSettingsRange, KeepsTheConfirmedRangeWhenAReadingOfTheRangeBeforeArrives)
{
    DcvOperation* pDcv = DcvOperation::instance();
    DevorizeRanges* pRanges = pDcv->rangingTables();
    const uint8_t before = pRanges->devorizeIndex();
    const uint8_t chosen = pRanges->findDevorizeIndex(0.1);
    ASSERT_NE(chosen, before);
    const int chosenListIndex = UiRangeHelpers::devorizeIndexToWidgetListIndex(pRanges, chosen);

    pDcv->onRangeSelected(chosenListIndex);
    ASSERT_TRUE(waitFor([this] { return m_pManager->queuedActionCount() == 0; }));
    if (m_pInguard->openTransactions() > 0)
        m_pInguard->completeTransaction();
    ASSERT_TRUE(waitFor([this] { return !m_pManager->isFunctionInterfaceLocked(); }));
    const uint8_t confirmed = pRanges->devorizeIndexToInguardIndex(chosen);
    reportRange(confirmed);
    ASSERT_EQ(storedListIndex(), chosenListIndex);

    m_pManager->onPrimaryReadingChanged(1.0, before);
    // The report to a later list (a guard or math change) confirms the range again.
    reportRange(confirmed);
    EXPECT_EQ(storedListIndex(), chosenListIndex);
}

} // namespace
