// What the power-on links between the model and the screen: the language,
// the date indicator, the global settings resent to the inguard and the
// shunt functions' screen title.
#include "support/ui/InstrumentFixture.h"

#include "FunctionManager.h"
#include "MainScreen.h"
#include "PromptEvent.h"
#include "UiManager.h"
#include "language/Language.h"
#include "overlays/FunctionOverlay.h"
#include "setup/DateAndTime.h"
#include "setup/GlobalSetupOperation.h"
#include "setup/LookAndFeel.h"
#include "setup/ShuntPropertyList.h"

#include <QAbstractState>
#include <QLabel>
#include <QSignalSpy>

using namespace Kestrune;

namespace {

class PowerOnLinks : public Testing::InstrumentFixture
{
protected:
    void TearDown() override
    {
        // The dictionary and the number locale are process-wide.
        if (LookAndFeel* pLook = LookAndFeel::m_pInstance)
            pLook->setLanguage(LookAndFeel::ENGLISH);
        PromptEvent::clearPrompt();
        InstrumentFixture::TearDown();
    }

    QLabel* label(char const* name) const { return screen()->findChild<QLabel*>(QString::fromLatin1(name)); }
    QAbstractState* state(char const* name) const
    {
        return uiManager()->findChild<QAbstractState*>(QString::fromLatin1(name));
    }

    bool changeFunction(MRESULT (FunctionManager::*setter)(), FunctionManager::FUNCTION fn)
    {
        FunctionManager* functions = FunctionManager::instance();
        // The change is confirmed by the inguard later.
        if ((functions->*setter)() != MR_PENDING)
            return false;
        return waitFor([this, functions, fn] {
            return functions->activePrimaryFunction() == fn && !functions->isFunctionInterfaceLocked()
                && label("m_pFunctionLabel")->text() == FunctionManager::translatedPrimaryTitle(fn);
        });
    }

    QObject recorder;
};

} // namespace

TEST_F(PowerOnLinks, GermanRetranslatesTheTitlesAndThePromptShown)
{
    powerOn();
    ASSERT_TRUE(changeFunction(&FunctionManager::setOhms, FunctionManager::FN_OHMS));
    ASSERT_EQ(label("m_pFunctionLabel")->text(), QStringLiteral("Ohms"));

    // On the measurement screen the breadcrumb line is hidden and stays so:
    // the last menu path must not reappear over the reading.
    screen()->showBreadcrumb({STR_ZERO});
    QMetaObject::invokeMethod(screen(), "hideBreadCrumbTitle");
    ASSERT_EQ(LookAndFeel::instance()->setLanguage(LookAndFeel::GERMAN), MR_OK);
    EXPECT_EQ(label("m_pFunctionLabel")->text(), QStringLiteral("Ohm"));
    EXPECT_FALSE(screen()->isBreadcrumbVisible());
    ASSERT_EQ(LookAndFeel::instance()->setLanguage(LookAndFeel::ENGLISH), MR_OK);

    // A setup screen: its path and the prompt follow the language.
    screen()->showBreadcrumb({STR_INSTRUMENT_SETUP, STR_CALIBRATION});
    PromptEvent::postPrompt(STR_PRESS_TRIG_KEY, 0);
    ASSERT_TRUE(waitFor([this] { return label("m_pPromptLabel")->text().startsWith(QStringLiteral("Press")); }));
    ASSERT_EQ(LookAndFeel::instance()->setLanguage(LookAndFeel::GERMAN), MR_OK);

    EXPECT_EQ(label("m_pFunctionLabel")->text(), QStringLiteral("Ohm"));
    EXPECT_TRUE(screen()->isBreadcrumbVisible());
    EXPECT_EQ(screen()->currentTitle(), QStringLiteral("Gerätekonfiguration>Kalibrierung"));
    EXPECT_EQ(label("m_pBreadCrumb")->text(), screen()->currentTitle());
    EXPECT_TRUE(waitFor([this] {
        return label("m_pPromptLabel")->text() == QStringLiteral("TRIG-Taste drücken, um die Erfassung zu starten.");
    })) << label("m_pPromptLabel")->text().toStdString();
    // The UI manager has the inputs operation translate its routing text.
    EXPECT_EQ(label("m_pInputText")->text(),
              language::translateToString(InputsOperation::convertToStringEnum(InputsOperation::instance()->terminals())));
}

// A language change writes the reading on show again at once, with the new
// language's decimal point, also where no reading follows: in the meter and
// in the corner of a setup screen.
TEST_F(PowerOnLinks, ALanguageChangeWritesTheReadingOnShowWithItsDecimalPoint)
{
    powerOn();
    screen()->onShowShrunkenMeasurements(true);
    // Whether a reading came since the corner was shown or not, the language
    // change writes it there.
    QLabel* corner = label("m_pShrunkPrimaryReading");
    FunctionOverlay const* overlay = screen()->findChild<FunctionOverlay*>();
    ASSERT_NE(overlay, nullptr);
    const FunctionManager::FUNCTION dcv = FunctionManager::FN_DCV;
    const struct
    {
        LookAndFeel::LANGUAGE language;
        QChar point;
    } rows[] = {{LookAndFeel::FRENCH, QLatin1Char(',')}, {LookAndFeel::CHINESE, QLatin1Char('.')},
                {LookAndFeel::GERMAN, QLatin1Char(',')}, {LookAndFeel::ENGLISH, QLatin1Char('.')}};
    for (auto const& row : rows) {
        SCOPED_TRACE(int(row.language));
        const QChar other = row.point == QLatin1Char('.') ? QLatin1Char(',') : QLatin1Char('.');
        // No event is handled in between: no new reading can have come.
        ASSERT_EQ(LookAndFeel::instance()->setLanguage(row.language), MR_OK);
        EXPECT_TRUE(corner->text().contains(row.point) && !corner->text().contains(other)) << corner->text().toStdString();
        const QString meter = overlay->primaryReadingAsText(dcv);
        EXPECT_TRUE(meter.contains(row.point) && !meter.contains(other)) << meter.toStdString();
    }
    screen()->onShowShrunkenMeasurements(false);
}

