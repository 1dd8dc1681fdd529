/*
 * Checks which tile a digital meter picks for each character, when it repaints and where its
 * pixels end up. The tile choice is read from the meter directly, while positions are checked on
 * grabbed images. The repaint checks rely on a fixture that shows the meter and counts its paint
 * events through an event filter. Pending events have to be drained before a count is taken, or a
 * late paint would be charged to the wrong step.
 */
#include "widgets/DigitalMeter.h"
#include "support/ui/GrabHelpers.h"

#include <QCoreApplication>
#include <QEvent>
#include <QTest>

#include <gtest/gtest.h>

using CustomWidget::DigitalMeter;
using Kestrune::MeasurementStatus;

namespace {

class PaintCounter : public QObject
{
public:
    int paints = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        // Passes the event on; returning true would swallow it and the meter would never paint.
        return false;
    }
};

// A large meter of the measurement overlay's size, shown on the offscreen display.
class LargeMeter : public testing::Test
{
protected:
    void SetUp() override
    {
        meter.setFixedSize(363, 58);
        meter.initializeLargeDisplay();
        // Installed before show(), so that the first paint is counted and can be waited for below.
        meter.installEventFilter(&counter);
        meter.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&meter));
        ASSERT_TRUE(QTest::qWaitFor([this] { return counter.paints > 0; }, 5000));
        // Showing a window can cause more than one paint, so the rest is drained before the count
        // starts from zero.
        settle();
        counter.paints = 0;
    }

    static void settle()
    {
        // Handling an event may post another one, so a single round might leave some behind.
        for (int i = 0; i < 3; ++i) {
            QCoreApplication::sendPostedEvents();
            QCoreApplication::processEvents();
        }
    }

    DigitalMeter meter;
    // Destroyed before the meter, which is fine as Qt removes a destroyed filter object by itself.
    PaintCounter counter;
};

// The first and last columns that hold a white pixel, or -1.
std::pair<int, int> whiteColumns(QImage const& image)
{
    int first = -1;
    int last = -1;
    for (int x = 0; x < image.width(); ++x) {
        // Tests a strip one pixel wide over the full height of the image.
        if (Testing::countPixels(image, QRect(x, 0, 1, image.height()), Testing::isWhitish) > 0) {
            if (first < 0)
                first = x;
            last = x;
        }
    }
    return {first, last};
}

} // namespace

// Digits map to the tile of their own value, then minus is 10, point 11 and comma 12. A space has
// its own constant and anything else gives 13, the dash.
TEST(DigitalMeterTiles, CharactersSelectTheirTiles)
{
    DigitalMeter meter;
    const struct
    {
        QString text;
        QVector<int> tiles;
    } cases[] = {
        {QStringLiteral("0123456789"), {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}},
        {QStringLiteral("-1.5,2"), {10, 1, 11, 5, 12, 2}},
        {QStringLiteral("1 2"), {1, DigitalMeter::SPACE, 2}},
        // Letters and other signs show the dash tile.
        {QStringLiteral("Vx+\u00b5"), {13, 13, 13, 13}},
        // Digits of other scripts are not ours either.
        {QStringLiteral("\u0663"), {13}},
    };
    for (auto const& row : cases) {
        SCOPED_TRACE(row.text.toStdString());
        meter.setText(row.text, MeasurementStatus::VALID);
        QVector<int> tiles;
        for (int i = 0; i < row.text.size(); ++i)
            tiles.append(meter.toTileIndex(i));
        EXPECT_EQ(tiles, row.tiles);
    }
}

