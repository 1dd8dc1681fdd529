/*
 * Exercises the memory setup's time-stamp mode and screen models on the instance the fixture's
 * start-up provides. A change of mode goes out as a signal inside an inguard transaction, updates
 * the text shown and opens or closes one condition for high-speed measuring.
 */
#include "../FunctionManagerFixture.h"

#include "support/HighSpeedConditions.h"
#include "setup/MemorySetupAdapters.h"
#include "setup/MemorySetupOperation.h"

#include <QSignalSpy>

using namespace Kestrune;

namespace {

class MemorySetupTest : public Testing::FunctionManagerTest
{
protected:
    static MemorySetupOperation* memory() { return MemorySetupOperation::instance(); }
};

TEST_F(MemorySetupTest, TimeStampsAreOffAfterStart)
{
    ASSERT_NE(memory(), nullptr);
    EXPECT_EQ(memory()->timestampMode(), MemorySetupOperation::TIMESTAMP_OFF);
    EXPECT_TRUE(Testing::allowsHighSpeed(HighSpeed::HS_TIME_STAMPS_OFF));
}

TEST_F(MemorySetupTest, TimeStampModeIsSentShownAndGatesHighSpeed)
{
    QList<int> sent;
    QList<INTERNATIONAL_STRING> shown;
    QObject::connect(memory(), &MemorySetupOperation::timestampControlChanged, [&](auto mode) { sent << mode; });
    QObject::connect(memory(), &MemorySetupOperation::timestampModeChanged, [&](auto text) { shown << text; });

    EXPECT_EQ(memory()->setTimestampMode(MemorySetupOperation::TIMESTAMP_ON), MR_PENDING);
    // Taking the events also empties the record, so the later check for no events covers just the
    // unchanged and the invalid requests.
    EXPECT_EQ(m_pInguard->takeEvents(), (QStringList{"begin", "end"}));
    EXPECT_EQ(sent, QList<int>{0});
    EXPECT_EQ(shown, QList<INTERNATIONAL_STRING>{STR_SK_ON});
    EXPECT_FALSE(Testing::allowsHighSpeed(HighSpeed::HS_TIME_STAMPS_OFF));

    // Asking for the mode in use is told apart from a mode that cannot be set; neither sends a
    // signal or opens a transaction.
    EXPECT_EQ(memory()->setTimestampMode(MemorySetupOperation::TIMESTAMP_ON), MR_NO_CHANGE);
    EXPECT_EQ(memory()->setTimestampMode(MemorySetupOperation::TIMESTAMP_MODE(2)), MR_INV_PARAM);
    EXPECT_EQ(memory()->setTimestampMode(MemorySetupOperation::TIMESTAMP_UNSET), MR_INV_PARAM);
    EXPECT_EQ(sent.size(), 1);
    EXPECT_TRUE(m_pInguard->takeEvents().isEmpty());

    memory()->onToggleTimestampMode(KeyIndexes());
    EXPECT_EQ(memory()->timestampMode(), MemorySetupOperation::TIMESTAMP_OFF);
    EXPECT_EQ(shown.last(), STR_SK_OFF);
    EXPECT_TRUE(Testing::allowsHighSpeed(HighSpeed::HS_TIME_STAMPS_OFF));
}

TEST_F(MemorySetupTest, ResetTurnsTimeStampsOffAgain)
{
    // Time stamps are off after start, so they are switched on first; otherwise the check would
    // pass without the reset doing anything.
    ASSERT_EQ(memory()->setTimestampMode(MemorySetupOperation::TIMESTAMP_ON), MR_PENDING);
    memory()->setPowerCycleDefaults(false);
    EXPECT_EQ(memory()->timestampMode(), MemorySetupOperation::TIMESTAMP_OFF);
}

TEST_F(MemorySetupTest, RecordRequestAndScreens)
{
    QSignalSpy requests(memory(), &MemorySetupOperation::createRecordRequested);
    memory()->onCreateRecordRequested(KeyIndexes());
    EXPECT_EQ(requests.size(), 1);

    MemorySetupAdapter* pOverview = memory()->instrumentSetupModel();
    // A second call returns the same adapter, so pages may share it and its state.
    EXPECT_EQ(pOverview, memory()->instrumentSetupModel());
    EXPECT_EQ(pOverview->screenEntryIndex(), -1);
    EXPECT_EQ(memory()->instSetupStoreModel(), memory()->instSetupStoreModel());
    EXPECT_EQ(memory()->manageRecordsModel(), memory()->manageRecordsModel());
}

} // namespace
