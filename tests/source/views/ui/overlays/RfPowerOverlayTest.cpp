// The RF power page in the running program with the sensor fake plugged in:
// the sensor's readings, the limit icons as on the reading page, function
// notices and the shrunken texts.
#include "support/ui/InstrumentFixture.h"
#include "support/ui/LimitIconRules.h"

#include "FunctionManager.h"
#include "MainScreen.h"
#include "UiManager.h"
#include "overlays/RfPowerOverlay.h"
#include "popups/PopupCatalog.h"
#include "adapters/RfPowerSettingsAdapter.h"
#include "primary/RfPowerOperation.h"
#include "rsnrpz_fake.h"
#include "setup/GlobalSetupOperation.h"
#include "widgets/DigitalMeter.h"

#include <QLabel>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTableView>

using namespace Kestrune;
namespace fake = rfsensor::fake;

namespace {

class RfPowerOverlayTest : public Testing::InstrumentFixture
{
protected:
    void SetUp() override
    {
        // The fake keeps its state outside the fixture, so it is reset before a sensor is plugged
        // in. Both happen before the program starts, which then finds the sensor present.
        fake::reset();
        fake::plug(fake::defaultSensor());
        InstrumentFixture::SetUp();
        powerOn();
        FunctionManager* functions = FunctionManager::instance();
        // MR_PENDING means that the change has only been started. The wait ends when RF power is
        // the active function and the function interface is unlocked again, so a test does not
        // begin in the middle of the switch.
        ASSERT_EQ(functions->setRfSensor(), MR_PENDING);
        ASSERT_TRUE(waitFor([functions] {
            return functions->activePrimaryFunction() == FunctionManager::FN_RF_POWER
                   && !functions->isFunctionInterfaceLocked();
        }));
        overlay = screen()->rfPowerOverlay();
        setup = GlobalSetupOperation::instance();
        ASSERT_NE(overlay, nullptr);
        ASSERT_TRUE(overlay->isVisible());
    }

    QLabel* label(char const* name) const { return overlay->findChild<QLabel*>(QString::fromLatin1(name)); }
    // Visibility is asked relative to the page, so the answer depends on the icon and not on
    // whether the page is in front.
    bool iconShown(char const* name) const { return label(name)->isVisibleTo(overlay); }
    CustomWidget::PopupCatalog* strip() const
    {
        return overlay->findChild<CustomWidget::PopupCatalog*>(QStringLiteral("m_pTableView"));
    }
    // Gives -1 when the table has no current row.
    int stripRow() const { return strip()->tableView()->currentIndex().row(); }
    // Leaves the page by key and waits until it is hidden. The result is false if the key press
    // fails or the page stays up, so callers assert it before relying on the hidden state.
    bool openInputsSetup()
    {
        return pressKey(QStringLiteral("INPUTS")) && waitFor([this] { return !overlay->isVisible(); });
    }

    RfPowerOverlay* overlay = nullptr;
    GlobalSetupOperation* setup = nullptr;
};

} // namespace

TEST_F(RfPowerOverlayTest, TheSensorsReadingsReachTheMeterAndTheShrunkenTexts)
{
    auto* stack = screen()->findChild<QStackedWidget*>(QStringLiteral("m_pOverlayStack"));
    EXPECT_EQ(stack->widget(MainScreen::RF_POWER_OVERLAY), overlay);
    EXPECT_EQ(overlay->objectName(), QStringLiteral("Kestrune__RfPowerOverlay"));
    EXPECT_EQ(overlay->size(), QSize(480, 150));

    // The sensor's reading arrives some time after the page is up, so the text is waited for; on
    // failure the last text seen is printed.
    ASSERT_TRUE(waitFor([&] { return overlay->primaryReadingAsText() == QStringLiteral("0.000 0"); }))
        << overlay->primaryReadingAsText().toStdString();
    EXPECT_EQ(overlay->primaryReadingUnitAsText(), QStringLiteral("dBm"));
    auto* meter = overlay->findChild<CustomWidget::DigitalMeter*>(QStringLiteral("m_pPrimaryReading"));
    EXPECT_EQ(meter->text(), overlay->primaryReadingAsText());

    // The shrunken labels are read after this explicit call. The primary one joins value and unit
    // with a blank, "0.000 0" and "dBm" giving "0.000 0 dBm", and the secondary one holds a single
    // blank when there is no reading.
    screen()->setShrunkPrimaryAndSecondaryReading();
    EXPECT_EQ(screen()->findChild<QLabel*>(QStringLiteral("m_pShrunkPrimaryReading"))->text(),
              QStringLiteral("0.000 0 dBm"));
    EXPECT_EQ(screen()->findChild<QLabel*>(QStringLiteral("m_pShrunkSecondaryReading"))->text(), QStringLiteral(" "));
}

