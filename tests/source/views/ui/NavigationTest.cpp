// Moving between functions and setup areas on the main screen, with the
// whole program and the simulated panel.
#include "support/ui/InstrumentFixture.h"

#include "FunctionManager.h"
#include "MainScreen.h"
#include "primary/DcvOperation.h"
#include "primary/RfPowerOperation.h"
#include "widgets/DigitalMeter.h"

#include <QLabel>

using namespace Kestrune;

namespace {

class Navigation : public Testing::InstrumentFixture
{
protected:
    QString labelText(char const* name) const
    {
        auto* label = screen()->findChild<QLabel*>(QString::fromLatin1(name));
        return label != nullptr ? label->text() : QString();
    }
    QString meterText() const
    {
        auto* meter = shownChild<CustomWidget::DigitalMeter>("m_pPrimaryReading");
        return meter != nullptr ? meter->text() : QString();
    }
    static FunctionManager::SUB_FUNCTION secondary()
    {
        return FunctionManager::instance()->activeSecondaryFunction();
    }
};

// The links of the RF power title; receivers() is only open to subclasses.
struct TitleLinks : RfPowerOperation {
    static int count()
    {
        int (QObject::*receiversOf)(char const*) const = &TitleLinks::receivers;
        return (RfPowerOperation::instance()->*receiversOf)(SIGNAL(updateScreenTitle(QString)));
    }
};

} // namespace

TEST_F(Navigation, InputsShowsItsOverlayOverTheShrunkenReadingAndBackLeavesIt)
{
    powerOn();
    inguard.setReadingValues(1.2345678, 0.0);
    inguard.setStreaming(true);
    // 20 V from the range list (Auto, 200 mV, 2 V, 20 V, 200 V, 1000 V).
    DcvOperation::instance()->onRangeSelected(3);
    ASSERT_TRUE(waitFor([&] { return meterText() == QStringLiteral("1.234 568"); })) << meterText().toStdString();
    ASSERT_EQ(labelText("m_pFunctionLabel"), QStringLiteral("DCV"));

    ASSERT_TRUE(pressKey(QStringLiteral("INPUTS")));
    ASSERT_TRUE(waitFor([&] { return screen()->currentOverlay() == MainScreen::INPUTS_OVERLAY; }));
    EXPECT_EQ(secondary(), FunctionManager::SUB_FN_INPUTS);
    EXPECT_TRUE(screen()->isBreadcrumbVisible());
    EXPECT_EQ(screen()->currentTitle(), QStringLiteral("Inputs"));
    EXPECT_EQ(labelText("m_pShrunkPrimaryReading"), QStringLiteral("1.234 568 V"));
    EXPECT_EQ(labelText("m_pFunctionLabel"), QStringLiteral("DCV"));

    ASSERT_TRUE(pressKey(QStringLiteral("BACK")));
    ASSERT_TRUE(waitFor([&] { return screen()->currentOverlay() == MainScreen::FUNCTION_OVERLAY; }));
    EXPECT_EQ(secondary(), FunctionManager::SUB_FN_NONE);
    EXPECT_FALSE(screen()->isBreadcrumbVisible());
    EXPECT_EQ(labelText("m_pFunctionLabel"), QStringLiteral("DCV"));
    EXPECT_EQ(labelText("m_pShrunkPrimaryReading"), QString());

    // A function key in a secondary area leaves the area for the function.
    ASSERT_TRUE(pressKey(QStringLiteral("INPUTS")));
    ASSERT_TRUE(waitFor([&] { return screen()->currentOverlay() == MainScreen::INPUTS_OVERLAY; }));
    ASSERT_TRUE(pressKey(QStringLiteral("ACV")));
    ASSERT_TRUE(waitFor([&] { return labelText("m_pFunctionLabel") == QStringLiteral("ACV"); }))
        << labelText("m_pFunctionLabel").toStdString();
    EXPECT_EQ(screen()->currentOverlay(), int(MainScreen::FUNCTION_OVERLAY));
    EXPECT_EQ(secondary(), FunctionManager::SUB_FN_NONE);
    EXPECT_FALSE(screen()->isBreadcrumbVisible());
}

TEST_F(Navigation, TheRfPowerTitleIsLinkedOnlyWhileRfPowerIsShown)
{
    powerOn();
    const int unlinked = TitleLinks::count();
    screen()->onPrimaryFunction(FunctionManager::FN_RF_POWER);
    screen()->onPrimaryFunction(FunctionManager::FN_RF_POWER);
    EXPECT_EQ(TitleLinks::count(), unlinked + 1);
    emit RfPowerOperation::instance()->updateScreenTitle(QStringLiteral("sensor"));
    EXPECT_EQ(screen()->currentTitle(), QStringLiteral("sensor"));

    screen()->onPrimaryFunction(FunctionManager::FN_DCV);
    EXPECT_EQ(TitleLinks::count(), unlinked);
    emit RfPowerOperation::instance()->updateScreenTitle(QStringLiteral("late"));
    EXPECT_EQ(screen()->currentTitle(), QString());
}
