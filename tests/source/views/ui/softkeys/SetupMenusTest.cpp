// The instrument setup menus with the whole program and the simulated panel.
#include "support/ui/InstrumentFixture.h"

#include "support/RecordingRemoteSide.h"

#include "Errors.h"
#include "MainScreen.h"
#include "adapters/DisplaySettingsAdapter.h"
#include "language/Language.h"
#include "popups/DualPopupRadioList.h"
#include "popups/PopupCatalog.h"
#include "setup/DateAndTime.h"
#include "setup/GlobalSetupOperation.h"
#include "setup/LookAndFeel.h"
#include "setup/RemotePorts.h"
#include "softkeys/MenuManager.h"
#include "softkeys/SoftkeyManager.h"
#include "widgets/SoftkeyButton.h"

#include <QAbstractItemModel>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>

using namespace Kestrune;

namespace {

// A label id as the two lines of a soft key.
QString keyText(INTERNATIONAL_STRING id)
{
    return id == STR_NULL ? QString() : language::translateToString(id).replace(QLatin1Char('|'), QLatin1Char('\n'));
}

QStringList keyTexts(std::initializer_list<INTERNATIONAL_STRING> ids)
{
    QStringList texts;
    for (INTERNATIONAL_STRING id : ids)
        texts << keyText(id);
    while (texts.size() < MainScreen::SOFTKEY_COUNT)
        texts << QString();
    return texts;
}

class SetupMenus : public Testing::InstrumentFixture
{
protected:
    void SetUp() override
    {
        InstrumentFixture::SetUp();
        powerOn();
        screen()->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(screen()));
        ASSERT_TRUE(pressKey(QStringLiteral("INST SETUP")));
        ASSERT_TRUE(waitFor([this] { return softkeyTexts().first() == keyText(STR_SK_RESET_INSTRUMENT); }));
    }

    void TearDown() override
    {
        screen()->softkeyManager()->closeMenu();
        if (RemotePorts* ports = RemotePorts::instance())
            ports->setRemoteSide(nullptr);
        InstrumentFixture::TearDown();
    }

    // The five keys' highlights, '1' for a lit key.
    QString highlights() const
    {
        QString marks;
        for (int i = 0; i < MainScreen::SOFTKEY_COUNT; ++i)
            marks += screen()->softkeyButton(i)->isLabelHilighted() ? QLatin1Char('1') : QLatin1Char('0');
        return marks;
    }

    bool press(char const* name) { return pressKey(QString::fromLatin1(name)); }
    bool showsKeys(QStringList const& texts)
    {
        return waitFor([&] { return softkeyTexts() == texts; });
    }
    // Opens a list of the setup root and moves its highlight down.
    void openRow(char const* rootKey, int downs)
    {
        ASSERT_TRUE(press(rootKey));
        ASSERT_TRUE(waitFor([this] { return visibleCatalogs() == 1; }));
        for (int i = 0; i < downs; ++i)
            ASSERT_TRUE(press("Down"));
    }
    void openDisplaySettings()
    {
        openRow("F2", 0);
        ASSERT_TRUE(press("SELECT"));
        ASSERT_TRUE(waitFor([this] { return breadcrumbEndsWith(STR_DISPLAY_SETTINGS); }));
    }
    int visibleCatalogs() const
    {
        int count = 0;
        for (auto* popup : screen()->findChildren<CustomWidget::PopupCatalog*>())
            count += popup->isVisible() ? 1 : 0;
        return count;
    }
    bool breadcrumbEndsWith(INTERNATIONAL_STRING id) const
    {
        auto* label = screen()->findChild<QLabel*>(QStringLiteral("m_pBreadCrumb"));
        return label != nullptr && label->isVisible()
               && label->text().endsWith(language::translateToString(id).split(QLatin1Char('|')).first());
    }
};

} // namespace

