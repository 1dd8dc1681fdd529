// The reading page inside the running program: units under math and scan
// ratio, the limit icons over the global setup's switches and alarms, and
// function changes.
#include "support/ui/InstrumentFixture.h"
#include "support/ui/LimitIconRules.h"

#include "InputsOperation.h"
#include "MainScreen.h"
#include "MathOperation.h"
#include "UiManager.h"
#include "overlays/FunctionOverlay.h"
#include "overlays/LimitImages.h"
#include "overlays/MeasurementOverlay.h"
#include "overlays/StatusGridOverlay.h"
#include "setup/GlobalSetupOperation.h"

#include <QLabel>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTest>

#include <memory>

using namespace Kestrune;

namespace {

// Each test starts from a powered-on program and works on the overlay that the program itself
// built, so signals sent through the singletons reach the page as they do in use.
class MeasurementOverlayProgramTest : public Testing::InstrumentFixture
{
protected:
    void SetUp() override
    {
        // The base set-up and power-on come first, because the overlay is looked up through the
        // main screen. A failed assert here keeps the test body from running with a null pointer.
        InstrumentFixture::SetUp();
        powerOn();
        overlay = screen()->functionOverlay()->measurementOverlay();
        setup = GlobalSetupOperation::instance();
        ASSERT_NE(overlay, nullptr);
        ASSERT_NE(setup, nullptr);
    }

    // The search covers all descendants by object name and gives null when no QLabel matches. The
    // callers use the result unchecked, so a renamed label in the form crashes the test instead of
    // failing an expectation.
    static QLabel* label(QWidget* page, char const* name)
    {
        return page->findChild<QLabel*>(QString::fromLatin1(name));
    }
    int unitsPage() const
    {
        return overlay->findChild<QStackedWidget*>(QStringLiteral("m_pStackedPrimaryUnits"))->currentIndex();
    }
    // Emits the manager's signal directly, so the page gets a chosen unit at a chosen moment
    // without a measurement being taken.
    void reading(NumericUnit const& unit)
    {
        emit uiManager()->primaryFormattedReadingChanged(MeasurementStatus::VALID, QStringLiteral("1.234"), unit);
    }
    static NumericUnit millivolts(bool isEngineering)
    {
        NumericUnit unit(NumericUnit::VOLTS_DC, isEngineering);
        unit.setPrefix(NumericUnit::MILLI);
        return unit;
    }
    // Copies of a pixmap keep its cache key while they are unmodified. Equal keys therefore prove
    // that a label shows the picture from the shared set, not a second load of the same file.
    static qint64 imageKey(LimitImages::IMAGE image) { return LimitImages::images().at(image).cacheKey(); }
    static qint64 iconKey(QWidget* page, char const* name) { return label(page, name)->pixmap(Qt::ReturnByValue).cacheKey(); }

    // The order is page, upper icon, lower icon, reading. The RF power page fills the same
    // structure, so both pages are held to one set of rules.
    Testing::LimitIcons limitIcons() const
    {
        return {overlay, label(overlay, "m_pPrimaryUpperLimit"), label(overlay, "m_pPrimaryLowerLimit"),
                overlay->findChild<QWidget*>(QStringLiteral("m_pPrimaryReading"))};
    }

    // Both pointers are borrowed from the running program and are not deleted here.
    MeasurementOverlay* overlay = nullptr;
    GlobalSetupOperation* setup = nullptr;
};

} // namespace

TEST_F(MeasurementOverlayProgramTest, MathShowsTheExponentOverTheBareUnit)
{
    MathOperation* math = MathOperation::instance();
    // Even an engineering unit reads as plain "mV" while the primary units page is up; the
    // exponent is split off on the math page.
    reading(millivolts(true));
    EXPECT_EQ(unitsPage(), MeasurementOverlay::PRIMARY_UNITS_PAGE);
    EXPECT_EQ(overlay->primaryReadingUnitAsText(), QStringLiteral("mV"));

    math->setActivation(true);
    // The page changes with the activation itself, before another reading arrives.
    EXPECT_EQ(unitsPage(), MeasurementOverlay::MATH_UNITS_PAGE);
    reading(millivolts(true));
    EXPECT_EQ(label(overlay, "m_pMathReadingExponent")->text(), millivolts(true).asPrefixedExponentString());
    EXPECT_EQ(label(overlay, "m_pMathReadingUnits")->text(), millivolts(true).asString());
    EXPECT_EQ(overlay->primaryReadingUnitAsText(),
              millivolts(true).asPrefixedExponentString() + QLatin1Char(' ') + millivolts(true).asString());
    // Math's annunciator goes to the grid's cell 7.
    StatusGridOverlay* grid = screen()->functionOverlay()->statusGridOverlay();
    EXPECT_EQ(grid->getLabelFromIndex(7)->text(), QStringLiteral("Math"));

    // A plain unit on the math page: no exponent, the prefixed unit below.
    reading(millivolts(false));
    EXPECT_EQ(label(overlay, "m_pMathReadingExponent")->text(), QString());
    EXPECT_EQ(label(overlay, "m_pMathReadingUnits")->text(), QStringLiteral("mV"));

    // Ending math has to undo both effects: the units page goes back and cell 7 is emptied.
    math->setActivation(false);
    EXPECT_EQ(unitsPage(), MeasurementOverlay::PRIMARY_UNITS_PAGE);
    EXPECT_EQ(grid->getLabelFromIndex(7)->text(), QString());
}

