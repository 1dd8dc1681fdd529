// The temperature functions on the main screen, over the whole program as it
// starts.
#include "support/ui/InstrumentFixture.h"

#include "FunctionManager.h"
#include "MainScreen.h"
#include "overlays/MeasurementOverlay.h"
#include "primary/PrtOperation.h"

#include <QLabel>

#include <functional>

using namespace Kestrune;

namespace {

// Selects functions through FunctionManager, as the program does, and reads the results from the
// screen's own widgets.
class TemperatureLiveReading : public Testing::InstrumentFixture
{
protected:
    // Selecting a function returns MR_PENDING and completes later. The tests wait for both
    // conditions, so that the next selection or check does not run into a change still in
    // progress.
    bool isActiveAndUnlocked(FunctionManager::FUNCTION fn) const
    {
        FunctionManager* pManager = FunctionManager::instance();
        return pManager->activePrimaryFunction() == fn && !pManager->isFunctionInterfaceLocked();
    }

    // Finds the label by its object name, so a label of that name must exist under the screen.
    QString shrunkText(char const* name) const { return screen()->findChild<QLabel*>(name)->text(); }
};

} // namespace

TEST_F(TemperatureLiveReading, EveryRefreshClearsTheShrunkenReadings)
{
    powerOn();
    FunctionManager* pManager = FunctionManager::instance();
    const struct
    {
        FunctionManager::FUNCTION fn;
        std::function<MRESULT()> select;
    } cases[] = {
        {FunctionManager::FN_PRT, [pManager] { return pManager->setPrt(); }},
        {FunctionManager::FN_THERMOCOUPLE, [pManager] { return pManager->setThermocouple(); }},
        {FunctionManager::FN_DCV, [pManager] { return pManager->setDcv(); }},
    };
    // Each row really changes the function, since no two neighbouring rows select the same one.
    for (auto const& row : cases) {
        SCOPED_TRACE(int(row.fn));
        ASSERT_EQ(row.select(), MR_PENDING);
        ASSERT_TRUE(waitFor([&] { return isActiveAndUnlocked(row.fn); }));
        screen()->onShowShrunkenMeasurements(false);
        // Marker texts, so that an empty label afterwards can only come from the refresh.
        screen()->setShrunkPrimaryReading(QStringLiteral("shrunk"));
        screen()->setShrunkSecondaryReading(QStringLiteral("shrunk"));
        // A refresh within the function, not a change of it.
        pManager->activePrimaryOperation()->refreshUserInterface();
        // Checked without waiting: the refresh has to clear the labels before it returns.
        EXPECT_EQ(shrunkText("m_pShrunkPrimaryReading"), QString());
        EXPECT_EQ(shrunkText("m_pShrunkSecondaryReading"), QString());
    }
}

TEST_F(TemperatureLiveReading, PrtShowsTheTemperatureAndItsResistance)
{
    powerOn();
    ASSERT_EQ(FunctionManager::instance()->setPrt(), MR_PENDING);
    ASSERT_TRUE(waitFor([this] { return isActiveAndUnlocked(FunctionManager::FN_PRT); }));
    MeasurementOverlay* pOverlay = screen()->findChild<MeasurementOverlay*>();
    ASSERT_NE(pOverlay, nullptr);

    // The resistance of a 100 ohm platinum sensor at 100 °C: 100 * (1 + 0.39083 - 0.005775) =
    // 138.5055. It is set before streaming starts, so the stream begins with this value.
    inguard.setReadingValues(138.5055, 0.0);
    inguard.setReadingInterval(std::chrono::milliseconds(5));
    inguard.setStreaming(true);
    // 100 ohm at 0 °C: 100 °C, whatever the decimals shown.
    EXPECT_TRUE(waitFor([&] { return pOverlay->primaryReadingAsText().startsWith(QStringLiteral("100.0")); }))
        << pOverlay->primaryReadingAsText().toStdString();
    EXPECT_EQ(pOverlay->primaryReadingUnitAsText(), QStringLiteral("\u2103"));
    EXPECT_TRUE(waitFor([&] { return !pOverlay->secondaryReadingAsText().isEmpty(); }));
    // This is the ohm sign, U+2126. The Greek capital omega, U+03A9, looks the same but would not
    // compare equal.
    EXPECT_EQ(pOverlay->secondaryReadingUnitAsText(), QStringLiteral("\u2126"));
    // The checks after the stream starts are EXPECTs, which do not leave the test, so this line is
    // reached even when one fails.
    inguard.setStreaming(false);
}
