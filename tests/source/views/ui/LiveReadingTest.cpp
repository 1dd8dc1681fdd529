// A DC volts reading from the simulated inguard to the pixels of the main
// screen, over the whole program as it starts.
#include "support/ui/GrabHelpers.h"
#include "support/ui/InstrumentFixture.h"

#include "FormattedReading.h"
#include "MainScreen.h"
#include "MathOperation.h"
#include "UiHelpers.h"
#include "UiManager.h"
#include "primary/DcvOperation.h"
#include "setup/TriggerSettings.h"
#include "setup/TriggerSetupOperation.h"
#include "widgets/DigitalMeter.h"
#include "widgets/MeasurementIndicator.h"
#include "widgets/SoftkeyButton.h"

#include <QLabel>
#include <QSignalSpy>

#include <algorithm>

using namespace Kestrune;

namespace {

class LiveReading : public Testing::InstrumentFixture
{
protected:
    QLabel* label(char const* name) const { return shownChild<QLabel>(name); }
    QWidget* widget(char const* name) const { return shownWidget(QString::fromLatin1(name)); }

    // Where a widget lies on the screen.
    QRect placement(QWidget* child) const { return QRect(child->mapTo(screen(), QPoint(0, 0)), child->size()); }
};

} // namespace

TEST_F(LiveReading, DcVoltsReachTheMeterInWhiteTiles)
{
    powerOn();
    ASSERT_FALSE(uiManager()->splashScreen().isVisible());

    QString readingText;
    QObject::connect(DcvOperation::instance()->primaryReading(), &FormattedReading::formattedReadingChanged,
                     screen(), [&](MeasurementStatus::MEASUREMENT_STATUS, QString text, NumericUnit) {
                         readingText = text;
                     });
    auto* icon = screen()->findChild<CustomWidget::MeasurementIndicator*>(QStringLiteral("m_pMeasurementIcon"));
    ASSERT_NE(icon, nullptr);
    QSignalSpy iconStates(icon, &CustomWidget::MeasurementIndicator::refreshIndicator);
    inguard.setReadingValues(1.2345678, 0.0);
    inguard.setStreaming(true);
    // 20 V from the range list (Auto, 200 mV, 2 V, 20 V, 200 V, 1000 V).
    DcvOperation::instance()->onRangeSelected(3);

    auto* meter = shownChild<CustomWidget::DigitalMeter>("m_pPrimaryReading");
    ASSERT_NE(meter, nullptr);
    ASSERT_TRUE(waitFor([&] { return meter->text() == QStringLiteral("1.234 568"); })) << meter->text().toStdString();
    EXPECT_EQ(meter->text(), readingText);
    EXPECT_EQ(label("m_pPrimaryReadingUnits")->text(), QStringLiteral("V"));
    // Completed readings flash the status line's icon.
    EXPECT_TRUE(waitFor([&] {
        return std::any_of(iconStates.begin(), iconStates.end(), [](QList<QVariant> const& arguments) {
            return arguments.at(0).toInt() == CustomWidget::MeasurementIndicator::READY;
        });
    }));

    QLabel* title = label("m_pFunctionLabel");
    EXPECT_EQ(title->text(), QStringLiteral("DCV"));
    EXPECT_EQ(title->palette().color(QPalette::WindowText), UiHelpers::getQuarlYellowColor());

    // The last character's tile ends at the meter's right edge, on its bottom.
    const QImage image = Testing::grabImage(meter);
    const QImage eight = QImage(QStringLiteral(":/assets_480x272/primary_8.png")).convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(image.copy(image.width() - eight.width(), image.height() - eight.height(), eight.width(), eight.height()),
              eight);
    EXPECT_GT(Testing::countPixels(image, QRect(image.width() - 32, 0, 32, 58), Testing::isWhitish), 50);
    EXPECT_EQ(Testing::countPixels(image, QRect(0, 0, 60, 58), Testing::isWhitish), 0);
}