TEST_F(MeasurementOverlayProgramTest, ScanRatioKeepsTheMathPageAfterMathEnds)
{
    MathOperation* math = MathOperation::instance();
    // Math and scan ratio each hold the math units page. With ratio on, switching math on and off
    // leaves the page in place, and it falls back once the ratio ends too.
    emit InputsOperation::instance()->scanRatioChanged(true);
    math->setActivation(true);
    math->setActivation(false);
    EXPECT_EQ(unitsPage(), MeasurementOverlay::MATH_UNITS_PAGE);
    emit InputsOperation::instance()->scanRatioChanged(false);
    EXPECT_EQ(unitsPage(), MeasurementOverlay::PRIMARY_UNITS_PAGE);
}

TEST_F(MeasurementOverlayProgramTest, ATripShowsTheExceededImageOnlyWithBothSwitchesOn)
{
    Testing::expectTripsFollowBothSwitches(setup, limitIcons());
}

TEST_F(MeasurementOverlayProgramTest, LimitsOnWithNeitherLimitEnableBoth)
{
    Testing::expectLimitsOnWithNeitherEnableBoth(setup, limitIcons());
}

TEST_F(MeasurementOverlayProgramTest, AFunctionChangeSwitchesLimitsOffOnceHoweverManyPagesListen)
{
    // A second page on the same function status gives the function change two listeners, which is
    // what could make the limits toggle twice.
    MeasurementOverlay second(screen()->primaryFunctionStatus());
    second.initialize();
    setup->setPrimaryUpperLimitEnabled(true);
    setup->setLimitsEnabled(true);
    setup->onPrimaryUpperLimitTripped();
    QCoreApplication::processEvents();
    // The exceeded image must be up beforehand, or finding the armed image after the function
    // change would prove nothing.
    ASSERT_EQ(iconKey(&second, "m_pPrimaryUpperLimit"), imageKey(LimitImages::UPPER_EXCEEDED));
    emit uiManager()->secondaryReadingVisible(true);

    // The spy is attached after the limits were switched on, so its count covers just the function
    // change.
    QSignalSpy toggles(setup, &GlobalSetupOperation::limitsToggleChanged);
    FunctionManager* functions = FunctionManager::instance();
    // The notice must name a function other than the active one to count as a change: DCV when ACV
    // is active, otherwise ACV.
    const FunctionManager::FUNCTION other = functions->activePrimaryFunction() == FunctionManager::FN_ACV
                                                ? FunctionManager::FN_DCV
                                                : FunctionManager::FN_ACV;
    emit functions->primaryFunctionChanged(other);
    EXPECT_EQ(toggles.count(), 1);
    EXPECT_FALSE(setup->areLimitsEnabled());
    for (QWidget* page : {static_cast<QWidget*>(overlay), static_cast<QWidget*>(&second)}) {
        // The second page is never shown, so isVisible would be false whatever its icon does.
        // isVisibleTo asks whether the icon would appear if its page did.
        EXPECT_FALSE(label(page, "m_pPrimaryUpperLimit")->isVisibleTo(page));
        EXPECT_EQ(iconKey(page, "m_pPrimaryUpperLimit"), imageKey(LimitImages::UPPER_ARMED));
        EXPECT_EQ(iconKey(page, "m_pPrimaryLowerLimit"), imageKey(LimitImages::LOWER_ARMED));
    }
    // The secondary line was cleared and waits to be made visible again.
    emit uiManager()->secondaryFormattedReadingChanged(MeasurementStatus::VALID, QStringLiteral("1.0"),
                                                       NumericUnit(NumericUnit::HERTZ, false));
    EXPECT_EQ(second.secondaryReadingAsText(), QString());

    // The same function again changes nothing.
    setup->setLimitsEnabled(true);
    // Drops what switching the limits back on has just recorded, so a count of 0 speaks for the
    // repeated notice alone.
    toggles.clear();
    emit functions->primaryFunctionChanged(other);
    EXPECT_EQ(toggles.count(), 0);
    EXPECT_TRUE(setup->areLimitsEnabled());
}

TEST_F(MeasurementOverlayProgramTest, TheLimitImagesOutliveADeletedPage)
{
    auto first = std::make_unique<MeasurementOverlay>(screen()->primaryFunctionStatus());
    MeasurementOverlay second(screen()->primaryFunctionStatus());
    first->initialize();
    second.initialize();
    // One page is destroyed while another still needs the images; the shared set must stay loaded
    // for the survivor.
    first.reset();
    ASSERT_TRUE(LimitImages::images().isLoaded());
    setup->setPrimaryLowerLimitEnabled(true);
    setup->setLimitsEnabled(true);
    setup->onPrimaryLowerLimitTripped();
    QCoreApplication::processEvents();
    const QPixmap shown = label(&second, "m_pPrimaryLowerLimit")->pixmap(Qt::ReturnByValue);
    EXPECT_FALSE(shown.isNull());
    EXPECT_EQ(shown.cacheKey(), imageKey(LimitImages::LOWER_EXCEEDED));
    // Compared with the resource's own size, which shows that the pixmap holds the real picture
    // and not merely a matching key.
    EXPECT_EQ(shown.size(), QImage(QStringLiteral(":/assets_480x272/Lower_Limit_EXCEEDED.png")).size());
}

TEST_F(MeasurementOverlayProgramTest, TheHighVoltageWarningShowsItsIcon)
{
    QWidget* warning = label(overlay, "m_pWarningArea");
    EXPECT_FALSE(warning->isVisibleTo(overlay));
    emit setup->highVoltageWarning(true);
    EXPECT_TRUE(warning->isVisibleTo(overlay));
    emit setup->highVoltageWarning(false);
    EXPECT_FALSE(warning->isVisibleTo(overlay));
}