// Each step is compared with the text and status left by the one before, so the order of the rows
// matters.
TEST_F(LargeMeter, RepaintsOnlyWhenTextOrStatusChange)
{
    const struct
    {
        char const* name;
        QString text;
        MeasurementStatus::MEASUREMENT_STATUS status;
        bool isRepainted;
    } steps[] = {
        {"new text", QStringLiteral("1.234"), MeasurementStatus::VALID, true},
        {"same text and status", QStringLiteral("1.234"), MeasurementStatus::VALID, false},
        {"same text, other status", QStringLiteral("1.234"), MeasurementStatus::POSITIVE_OVER_RANGE, true},
        {"other text", QStringLiteral("1.235"), MeasurementStatus::POSITIVE_OVER_RANGE, true},
    };
    for (auto const& step : steps) {
        SCOPED_TRACE(step.name);
        const int before = counter.paints;
        meter.setText(step.text, step.status);
        if (step.isRepainted) {
            EXPECT_TRUE(QTest::qWaitFor([&] { return counter.paints > before; }, 5000));
        } else {
            // A paint that must not happen cannot be waited for, so the queue is drained and the
            // count compared.
            settle();
            EXPECT_EQ(counter.paints, before);
        }
        settle();
    }

    meter.clear();
    EXPECT_TRUE(QTest::qWaitFor([&] { return counter.paints > 0; }, 5000));
    // The last step left an over-range status, so clearing resets the status as well as the text.
    EXPECT_EQ(meter.status(), MeasurementStatus::VALID);
    settle();
    const int before = counter.paints;
    meter.clear();
    settle();
    EXPECT_EQ(counter.paints, before) << "clearing an empty meter changes nothing";
}

TEST_F(LargeMeter, TilesSitRightAlignedOnTheBottomAndLettersShowTheDash)
{
    meter.setText(QStringLiteral("1V"), MeasurementStatus::VALID);
    const QImage image = Testing::grabImage(&meter);
    // Images of different formats do not compare equal, hence the conversion.
    const QImage dash = QImage(QStringLiteral(":/assets_480x272/primary_DASH.png")).convertToFormat(QImage::Format_RGB32);
    ASSERT_FALSE(dash.isNull());
    // V has no tile of its own, so the dash sits in the bottom right corner and the 1 directly
    // left of it.
    EXPECT_EQ(image.copy(363 - dash.width(), 58 - dash.height(), dash.width(), dash.height()), dash);

    const QImage one = QImage(QStringLiteral(":/assets_480x272/primary_1.png")).convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(image.copy(363 - 2 * one.width(), 58 - one.height(), one.width(), one.height()), one);
    // Left of the two tiles the meter is black.
    EXPECT_EQ(Testing::countPixels(image, QRect(0, 0, 363 - 2 * one.width(), 58), Testing::isBlackish),
              (363 - 2 * one.width()) * 58);
}

// The same text is used twice, so only the status decides between tiles and written text.
TEST_F(LargeMeter, OverloadsAreWrittenCentredInsteadOfTiled)
{
    meter.setText(QStringLiteral("+ Over Range"), MeasurementStatus::VALID);
    const auto tiled = whiteColumns(Testing::grabImage(&meter));
    EXPECT_GT(tiled.second, 363 - 8) << "tiles end at the right edge";

    meter.setText(QStringLiteral("+ Over Range"), MeasurementStatus::POSITIVE_OVER_RANGE);
    const auto written = whiteColumns(Testing::grabImage(&meter));
    ASSERT_GE(written.first, 0);
    // Column 362 is the last one, so 362 minus the last white column is the free space on the
    // right. Centred text has about as much on the left: a first column of 100 needs a last one
    // near 262.
    EXPECT_NEAR(written.first, 362 - written.second, 6) << "the text is centred";
    EXPECT_GT(written.first, 20);
}

TEST(SmallMeter, RendersItsTilesFromTheFont)
{
    DigitalMeter meter;
    meter.setFixedSize(260, 30);
    meter.initializeSmallDisplay();
    meter.setText(QStringLiteral("50.000 0"), MeasurementStatus::VALID);
    const QImage image = Testing::grabImage(&meter);
    // The last character must show in the rightmost 21 columns, while the leftmost 60 stay free of
    // white: the eight characters are right-aligned here too.
    EXPECT_GT(Testing::countPixels(image, QRect(260 - 21, 0, 21, 30), Testing::isWhitish), 10);
    EXPECT_EQ(Testing::countPixels(image, QRect(0, 0, 60, 30), Testing::isWhitish), 0);
}