TEST_F(RfPowerOverlayTest, EveryFunctionNoticeClearsTheUnitButOnlyANewFunctionSwitchesLimitsOff)
{
    // A unit must be showing first, or the later check that it was cleared would pass on a page
    // that never had one.
    ASSERT_TRUE(waitFor([&] { return !overlay->primaryReadingUnitAsText().isEmpty(); }));
    setup->setPrimaryUpperLimitEnabled(true);
    setup->setLimitsEnabled(true);
    ASSERT_TRUE(iconShown("m_pPrimaryReadingUpperLimit"));

    // The same function again: the unit goes, the limits stay.
    FunctionManager* functions = FunctionManager::instance();
    emit functions->primaryFunctionChanged(FunctionManager::FN_RF_POWER);
    // Read straight after the emit, before the event loop can deliver another sensor reading that
    // would fill the unit again.
    EXPECT_EQ(overlay->primaryReadingUnitAsText(), QString());
    EXPECT_TRUE(setup->areLimitsEnabled());
    EXPECT_TRUE(iconShown("m_pPrimaryReadingUpperLimit"));

    // Attached after the repeated notice, so the count belongs to the change to DCV.
    QSignalSpy toggles(setup, &GlobalSetupOperation::limitsToggleChanged);
    emit functions->primaryFunctionChanged(FunctionManager::FN_DCV);
    EXPECT_FALSE(setup->areLimitsEnabled());
    EXPECT_FALSE(iconShown("m_pPrimaryReadingUpperLimit"));
    // Both pages listen; the switch goes off once.
    EXPECT_EQ(toggles.count(), 1);
}

TEST_F(RfPowerOverlayTest, TheLimitIconsFollowTheReadingPagesRules)
{
    // Same order as on the reading page, but this form gives the two limit labels other object
    // names.
    const Testing::LimitIcons icons{overlay, label("m_pPrimaryReadingUpperLimit"),
                                    label("m_pPrimaryReadingLowerLimit"),
                                    overlay->findChild<QWidget*>(QStringLiteral("m_pPrimaryReading"))};
    {
        SCOPED_TRACE("trips");
        Testing::expectTripsFollowBothSwitches(setup, icons);
    }
    {
        SCOPED_TRACE("neither enabled");
        Testing::expectLimitsOnWithNeitherEnableBoth(setup, icons);
    }
}

TEST_F(RfPowerOverlayTest, TheStripShowsTheRfSettingsInTheirColumns)
{
    CustomWidget::PopupCatalog* settings = strip();
    ASSERT_NE(settings, nullptr);
    // The strip must sit on the operation's own adapter, not on a copy, for the settings shown to
    // be the live ones.
    EXPECT_EQ(settings->model(), RfPowerOperation::instance()->settingsAdapter());
    EXPECT_EQ(settings->tableView()->size(), QSize(480, 45));
    EXPECT_EQ(settings->tableView()->columnWidth(0), 170);
    EXPECT_EQ(settings->tableView()->columnWidth(1), 130);
    EXPECT_EQ(settings->palette().color(QPalette::Base), QColor(Qt::black));
    EXPECT_EQ(settings->palette().color(QPalette::Text), QColor(Qt::white));
    // Shown by the program, the page puts the cursor on the strip.
    EXPECT_TRUE(settings->tableView()->hasFocus());
    EXPECT_EQ(stripRow(), 0);
}

TEST_F(RfPowerOverlayTest, RowsFocusedWhileHiddenDoNotMoveTheChosenRow)
{
    ASSERT_TRUE(openInputsSetup());
    strip()->setFocusToTable(RfPowerSettingsAdapter::ROW_REFERENCE_LEVEL);
    // Confirms that the hidden strip really moved. Without this, finding the first row after BACK
    // could mean that the call had no effect, not that the page restored the row.
    ASSERT_EQ(stripRow(), RfPowerSettingsAdapter::ROW_REFERENCE_LEVEL);
    ASSERT_TRUE(pressKey(QStringLiteral("BACK")));
    ASSERT_TRUE(waitFor([this] { return overlay->isVisible(); }));
    EXPECT_EQ(stripRow(), RfPowerSettingsAdapter::ROW_REFERENCE_FREQUENCY);
}

TEST_F(RfPowerOverlayTest, BackReturnsToTheRowChosenLastWhileShown)
{
    // The reverse of the test above: this row is chosen while the page is shown, so it is the one
    // remembered, and the move to the reference frequency made while hidden is discarded on
    // return.
    strip()->setFocusToTable(RfPowerSettingsAdapter::ROW_REFERENCE_LEVEL);
    ASSERT_TRUE(openInputsSetup());
    strip()->setFocusToTable(RfPowerSettingsAdapter::ROW_REFERENCE_FREQUENCY);
    ASSERT_TRUE(pressKey(QStringLiteral("BACK")));
    ASSERT_TRUE(waitFor([this] { return overlay->isVisible(); }));
    EXPECT_EQ(stripRow(), RfPowerSettingsAdapter::ROW_REFERENCE_LEVEL);

    // Back on the page itself brings the cursor back to that row as well.
    screen()->setFocus();
    // The focus must have left the strip, or the wait after BACK would succeed at once without the
    // key doing anything.
    ASSERT_FALSE(strip()->tableView()->hasFocus());
    ASSERT_TRUE(pressKey(QStringLiteral("BACK")));
    EXPECT_TRUE(waitFor([this] { return strip()->tableView()->hasFocus(); }));
    EXPECT_EQ(stripRow(), RfPowerSettingsAdapter::ROW_REFERENCE_LEVEL);
}
