// The frequency counter on the main screen, over the whole program as it
// starts.
#include "support/ui/InstrumentFixture.h"

#include "FunctionManager.h"
#include "InputsOperation.h"
#include "MainScreen.h"
#include "guardcrossing/MessageTypes.h"
#include "overlays/MeasurementOverlay.h"
#include "primary/CounterOperation.h"

using namespace Kestrune;

namespace {

using CounterLiveReading = Testing::InstrumentFixture;

} // namespace

TEST_F(CounterLiveReading, RearBncShowsTheFrequency)
{
    powerOn();
    ASSERT_EQ(FunctionManager::instance()->setFrequencyCounter(), MR_PENDING);
    ASSERT_TRUE(waitFor([] {
        FunctionManager* pManager = FunctionManager::instance();
        return pManager->activePrimaryFunction() == FunctionManager::FN_COUNTER
            && !pManager->isFunctionInterfaceLocked();
    }));
    EXPECT_EQ(InputsOperation::instance()->terminals(), InputsOperation::TERMINALS_REAR_BNC);
    // The terminals go in the counter's own list, which is sent once: the
    // terminals travel twice, for DC volts at power-on and for the counter.
    // The lock may open before the inguard has read the counter's list.
    QVector<unsigned short> commands;
    ASSERT_TRUE(waitFor([&] {
        commands = inguardCommands();
        const int path = commands.lastIndexOf(COUNTER_INPUT_PATH);
        return path >= 0 && commands.indexOf(SEND_END_TOKEN, path) > path;
    }));
    EXPECT_EQ(commands.count(COUNTER_INPUT_PATH), 1);
    EXPECT_EQ(commands.count(INPUT_SOURCE_CHANGE_TOKEN), 2);

    MeasurementOverlay* pOverlay = screen()->findChild<MeasurementOverlay*>();
    ASSERT_NE(pOverlay, nullptr);
    inguard.setReadingValues(1000.0, 0.0);
    inguard.setReadingInterval(std::chrono::milliseconds(5));
    inguard.setStreaming(true);
    // Seven digits at the 100 ms gate.
    EXPECT_TRUE(waitFor([&] { return pOverlay->primaryReadingAsText() == QStringLiteral("1.000 000 0"); }))
        << pOverlay->primaryReadingAsText().toStdString();
    EXPECT_EQ(pOverlay->primaryReadingUnitAsText(), QStringLiteral("kHz"));
    inguard.setStreaming(false);
}