TEST_F(PowerOnLinks, TheFinalStepResendsTheGlobalSettingsAndAnnouncesTheDate)
{
    QSignalSpy dates(uiManager(), &UiManager::dateChanged);
    startPowerOn();
    // Seen from the hardware-ready step on, when the model areas exist.
    QVector<bool> isScreenShownAtResend;
    QVector<GlobalSetupOperation::EXT_REF_CLOCK> resent;
    int resendsBeforeRunning = -1;
    QObject::connect(state("hardwareReadyState"), &QAbstractState::entered, &recorder, [&] {
        GlobalSetupOperation* pGlobal = GlobalSetupOperation::instance();
        ASSERT_NE(pGlobal, nullptr);
        QObject::connect(pGlobal, &GlobalSetupOperation::externalReferenceClockChanged, &recorder,
                         [&](GlobalSetupOperation::EXT_REF_CLOCK clock) {
                             resent << clock;
                             isScreenShownAtResend << screen()->isVisible();
                         });
    });
    QObject::connect(state("runningState"), &QAbstractState::entered, &recorder,
                     [&] { resendsBeforeRunning = resent.size(); });
    ASSERT_TRUE(waitFor([&] { return resendsBeforeRunning >= 0; }));

    ASSERT_GE(resendsBeforeRunning, 1) << "the global settings were not resent at power-up";
    EXPECT_EQ(resent.first(), GlobalSetupOperation::instance()->externalReferenceClock());
    EXPECT_FALSE(isScreenShownAtResend.first()) << "resent before the main screen is set up";
    ASSERT_EQ(dates.size(), 1);
    EXPECT_EQ(dates.first().first().toString(), DateAndTime::instance()->formattedDate());
    EXPECT_FALSE(dates.first().first().toString().isEmpty());
}

TEST_F(PowerOnLinks, TheShuntFunctionsShowTheSelectedShuntAsTitle)
{
    powerOn();
    ShuntPropertyList* shunts = ShuntPropertyList::instance();
    struct
    {
        MRESULT (FunctionManager::*setter)();
        FunctionManager::FUNCTION fn;
    } const functions[] = {{&FunctionManager::setDciShunt, FunctionManager::FN_DCI_SHUNT},
                           {&FunctionManager::setAciShunt, FunctionManager::FN_ACI_SHUNT}};
    for (auto const& row : functions) {
        SCOPED_TRACE(int(row.fn));
        ASSERT_TRUE(changeFunction(row.setter, row.fn));
        EXPECT_TRUE(screen()->isBreadcrumbVisible());
        EXPECT_EQ(screen()->currentTitle(), shunts->selectedShuntDescription());
        EXPECT_EQ(label("m_pBreadCrumb")->text(), shunts->selectedShuntDescription());
        EXPECT_TRUE(label("m_pBreadCrumb")->alignment() & Qt::AlignHCenter) << "a screen title is centred";
    }

    // Another shunt selected: the title follows.
    ShuntData shunt;
    shunt.AssetNumber = QStringLiteral("A-17");
    shunt.Manufacturer = QStringLiteral("Maker");
    shunt.Model = QStringLiteral("S100");
    shunt.SerialNumber = QStringLiteral("17");
    shunt.ResistanceValue = 0.01;
    shunt.MaximumCurrent = 10.0;
    ASSERT_EQ(shunts->validateAndAddProperties(shunt), MR_OK);
    const QString immediate = shunts->selectedShuntDescription();
    ASSERT_EQ(shunts->setSelectedShuntIndex(1), MR_OK);
    EXPECT_NE(shunts->selectedShuntDescription(), immediate);
    EXPECT_TRUE(screen()->currentTitle().startsWith(QStringLiteral("A-17; S100; "))) << screen()->currentTitle().toStdString();

    // The immediate shunt's title is translated again with the language.
    ASSERT_EQ(shunts->setSelectedShuntIndex(0), MR_OK);
    ASSERT_EQ(screen()->currentTitle(), immediate);
    ASSERT_EQ(LookAndFeel::instance()->setLanguage(LookAndFeel::GERMAN), MR_OK);
    EXPECT_EQ(screen()->currentTitle(), shunts->selectedShuntDescription());
    EXPECT_NE(screen()->currentTitle(), immediate);
    ASSERT_EQ(LookAndFeel::instance()->setLanguage(LookAndFeel::ENGLISH), MR_OK);

    // Leaving the shunt functions takes the title away.
    ASSERT_TRUE(changeFunction(&FunctionManager::setDcv, FunctionManager::FN_DCV));
    EXPECT_FALSE(screen()->isBreadcrumbVisible());
    EXPECT_TRUE(screen()->currentTitle().isEmpty());
}
