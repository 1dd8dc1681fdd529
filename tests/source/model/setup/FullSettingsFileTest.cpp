// The settings kept in the settings file, on a card that takes no more bytes.
#include "source/model/FunctionManagerFixture.h"

#include "InputsOperation.h"
#include "StoredFiles.h"
#include "UiRangeHelpers.h"
#include "primary/DcvOperation.h"
#include "primary/ranges/DevorizeRanges.h"
#include "setup/DateAndTime.h"
#include "setup/GlobalSetupOperation.h"
#include "setup/LookAndFeel.h"
#include "setup/SettingsFile.h"
#include "support/FakeClocks.h"
#include "support/StoredSetting.h"

#include <cerrno>
#include <functional>

using namespace Kestrune;

namespace {

// Makes writes to the stored files fail as on a full card, and checks that the model, the file and
// the result code agree about the refused setting. The write function is shared by the whole
// program, so a test that replaces it depends on TearDown() to put it back.
class FullSettingsFile : public Testing::FunctionManagerTest
{
protected:
    void TearDown() override
    {
        // The normal write function returns before the base class tears down, so neither that step
        // nor the next test meets a full card.
        storedfiles::setWriteFunction(nullptr);
        FunctionManagerTest::TearDown();
    }

    // Has the parameters and the failure convention of the POSIX write(): -1 is returned and the
    // reason is left in errno.
    static ssize_t noSpaceLeft(int, const void*, size_t)
    {
        errno = ENOSPC;
        return -1;
    }

    QVariant stored(QString const& key) const { return Testing::storedSetting(m_root, key); }
};

// A setting the file cannot keep would be gone at the next start: it is
// refused, and what is in force stays the stored one.
TEST_F(FullSettingsFile, EverySettingIsRefusedAndTheStoredOneStaysInForce)
{
    // The models are built and initialized while the card still takes bytes. What they write on
    // starting therefore succeeds, and the failures below belong to the setters.
    LookAndFeel look;
    look.initialize();
    Testing::FakeClocks clocks;
    DateAndTime clock(clocks, clocks);
    GlobalSetupOperation* pSetup = GlobalSetupOperation::instance();
    InputsOperation* pInputs = InputsOperation::instance();
    DcvOperation* pDcv = DcvOperation::instance();
    DevorizeRanges* pRanges = pDcv->rangingTables();
    ASSERT_TRUE(pSetup && pInputs && pDcv && pRanges);
    const int tenthOfAVolt = UiRangeHelpers::devorizeIndexToWidgetListIndex(pRanges, pRanges->findDevorizeIndex(0.1));
    // The range chosen below has to differ from the present one, otherwise the refusal could not
    // be told from a call that changes nothing.
    ASSERT_NE(UiRangeHelpers::widgetListIndex(pRanges), tenthOfAVolt);
    const QString dcvRange = QStringLiteral("range%1").arg(FunctionManager::FN_DCV);

    // One row per setting: set makes the change and inForce reads the model back as a plain int,
    // so enumerations, switches and numbers pass through the same loop. The setting's name appears
    // in failure messages alone.
    struct Case
    {
        const char* setting;
        QString key;
        std::function<MRESULT()> set;
        std::function<int()> inForce;
    };
    // The two range rows share one key, as both ways of choosing a range are stored there.
    // selectListedRange() gives a bool, which is turned into result codes to fit the table. The
    // configured range packs its index and its automatic flag into one number: index 3 gives 6
    // with automatic ranging off and 7 with it on, so a change of either is noticed.
    const Case cases[] = {
        {"language", "language", [&] { return look.setLanguage(LookAndFeel::GERMAN); },
         [&] { return int(look.language()); }},
        {"brightness", "brightness", [&] { return look.setDisplayBrightness(80); },
         [&] { return look.displayBrightness(); }},
        {"dimming level", "dimmingLevel", [&] { return look.setDimmingLevel(30); }, [&] { return look.dimmingLevel(); }},
        {"screen time-out", "screenTimeout", [&] { return look.setScreenTimeout(600); },
         [&] { return look.screenTimeoutInMinutes(); }},
        {"colour scheme", "colorScheme", [&] { return look.setDisplayColorScheme(LookAndFeel::COLOR_SCHEME_1); },
         [&] { return int(look.displayColorScheme()); }},
        {"time format", "timeFormat", [&] { return clock.setTimeFormat(DateAndTime::TWENTY_FOUR_HOUR); },
         [&] { return int(clock.timeFormat()); }},
        {"date format", "dateFormat", [&] { return clock.setDateFormat(DateAndTime::YYYY_MM_DD); },
         [&] { return int(clock.dateFormat()); }},
        {"line frequency", GlobalSetupOperation::LINE_FREQUENCY_KEY,
         [&] { return pSetup->setLineFrequency(GlobalSetupOperation::LINE_FREQUENCY_50HZ); },
         [&] { return int(pSetup->lineFrequency()); }},
        {"reference clock", GlobalSetupOperation::EXT_REF_CLOCK_KEY,
         [&] { return pSetup->setExternalReferenceClock(GlobalSetupOperation::EXT_REF_CLOCK_10MHZ); },
         [&] { return int(pSetup->externalReferenceClock()); }},
        {"guard", "externalGuard", [&] { return pInputs->setExternalGuarding(InputsOperation::GUARD_ON); },
         [&] { return int(pInputs->isExternalGuardingEnabled()); }},
        {"range from the list", dcvRange,
         [&] { return pDcv->selectListedRange(pRanges, tenthOfAVolt) ? MR_PENDING : MR_SAVE_FAILED; },
         [&] { return UiRangeHelpers::widgetListIndex(pRanges); }},
        {"configured range", dcvRange, [&] { return pDcv->reconfigure(0.1, -1.0); },
         [&] { return int(pRanges->inguardIndex()) * 2 + int(pRanges->isInguardAutoRangingActive()); }},
    };
    // From here on no write succeeds. This comes after the table is built, and the values to
    // compare with are still read afresh in each round.
    storedfiles::setWriteFunction(noSpaceLeft);
    for (Case const& c : cases) {
        SCOPED_TRACE(c.setting);
        const int before = c.inForce();
        // A key that was never written gives an invalid value here, and it has to be just as
        // absent after the refusal.
        const QVariant storedBefore = stored(c.key);
        EXPECT_EQ(c.set(), MR_SAVE_FAILED);
        EXPECT_EQ(c.inForce(), before);
        EXPECT_EQ(stored(c.key), storedBefore);
    }

    // With space again each is taken and kept.
    storedfiles::setWriteFunction(nullptr);
    for (Case const& c : cases) {
        SCOPED_TRACE(c.setting);
        // Some setters answer MR_OK and others MR_PENDING, so any code from MR_OK upwards counts
        // as taken.
        EXPECT_GE(c.set(), MR_OK);
        EXPECT_TRUE(stored(c.key).isValid());
    }
}

} // namespace