TEST_F(SetupMenus, InstSetupShowsTheSetupRootKeys)
{
    EXPECT_EQ(softkeyTexts(), keyTexts({STR_SK_RESET_INSTRUMENT, STR_SK_INSTRUMENT_SETTINGS, STR_SK_REMOTE_SETTINGS,
                                        STR_SK_CALIBRATION_ADJUST, STR_SK_DIAGNOSTICS}));
    EXPECT_EQ(softkeyTexts().at(0), QStringLiteral("Reset\nInstrument"));
    EXPECT_EQ(softkeyTexts().at(3), QStringLiteral("Calibration\nAdjust"));
    // Opened again, the same root menu is shown.
    MenuManager* menus = MenuManager::instance();
    EXPECT_EQ(menus->globalSettingsMenu(), menus->globalSettingsMenu());
}

TEST_F(SetupMenus, FiftyHertzOnTheLineFrequencyRowSetsItAndMovesTheHighlight)
{
    GlobalSetupOperation* setup = GlobalSetupOperation::instance();
    ASSERT_EQ(setup->lineFrequency(), GlobalSetupOperation::LINE_FREQUENCY_AUTO);
    openRow("F2", 1);
    ASSERT_TRUE(showsKeys(keyTexts({STR_SK_AUTO, STR_SK_HERTZ_50, STR_SK_HERTZ_60})))
        << softkeyTexts().join(QLatin1Char(',')).toStdString();
    EXPECT_TRUE(waitFor([this] { return highlights() == QStringLiteral("10000"); })) << highlights().toStdString();

    ASSERT_TRUE(press("F2"));
    EXPECT_TRUE(waitFor([&] { return setup->lineFrequency() == GlobalSetupOperation::LINE_FREQUENCY_50HZ; }));
    EXPECT_TRUE(waitFor([this] { return highlights() == QStringLiteral("01000"); })) << highlights().toStdString();

    // The next row has the reference clock's keys, the first none.
    ASSERT_TRUE(press("Down"));
    EXPECT_TRUE(showsKeys(keyTexts({STR_SK_EXT_CLOCK_OFF, STR_SK_EXT_CLOCK_1MHZ, STR_SK_EXT_CLOCK_10MHZ})));
    ASSERT_TRUE(press("Up"));
    ASSERT_TRUE(press("Up"));
    EXPECT_TRUE(showsKeys(keyTexts({})));
}

TEST_F(SetupMenus, TheTimeRowOffersAmAndPmOnlyUnderTwelveHours)
{
    ASSERT_EQ(DateAndTime::m_pInstance->setTimeFormat(DateAndTime::TWENTY_FOUR_HOUR), MR_OK);
    openDisplaySettings();
    for (int i = 0; i < DisplaySettingsAdapter::ROW_TIME; ++i)
        ASSERT_TRUE(press("Down"));
    ASSERT_TRUE(showsKeys(keyTexts({})));

    ASSERT_TRUE(press("Down"));
    ASSERT_TRUE(showsKeys(keyTexts({STR_SK_HOUR12, STR_SK_HOUR24})));
    ASSERT_TRUE(press("F1"));
    ASSERT_TRUE(waitFor([] { return !DateAndTime::m_pInstance->isTwentyFourHour(); }));
    ASSERT_TRUE(press("Up"));
    EXPECT_TRUE(showsKeys(keyTexts({STR_SK_AM, STR_SK_PM})));
    // A press reaches the clock's list and, as text, the display item.
    QSignalSpy texts(MenuManager::instance(), &MenuManager::editModeSoftKeyTextChange);
    ASSERT_TRUE(press("F2"));
    ASSERT_TRUE(texts.wait(DEADLINE_MS) || texts.count() == 1);
    EXPECT_EQ(texts.takeFirst().at(0).toString(), QStringLiteral(" PM"));
    ASSERT_TRUE(press("Up"));
    EXPECT_TRUE(showsKeys(keyTexts({STR_SK_MMDDYYYY, STR_SK_DDMMYYYY, STR_SK_YYYYMMDD})));
}
