// AC volts and 4-wire resistance readings from the simulated inguard to the
// main screen, over the whole program as it starts.
#include "support/ui/InstrumentFixture.h"

#include "FunctionManager.h"
#include "MainScreen.h"
#include "overlays/MeasurementOverlay.h"
#include "primary/AcvOperation.h"
#include "primary/OhmsOperation.h"

using namespace Kestrune;

namespace {

class AcAndOhmsLiveReading : public Testing::InstrumentFixture
{
protected:
    MeasurementOverlay* overlay() const { return screen()->findChild<MeasurementOverlay*>(); }

    bool isActiveAndUnlocked(FunctionManager::FUNCTION fn) const
    {
        FunctionManager* pManager = FunctionManager::instance();
        return pManager->activePrimaryFunction() == fn && !pManager->isFunctionInterfaceLocked();
    }

    void stream(double first, double second)
    {
        inguard.setReadingValues(first, second);
        inguard.setReadingInterval(std::chrono::milliseconds(5));
        inguard.setStreaming(true);
    }
};

} // namespace

TEST_F(AcAndOhmsLiveReading, AcvShowsTheRmsValueAndTheFrequency)
{
    powerOn();
    ASSERT_EQ(FunctionManager::instance()->setAcv(), MR_PENDING);
    ASSERT_TRUE(waitFor([this] { return isActiveAndUnlocked(FunctionManager::FN_ACV); }));
    MeasurementOverlay* pOverlay = overlay();
    ASSERT_NE(pOverlay, nullptr);

    inguard.setReadingKind(simulation::InguardSimulator::EXTENDED);
    stream(1.2345678, 1234.56789);
    // 10 V from the range list (Auto, 10 mV ... 1 kV).
    AcvOperation::instance()->onRangeSelected(4);
    ASSERT_TRUE(waitFor([&] { return pOverlay->primaryReadingAsText() == QStringLiteral("1.234 57"); }))
        << pOverlay->primaryReadingAsText().toStdString();
    EXPECT_EQ(pOverlay->primaryReadingUnitAsText(), QStringLiteral("V"));
    // The frequency at six digits with the automatic gate of the 40 Hz filter.
    ASSERT_TRUE(waitFor([&] { return pOverlay->secondaryReadingAsText() == QStringLiteral("1.234 57"); }))
        << pOverlay->secondaryReadingAsText().toStdString();
    EXPECT_EQ(pOverlay->secondaryReadingUnitAsText(), QStringLiteral("kHz"));

    // A 1 s gate gives it eight.
    ASSERT_EQ(AcvOperation::instance()->acSettings()->setGateTime(AcSettings::GATE_1_S), MR_PENDING);
    EXPECT_TRUE(waitFor([&] { return pOverlay->secondaryReadingAsText() == QStringLiteral("1.234 567 9"); }))
        << pOverlay->secondaryReadingAsText().toStdString();

    // Switched off, the secondary reading leaves the screen.
    ASSERT_EQ(AcvOperation::instance()->acSettings()->setSecondaryType(AcSettings::SECONDARY_OFF), MR_OK);
    EXPECT_TRUE(waitFor([&] { return pOverlay->secondaryReadingAsText().isEmpty(); }))
        << pOverlay->secondaryReadingAsText().toStdString();
}

TEST_F(AcAndOhmsLiveReading, FourWireOhmsShowOnTheirRange)
{
    powerOn();
    ASSERT_EQ(FunctionManager::instance()->setFourWireNormalOhms(), MR_PENDING);
    ASSERT_TRUE(waitFor([this] { return isActiveAndUnlocked(FunctionManager::FN_OHMS); }));
    ASSERT_TRUE(OhmsOperation::instance()->isFourWireSense());
    MeasurementOverlay* pOverlay = overlay();
    ASSERT_NE(pOverlay, nullptr);

    stream(1234.5678, 0.0);
    // 10 kΩ from the range list (Auto, 1 Ω ... 1 GΩ).
    OhmsOperation::instance()->onRangeSelected(5);
    EXPECT_TRUE(waitFor([&] { return pOverlay->primaryReadingAsText() == QStringLiteral("1.234 568"); }))
        << pOverlay->primaryReadingAsText().toStdString();
    EXPECT_EQ(pOverlay->primaryReadingUnitAsText(), QStringLiteral("k\u2126"));
}
