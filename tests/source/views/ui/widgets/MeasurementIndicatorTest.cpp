#include "widgets/MeasurementIndicator.h"

#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

using CustomWidget::MeasurementIndicator;

TEST(MeasurementIndicator, TriggerStatesSelectTheirImages)
{
    const struct
    {
        uint16_t state;
        int image;
    } cases[] = {
        {0, MeasurementIndicator::WAITING_TRIGGER},
        {1, MeasurementIndicator::WAITING_ARM1},
        {2, MeasurementIndicator::WAITING_ARM2},
        {3, MeasurementIndicator::IDLE},
        {4, MeasurementIndicator::TRIGGER_DELAY},
        {5, MeasurementIndicator::ARM1_DELAY},
        {6, MeasurementIndicator::ARM2_DELAY},
        {7, MeasurementIndicator::WAITING},
        {0x40 | 3, MeasurementIndicator::HOLDOFF},
        {0x20 | 3, MeasurementIndicator::TRIGGER_FAST},
        // Bit 5 wins over bit 6 and the low bits.
        {0x60 | 7, MeasurementIndicator::TRIGGER_FAST},
        // Higher bits do not matter.
        {0x100 | 3, MeasurementIndicator::IDLE},
    };
    MeasurementIndicator indicator;
    for (auto const& row : cases) {
        SCOPED_TRACE(row.state);
        indicator.onTriggerStateChange(row.state);
        EXPECT_EQ(indicator.currentImage(), row.image);
    }
}

TEST(MeasurementIndicator, FlashesReadyForOneBlinkUnlessIdleOrFast)
{
    MeasurementIndicator indicator;
    indicator.setBlinkInterval(5);
    QSignalSpy refreshed(&indicator, &MeasurementIndicator::refreshIndicator);

    // A reading while idle shows no flash.
    indicator.onTriggerStateChange(3);
    indicator.onBlinkReady();
    EXPECT_EQ(indicator.currentImage(), MeasurementIndicator::IDLE);

    // Waiting: the flash shows "ready" and the waiting image comes back.
    indicator.onTriggerStateChange(7);
    indicator.onBlinkReady();
    EXPECT_EQ(indicator.currentImage(), MeasurementIndicator::READY);
    EXPECT_TRUE(QTest::qWaitFor([&] { return indicator.currentImage() == MeasurementIndicator::WAITING; }, 5000));

    // A change during a flash waits for its end...
    indicator.onBlinkReady();
    indicator.onTriggerStateChange(0);
    EXPECT_EQ(indicator.currentImage(), MeasurementIndicator::READY);
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return indicator.currentImage() == MeasurementIndicator::WAITING_TRIGGER; }, 5000));

    // ...except the fast trigger, shown at once.
    indicator.onBlinkReady();
    indicator.onTriggerStateChange(0x20);
    EXPECT_EQ(indicator.currentImage(), MeasurementIndicator::TRIGGER_FAST);
    indicator.onBlinkReady();
    EXPECT_EQ(indicator.currentImage(), MeasurementIndicator::TRIGGER_FAST);

    // The same state twice asks for no second repaint.
    refreshed.clear();
    indicator.onTriggerStateChange(0x20);
    ASSERT_EQ(refreshed.size(), 1);
    EXPECT_EQ(indicator.currentImage(), MeasurementIndicator::TRIGGER_FAST);
}
