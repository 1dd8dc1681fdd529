/*
 * Feeds the reading page formatted readings and checks the texts it shows, without starting the
 * whole program. A UiManager owned by the test is installed as the singleton, the overlay is built
 * against it, and the tests emit the manager's signals and read the overlay back. Secondary
 * readings also depend on a visibility signal sent before them.
 */
#include "overlays/MeasurementOverlay.h"

#include "UiManager.h"

#include <QLabel>

#include <memory>

#include <gtest/gtest.h>

using namespace Kestrune;

namespace {

// The reading page fed through the UI manager's relays.
class MeasurementOverlayTest : public testing::Test
{
protected:
    MeasurementOverlayTest()
    {
        // The overlay is not handed the manager, so the instance pointer is set before the overlay
        // is constructed.
        UiManager::m_pInstance = &ui;
        overlay = std::make_unique<MeasurementOverlay>();
    }
    ~MeasurementOverlayTest() override { UiManager::m_pInstance = nullptr; }

    QString secondaryUnit() const
    {
        return overlay->findChild<QLabel*>(QStringLiteral("m_pSecondaryReadingUnits"))->text();
    }

    // Declared before the overlay and so destroyed after it; the manager outlives its listener.
    UiManager ui;
    std::unique_ptr<MeasurementOverlay> overlay;
};

NumericUnit kilohertz(bool isEngineering)
{
    NumericUnit unit(NumericUnit::HERTZ, isEngineering);
    unit.setPrefix(NumericUnit::KILO);
    return unit;
}

} // namespace

TEST_F(MeasurementOverlayTest, PrimaryReadingsShowWithTheirPrefixedUnit)
{
    NumericUnit millivolts(NumericUnit::VOLTS_DC, false);
    millivolts.setPrefix(NumericUnit::MILLI);
    emit ui.primaryFormattedReadingChanged(MeasurementStatus::VALID, QStringLiteral("12.345 67"), millivolts);
    EXPECT_EQ(overlay->primaryReadingAsText(), QStringLiteral("12.345 67"));
    EXPECT_EQ(overlay->primaryReadingUnitAsText(), QStringLiteral("mV"));
}

TEST_F(MeasurementOverlayTest, SecondaryReadingsShowOnlyWhileVisible)
{
    const struct
    {
        char const* name;
        bool visible;
        NumericUnit unit;
        QString text;
        QString unitText;
    } steps[] = {
        {"before it is visible", false, kilohertz(false), QString(), QString()},
        {"visible", true, kilohertz(false), QStringLiteral("1.000"), QStringLiteral("kHz")},
        {"engineering unit", true, kilohertz(true), QStringLiteral("1.000"), kilohertz(true).asPrefixedExponentString()},
        {"hidden again", false, kilohertz(false), QString(), QString()},
    };
    // The steps share one overlay and build on each other: "hidden again" must empty texts that
    // the step before it filled.
    for (auto const& step : steps) {
        SCOPED_TRACE(step.name);
        emit ui.secondaryReadingVisible(step.visible);
        emit ui.secondaryFormattedReadingChanged(MeasurementStatus::VALID, QStringLiteral("1.000"), step.unit);
        EXPECT_EQ(overlay->secondaryReadingAsText(), step.text);
        EXPECT_EQ(secondaryUnit(), step.unitText);
    }
}