// A nulled reading keeps the resolution and the unit of the reading: the
// volts of the range beside it, no exponent stacked over them.
TEST_F(LiveReading, ANulledReadingKeepsItsResolutionAndUnit)
{
    powerOn();
    inguard.setReadingValues(1.2345678, 0.0);
    inguard.setStreaming(true);
    // 20 V from the range list (Auto, 200 mV, 2 V, 20 V, 200 V, 1000 V).
    DcvOperation::instance()->onRangeSelected(3);
    auto* meter = shownChild<CustomWidget::DigitalMeter>("m_pPrimaryReading");
    ASSERT_NE(meter, nullptr);
    ASSERT_TRUE(waitFor([&] { return meter->text() == QStringLiteral("1.234 568"); })) << meter->text().toStdString();

    MathOperation* math = MathOperation::instance();
    math->setParameterCFromReading();
    math->setParameterCActivation(true);
    math->setActivation(true);
    ASSERT_TRUE(waitFor([&] { return label("m_pMathReadingUnits") != nullptr; }));
    ASSERT_TRUE(waitFor([&] { return meter->text() == QStringLiteral("0.000 000"); })) << meter->text().toStdString();
    EXPECT_EQ(label("m_pMathReadingUnits")->text(), QStringLiteral("V"));
    QLabel* exponent = screen()->findChild<QLabel*>(QStringLiteral("m_pMathReadingExponent"));
    ASSERT_NE(exponent, nullptr);
    EXPECT_EQ(exponent->text(), QString());
    EXPECT_EQ(Testing::countPixels(Testing::grabImage(exponent), exponent->rect(), Testing::isWhitish), 0);
    math->setActivation(false);
}

// Under trigger Hold no reading follows a range change: the meter shows the
// dashes of no reading in the range chosen, not the last reading in the
// format of the range it was taken on, whether the range before was a fixed
// one or Auto.
TEST_F(LiveReading, ARangeChosenUnderHoldShowsNoReadingUntilOneComes)
{
    powerOn();
    inguard.setReadingValues(0.5, 0.0);
    inguard.setStreaming(true);
    auto* meter = shownChild<CustomWidget::DigitalMeter>("m_pPrimaryReading");
    ASSERT_NE(meter, nullptr);
    TriggerSettings* events = TriggerSetupOperation::instance()->layerSettings(TriggerSettings::TRIGGER_EVENT_LAYER);
    const auto isNoReading = [](QString const& text) {
        return text.contains(QChar(0x2013)) && !text.contains(QLatin1Char('5')) && !text.contains(QLatin1Char('0'));
    };
    // Indexes of the range list: Auto, 200 mV, 2 V, 20 V, 200 V, 1000 V.
    const struct
    {
        int before;
        int chosen;
        const char* onChosen;
    } rows[] = {{2, 3, "0.500 000"}, {0, 4, "0.500 00"}};
    for (const auto& row : rows) {
        SCOPED_TRACE(testing::Message() << "from " << row.before << " to " << row.chosen);
        const QString onChosen = QString::fromLatin1(row.onChosen);
        ASSERT_GE(events->setEventSource(TriggerSettings::EVENT_IMMEDIATE), 0);
        DcvOperation::instance()->onRangeSelected(row.before);
        ASSERT_TRUE(waitFor([&] {
            return meter->text().startsWith(QStringLiteral("0.5")) && meter->text() != onChosen;
        })) << meter->text().toStdString();
        ASSERT_GE(events->setEventSource(TriggerSettings::EVENT_HOLD), 0);
        DcvOperation::instance()->onRangeSelected(row.chosen);
        EXPECT_TRUE(waitFor([&] { return isNoReading(meter->text()); })) << meter->text().toStdString();
    }
}

TEST_F(LiveReading, TheScreenIsLaidOutInItsBands)
{
    powerOn();
    const struct
    {
        char const* name;
        QRect placement;
    } bands[] = {
        {"m_pFunctionFrame", QRect(0, 0, 480, 19)},
        {"m_pMeasurementFrame", QRect(0, 61, 480, 151)},
        {"m_pPromptLabel", QRect(0, 212, 480, 19)},
        {"m_pSoftkeyFrame", QRect(0, 231, 480, 41)},
        {"m_pMeasurementIcon", QRect(227, 26, 26, 12)},
        {"m_pPrimaryReading", QRect(28, 61, 363, 58)},
    };
    for (auto const& band : bands) {
        SCOPED_TRACE(band.name);
        QWidget* child = widget(band.name);
        ASSERT_NE(child, nullptr);
        EXPECT_EQ(placement(child), band.placement);
    }
    for (int i = 0; i < MainScreen::SOFTKEY_COUNT; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(placement(screen()->softkeyButton(i)), QRect(96 * i, 231, 96, 41));
        EXPECT_EQ(screen()->softkeyButton(i)->focusPolicy(), Qt::NoFocus);
    }

    // In the grab: black above the keys, their grey faces below.
    const QImage image = grabScreen();
    ASSERT_EQ(image.size(), QSize(480, 272));
    EXPECT_TRUE(Testing::isBlackish(image.pixelColor(48, 225)));
    for (int i = 0; i < MainScreen::SOFTKEY_COUNT; ++i) {
        const QColor face = image.pixelColor(96 * i + 48, 251);
        EXPECT_NEAR(face.red(), 100, 12) << "key " << i;
        EXPECT_EQ(face.red(), face.green());
    }
}
