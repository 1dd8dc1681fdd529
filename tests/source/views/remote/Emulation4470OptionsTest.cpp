// The 4470A function commands' options on the whole instrument: each
// option reaches the model of the function it is given to.
#include "Emulation4470Fixture.h"

#include "primary/AcvOperation.h"
#include "primary/DcvOperation.h"
#include "primary/OhmsOperation.h"
#include "primary/PrtOperation.h"
#include "primary/ranges/DevorizeRanges.h"

using namespace Kestrune;

namespace {

using Testing::Emulation4470OnTheInstrument;

// Gives the ranging tables of the model the instrument itself uses, so a test sees what a command
// changed there and not just what it answered.
DevorizeRanges* dcvRanges()
{
    return DcvOperation::instance()->rangingTables();
}

TEST_F(Emulation4470OnTheInstrument, DcvOptionsSelectTheRangeByMagnitudeAndTheDigits)
{
    // An expected input of 15 lands in the range with factor 10, so it may exceed the factor and
    // still choose that range. send() returns only after a *OPC? round trip, so the model can be
    // read straight away.
    send("DCV 15, RESL7\n");
    EXPECT_EQ(query("EXQ?\n"), "0\n");
    EXPECT_EQ(FunctionManager::instance()->activePrimaryFunction(), FunctionManager::FN_DCV);
    EXPECT_DOUBLE_EQ(dcvRanges()->rangeAsFactor(), 10.0);
    EXPECT_EQ(dcvRanges()->resolutionAsDigits(), 7);

    // A negative expected input still chooses its range; it is not "none".
    send("DCV -1\n");
    EXPECT_EQ(query("EXQ?\n"), "0\n");
    EXPECT_DOUBLE_EQ(dcvRanges()->rangeAsFactor(), 1.0);
    send("DCV\n");
    // DCV without options keeps the range chosen by the message before.
    EXPECT_DOUBLE_EQ(dcvRanges()->rangeAsFactor(), 1.0);
}

TEST_F(Emulation4470OnTheInstrument, OhmsOptionsTakeEffectWithTheSelection)
{
    OhmsOperation* ohms = OhmsOperation::instance();
    // One message carries both the wiring and the range, and both must be in place once OHMS is
    // active.
    send("OHMS FOUR_WR, 1000\n");
    EXPECT_EQ(query("EXQ?\n"), "0\n");
    EXPECT_EQ(FunctionManager::instance()->activePrimaryFunction(), FunctionManager::FN_OHMS);
    EXPECT_EQ(ohms->terminalSense(), OperationBase::FOUR_WIRE);
    EXPECT_DOUBLE_EQ(ohms->rangingTables()->rangeAsFactor(), 1000.0);

    // OHMS alone starts from no presets: a range left preset is not applied.
    view->presetOhmsParameterRange(1e6);
    send("OHMS\n");
    EXPECT_DOUBLE_EQ(ohms->rangingTables()->rangeAsFactor(), 1000.0);

    // Going to two wires first gives the later four-wire check its meaning: TRUE_OHMS has to
    // switch the sense by itself.
    send("OHMS TWO_WR\n");
    EXPECT_EQ(ohms->terminalSense(), OperationBase::TWO_WIRE);
    send("TRUE_OHMS\n");
    EXPECT_EQ(query("EXQ?\n"), "0\n");
    EXPECT_TRUE(ohms->isTrueOhms());
    EXPECT_EQ(ohms->terminalSense(), OperationBase::FOUR_WIRE);
}

TEST_F(Emulation4470OnTheInstrument, AcOptionsKeepWidebandAndSetTheSecondaryReading)
{
    AcSettings* settings = AcvOperation::instance()->acSettings();
    send("ACV\n");
    ASSERT_EQ(FunctionManager::instance()->activePrimaryFunction(), FunctionManager::FN_ACV);
    // Set directly in the model while ACV is already active, so the plain ACV that follows can
    // show that it leaves the secondary reading alone. A negative result would mean the setting
    // was not taken.
    ASSERT_GE(settings->setSecondaryType(AcSettings::SECONDARY_PEAK_TO_PEAK), 0);
    send("ACV\n");
    EXPECT_EQ(settings->secondaryType(), AcSettings::SECONDARY_PEAK_TO_PEAK);

    send("ACV 10\n");
    EXPECT_EQ(query("EXQ?\n"), "0\n");
    // Giving an expected input replaces peak-to-peak with frequency.
    EXPECT_EQ(settings->secondaryType(), AcSettings::SECONDARY_FREQUENCY);
    // Both spot options are accepted, yet the bandwidth has to read wideband after each.
    send("ACV SPOT_ON\n");
    EXPECT_EQ(settings->bandwidth(), AcSettings::WIDEBAND);
    send("ACV SPOT_OFF\n");
    EXPECT_EQ(settings->bandwidth(), AcSettings::WIDEBAND);
}

TEST_F(Emulation4470OnTheInstrument, PrtTakesItsUnitAndResolutionAfterTheProbeName)
{
    PrtOperation* prt = PrtOperation::instance();
    send("PRT \"PT100\", DEG_F, RESL6\n");
    // Bit 5 of the standard event status register, value 32, is the command error. Reading the
    // register clears it, so each esr() call covers only what happened since the last one.
    EXPECT_EQ(esr() & 32, 0);
    // The active function is polled here instead of being read once after the message.
    EXPECT_TRUE(waitFor([] { return FunctionManager::instance()->activePrimaryFunction() == FunctionManager::FN_PRT; }));
    EXPECT_EQ(prt->temperatureUnitIndex(), TemperatureOperation::UNIT_FAHRENHEIT);
    EXPECT_EQ(prt->rangingTables()->resolutionAsDigits(), 6);

    send("PRT \"PT100\", DEG_K\n");
    EXPECT_EQ(prt->temperatureUnitIndex(), TemperatureOperation::UNIT_KELVIN);
    // Another kind of option is a command error and changes nothing.
    send("PRT \"PT100\", 5\n");
    // Nothing has read the register since before the DEG_K message, but the bit belongs to the 5,
    // which is neither a unit nor a resolution. The unit must stay at the Kelvin set before and
    // not fall back to a default.
    EXPECT_EQ(esr() & 32, 32);
    EXPECT_EQ(prt->temperatureUnitIndex(), TemperatureOperation::UNIT_KELVIN);
}

} // namespace
