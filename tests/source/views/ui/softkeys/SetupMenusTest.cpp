// The instrument setup menus with the whole program and the simulated panel.
#include "support/ui/InstrumentFixture.h"

#include "SoftkeyLabels.h"

#include "support/RecordingRemoteSide.h"

#include "Errors.h"
#include "FunctionManager.h"
#include "MainScreen.h"
#include "UiEditManager.h"
#include "adapters/DisplaySettingsAdapter.h"
#include "adapters/InstrumentSettingsAdapter.h"
#include "adapters/RemoteEthernetSettingsAdapter.h"
#include "adapters/RemoteSettingsAdapter.h"
#include "language/Language.h"
#include "popups/DualPopupRadioList.h"
#include "popups/PopupCatalog.h"
#include "setup/DateAndTime.h"
#include "setup/GlobalSetupOperation.h"
#include "setup/LookAndFeel.h"
#include "setup/RemotePorts.h"
#include "softkeys/MenuManager.h"
#include "softkeys/SetupMenuTables.h"
#include "softkeys/SoftkeyItemBase.h"
#include "softkeys/SoftkeyManager.h"
#include "widgets/SoftkeyButton.h"

#include <QAbstractItemModel>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QSignalSpy>
#include <QTest>

using namespace Kestrune;
using Testing::keyText;
using Testing::keyTexts;

namespace {

// Each test starts at the setup root: SetUp powers the instrument on and presses INST SETUP, and
// the helpers walk on from there by key presses. After a press that opens or changes something,
// the helpers poll with waitFor for the state it should lead to, and only then press the next key.
class SetupMenus : public Testing::InstrumentFixture
{
protected:
    void SetUp() override
    {
        InstrumentFixture::SetUp();
        powerOn();
        screen()->activateWindow();
        // A failed ASSERT in SetUp makes the test framework skip the test body, so no test runs
        // from a screen that never became active.
        ASSERT_TRUE(QTest::qWaitForWindowActive(screen()));
        ASSERT_TRUE(pressKey(QStringLiteral("INST SETUP")));
        // The first key's text is enough to tell that the root has replaced whatever the keys
        // showed after power-on.
        ASSERT_TRUE(waitFor([this] { return softkeyTexts().first() == keyText(STR_SK_RESET_INSTRUMENT); }));
    }

    void TearDown() override
    {
        screen()->softkeyManager()->closeMenu();
        // The emulation test registers a recorder that lives on its own stack and is gone by now,
        // so the ports must let go of it before the base teardown runs. The instance is checked
        // for null first.
        if (RemotePorts* ports = RemotePorts::instance())
            ports->setRemoteSide(nullptr);
        InstrumentFixture::TearDown();
    }

    // The five keys' highlights, '1' for a lit key.
    QString highlights() const
    {
        // The leftmost mark is F1, so "01000" means that F2 alone is lit.
        QString marks;
        for (int i = 0; i < MainScreen::SOFTKEY_COUNT; ++i)
            marks += screen()->softkeyButton(i)->isLabelHilighted() ? QLatin1Char('1') : QLatin1Char('0');
        return marks;
    }

    bool press(char const* name) { return pressKey(QString::fromLatin1(name)); }
    bool showsKeys(QStringList const& texts)
    {
        // The whole row is compared, so a key left over from the menu before keeps the wait from
        // succeeding.
        return waitFor([&] { return softkeyTexts() == texts; });
    }
    // Opens a list of the setup root and moves its highlight down.
    void openRow(char const* rootKey, int downs)
    {
        // An ASSERT in a helper returns from the helper only. The calling test goes on unless it
        // wraps the call in ASSERT_NO_FATAL_FAILURE.
        ASSERT_TRUE(press(rootKey));
        // The list has to be up before the Down presses, which are meant for its highlight. The
        // highlight starts on row 0, so the number of presses is also the number of the row
        // reached.
        ASSERT_TRUE(waitFor([this] { return visibleCatalogs() == 1; }));
        for (int i = 0; i < downs; ++i)
            ASSERT_TRUE(press("Down"));
    }
    void openDisplaySettings()
    {
        // Display settings is row 0 of the instrument settings list, so no Down is needed before
        // SELECT.
        openRow("F2", 0);
        ASSERT_TRUE(press("SELECT"));
        ASSERT_TRUE(waitFor([this] { return breadcrumbEndsWith(STR_DISPLAY_SETTINGS); }));
    }
    // The clock at that 12-hour time, the display list open on its time row.
    void openTwelveHourTime(QString const& time)
    {
        DateAndTime* clock = DateAndTime::m_pInstance;
        // The format comes before the time, as the time text carries its AM or PM. Both are set
        // before the list opens.
        ASSERT_EQ(clock->setTimeFormat(DateAndTime::TWELVE_HOUR), MR_OK);
        ASSERT_EQ(clock->setFormattedTime(time), MR_OK);
        openDisplaySettings();
        for (int i = 0; i < DisplaySettingsAdapter::ROW_TIME; ++i)
            ASSERT_TRUE(press("Down"));
        // AM and PM on the keys confirm two things at once: the highlight is on the time row and
        // the 12-hour format is in force.
        ASSERT_TRUE(showsKeys(keyTexts({STR_SK_AM, STR_SK_PM})));
    }
    int visibleCatalogs() const
    {
        // findChildren also returns popups that exist but are hidden, so only the visible ones are
        // counted.
        int count = 0;
        for (auto* popup : screen()->findChildren<CustomWidget::PopupCatalog*>())
            count += popup->isVisible() ? 1 : 0;
        return count;
    }
    bool breadcrumbEndsWith(INTERNATIONAL_STRING id) const
    {
        auto* label = screen()->findChild<QLabel*>(QStringLiteral("m_pBreadCrumb"));
        // Only the last part of the breadcrumb is compared. A translated text may hold a '|', and
        // the part before it counts: "A|B" is looked for as "A", and a text without '|' is used
        // whole.
        return label != nullptr && label->isVisible()
               && label->text().endsWith(language::translateToString(id).split(QLatin1Char('|')).first());
    }
};

} // namespace

TEST_F(SetupMenus, InstSetupShowsTheSetupRootKeys)
{
    EXPECT_EQ(softkeyTexts(), keyTexts({STR_SK_RESET_INSTRUMENT, STR_SK_INSTRUMENT_SETTINGS, STR_SK_REMOTE_SETTINGS,
                                        STR_SK_CALIBRATION_ADJUST, STR_SK_DIAGNOSTICS}));
    // keyTexts takes its texts from the same translations as the screen, so the literals here pin
    // down the English wording and the line break themselves.
    EXPECT_EQ(softkeyTexts().at(0), QStringLiteral("Reset\nInstrument"));
    EXPECT_EQ(softkeyTexts().at(3), QStringLiteral("Calibration\nAdjust"));
    // Opened again, the same root menu is shown.
    MenuManager* menus = MenuManager::instance();
    EXPECT_EQ(menus->globalSettingsMenu(), menus->globalSettingsMenu());
}

TEST_F(SetupMenus, FiftyHertzOnTheLineFrequencyRowSetsItAndMovesTheHighlight)
{
    GlobalSetupOperation* setup = GlobalSetupOperation::instance();
    // The highlight expected below, F1 for Auto, rests on this starting value.
    ASSERT_EQ(setup->lineFrequency(), GlobalSetupOperation::LINE_FREQUENCY_AUTO);
    openRow("F2", 1);
    ASSERT_TRUE(showsKeys(keyTexts({STR_SK_AUTO, STR_SK_HERTZ_50, STR_SK_HERTZ_60})))
        << softkeyTexts().join(QLatin1Char(',')).toStdString();
    EXPECT_TRUE(waitFor([this] { return highlights() == QStringLiteral("10000"); })) << highlights().toStdString();

    ASSERT_TRUE(press("F2"));
    EXPECT_TRUE(waitFor([&] { return setup->lineFrequency() == GlobalSetupOperation::LINE_FREQUENCY_50HZ; }));
    // The setting and the highlight are waited for separately: the key must light up because the
    // value changed, and F2 is now the only lit key.
    EXPECT_TRUE(waitFor([this] { return highlights() == QStringLiteral("01000"); })) << highlights().toStdString();

    // The next row has the reference clock's keys, the first none.
    ASSERT_TRUE(press("Down"));
    EXPECT_TRUE(showsKeys(keyTexts({STR_SK_EXT_CLOCK_OFF, STR_SK_EXT_CLOCK_1MHZ, STR_SK_EXT_CLOCK_10MHZ})));
    // From the reference clock on row 2, two presses lead over the line frequency on row 1 to the
    // display row, row 0, which has no keys of its own.
    ASSERT_TRUE(press("Up"));
    ASSERT_TRUE(press("Up"));
    EXPECT_TRUE(showsKeys(keyTexts({})));
}

TEST_F(SetupMenus, TheTimeRowOffersAmAndPmOnlyUnderTwelveHours)
{
    // The format is set explicitly so that the time row starts without AM and PM, whatever was
    // stored.
    ASSERT_EQ(DateAndTime::m_pInstance->setTimeFormat(DateAndTime::TWENTY_FOUR_HOUR), MR_OK);
    openDisplaySettings();
    for (int i = 0; i < DisplaySettingsAdapter::ROW_TIME; ++i)
        ASSERT_TRUE(press("Down"));
    ASSERT_TRUE(showsKeys(keyTexts({})));

    // The format row is directly below the time row, so one Down reaches it and one Up returns to
    // the time row once the format has changed.
    ASSERT_TRUE(press("Down"));
    ASSERT_TRUE(showsKeys(keyTexts({STR_SK_HOUR12, STR_SK_HOUR24})));
    ASSERT_TRUE(press("F1"));
    ASSERT_TRUE(waitFor([] { return !DateAndTime::m_pInstance->isTwentyFourHour(); }));
    ASSERT_TRUE(press("Up"));
    EXPECT_TRUE(showsKeys(keyTexts({STR_SK_AM, STR_SK_PM})));
    // A press reaches the clock's list and, as text, the display item.
    QSignalSpy texts(MenuManager::instance(), &MenuManager::editModeSoftKeyTextChange);
    // The spy exists before this press, so the single signal counted belongs to it. The text sent
    // for the key begins with a space.
    ASSERT_TRUE(press("F2"));
    ASSERT_TRUE(waitFor([&] { return texts.count() == 1; }));
    EXPECT_EQ(texts.takeFirst().at(0).toString(), QStringLiteral(" PM"));
    ASSERT_TRUE(press("Up"));
    EXPECT_TRUE(showsKeys(keyTexts({STR_SK_MMDDYYYY, STR_SK_DDMMYYYY, STR_SK_YYYYMMDD})));
}

// The lit key is the half of the day the time gets: a typed 12-hour time is
// set before noon unless PM is pressed, and an entry left keeps the clock's.
TEST_F(SetupMenus, TheLitAmOrPmKeyIsTheHalfOfTheDayTheTimeGets)
{
    // The helper's own ASSERTs would only end the helper. The wrapper ends the test too if the
    // time row was not reached.
    ASSERT_NO_FATAL_FAILURE(openTwelveHourTime(QStringLiteral("09:30 PM")));
    DateAndTime* clock = DateAndTime::m_pInstance;
    const QString am = QStringLiteral("10000");
    const QString pm = QStringLiteral("01000");
    // 09:30 PM is 21:30 on the clock, so the PM key is lit before anything is typed.
    ASSERT_TRUE(waitFor([&] { return highlights() == pm; })) << highlights().toStdString();

    // The first digit opens an entry, and the highlight moves to AM although the clock still
    // stands at 21:30.
    ASSERT_TRUE(press("0"));
    EXPECT_TRUE(waitFor([&] { return highlights() == am; })) << highlights().toStdString();
    // BACK drops the entry. The highlight follows the clock again, and the hour is still 21, so
    // the typed digit set nothing.
    ASSERT_TRUE(press("BACK"));
    EXPECT_TRUE(waitFor([&] { return highlights() == pm; })) << highlights().toStdString();
    EXPECT_EQ(clock->time().hour(), 21);

    // The digits make 09:15, and ENTER without AM or PM sets it before noon: hour 9, not 21.
    for (char const* key : {"0", "9", "1", "5", "ENTER"})
        ASSERT_TRUE(press(key));
    ASSERT_TRUE(waitFor([clock] { return clock->time().hour() == 9; }));
    EXPECT_TRUE(waitFor([&] { return highlights() == am; })) << highlights().toStdString();

    // AM or PM pressed during the entry sets the typed time in that half.
    for (char const* key : {"0", "8", "0", "0", "F2"})
        ASSERT_TRUE(press(key));
    // 08:00 with PM is 8 + 12 = 20. The soft key both chooses the half and ends the entry, so no
    // ENTER is needed.
    EXPECT_TRUE(waitFor([clock] { return clock->time().hour() == 20; })) << clock->time().hour();
    EXPECT_TRUE(waitFor([&] { return highlights() == pm; })) << highlights().toStdString();
    // Typed keys wait for the PM key's click; a soft key within it would be
    // ignored, as a typist's is not.
    for (char const* key : {"0", "7", "4", "5"})
        ASSERT_TRUE(press(key));
    // Both conditions are needed: an open entry shows that the typed digits have arrived, and the
    // AM highlight that the new entry has taken over from the PM time set before.
    ASSERT_TRUE(waitFor([&] { return UiEditManager::instance()->isEditEnabled() && highlights() == am; }));
    ASSERT_TRUE(press("F1"));
    EXPECT_TRUE(waitFor([clock] { return clock->time().hour() == 7; })) << clock->time().hour();
    EXPECT_TRUE(waitFor([&] { return highlights() == am; })) << highlights().toStdString();
}

// A typed time that AM or PM cannot set is refused as ENTER refuses it: the
// key ends the entry, the message outlasts the key's click until the next
// key, and the clock keeps its own time.
TEST_F(SetupMenus, ATypedTimeRefusedWithAmOrPmEndsWithItsMessage)
{
    ASSERT_NO_FATAL_FAILURE(openTwelveHourTime(QStringLiteral("09:30 AM")));
    DateAndTime* clock = DateAndTime::m_pInstance;
    QLabel* promptLine = screen()->findChild<QLabel*>(QStringLiteral("m_pPromptLabel"));
    ASSERT_NE(promptLine, nullptr);
    // 13:00 is outside these limits even with PM pressed, since an hour typed under the 12-hour
    // format runs from 1 to 12.
    const QString refused = QStringLiteral("Entered value outside limits (01:00 to 12:59)");
    // Gives the line edit now visible on the screen, or null when no entry is open. It is looked
    // up anew on each call because the entry comes and goes during the test.
    auto editor = [this]() -> QLineEdit* {
        for (QLineEdit* editor : screen()->findChildren<QLineEdit*>()) {
            if (editor->isVisible())
                return editor;
        }
        return nullptr;
    };
    // An empty text stands for no open entry, so a wait on the typed text simply goes on instead
    // of using a null editor.
    auto typed = [&] { return editor() != nullptr ? editor()->text() : QString(); };
    // The AM and PM keys act once their click ends.
    QSignalSpy keyActions(MenuManager::instance(), &MenuManager::editModeSoftKeyTextChange);

    for (char const* key : {"1", "3", "0", "0"})
        ASSERT_TRUE(press(key));
    ASSERT_TRUE(waitFor([&] { return typed() == QStringLiteral("13:00"); })) << typed().toStdString();
    // The digits must have reached the editor before this press, or PM would act on a shorter
    // entry.
    ASSERT_TRUE(press("F2"));
    EXPECT_TRUE(waitFor([&] { return promptLine->text() == refused; })) << promptLine->text().toStdString();
    // The message can appear before the click has ended. Waiting for the key's own signal makes
    // the check below look at the prompt line after the click, when a late update could have
    // cleared it.
    ASSERT_TRUE(waitFor([&] { return keyActions.count() == 1; }));
    // What the click posted to the prompt line is shown once the events are
    // handled.
    QCoreApplication::processEvents();
    EXPECT_EQ(promptLine->text(), refused) << "the key's click took the message away";
    EXPECT_EQ(editor(), nullptr) << "the entry holds " << typed().toStdString();
    EXPECT_FALSE(UiEditManager::instance()->isEditEnabled());
    // PM was pressed, but the refused time changed nothing: the clock still says 09:30 AM, so AM
    // is lit.
    EXPECT_TRUE(waitFor([&] { return highlights() == QStringLiteral("10000"); })) << highlights().toStdString();
    EXPECT_EQ(clock->time().hour(), 9);

    // The next key starts a new entry and takes the message away.
    for (char const* key : {"1", "1", "4", "5"})
        ASSERT_TRUE(press(key));
    ASSERT_TRUE(waitFor([&] { return typed() == QStringLiteral("11:45"); })) << typed().toStdString();
    EXPECT_TRUE(waitFor([&] { return promptLine->text() != refused; }));
    ASSERT_TRUE(press("F2"));
    // 11:45 with PM is 23:45. Hour and minute are checked together, so the time must come from
    // this entry and not from the refused one.
    EXPECT_TRUE(waitFor([clock] { return clock->time().hour() == 23 && clock->time().minute() == 45; }))
        << clock->time().toString().toStdString();
    EXPECT_TRUE(waitFor([&] { return !UiEditManager::instance()->isEditEnabled() && promptLine->text() != refused; }))
        << promptLine->text().toStdString();
}

TEST_F(SetupMenus, ChoosingGermanRetranslatesTheKeysAndTheOpenList)
{
    openDisplaySettings();
    QAbstractItemModel* rows = GlobalSetupOperation::instance()->displaySettingsModel();
    // The row's text is read from the model on each call, so the same lambda gives the name in the
    // language in force at that moment.
    auto dateName = [rows] { return rows->data(rows->index(DisplaySettingsAdapter::ROW_DATE, 0)).toString(); };
    ASSERT_TRUE(dateName().startsWith(language::translateToString(STR_DATE))) << dateName().toStdString();
    // The highlight is still on row 0 of the display list, and that row opens the languages.
    ASSERT_TRUE(press("SELECT"));
    ASSERT_TRUE(waitFor([this] { return breadcrumbEndsWith(STR_LANGUAGE); }));
    auto* languages = screen()->findChild<CustomWidget::DualPopupRadioList*>();
    ASSERT_NE(languages, nullptr);
    ASSERT_TRUE(waitFor([languages] { return languages->isVisible(); }));

    // The distance in list order from the current language to German is the number of Down
    // presses, which requires German to stand below the current language.
    for (int i = 0; i < LookAndFeel::GERMAN - LookAndFeel::instance()->languageAsIndex(); ++i)
        ASSERT_TRUE(press("Down"));
    ASSERT_TRUE(press("SELECT"));
    ASSERT_TRUE(waitFor([] { return LookAndFeel::instance()->languageAsIndex() == LookAndFeel::GERMAN; }));
    const QString germanDate = language::translateToString(STR_DATE);
    // Without a real translation the next check would pass on the English name too.
    EXPECT_NE(germanDate, QStringLiteral("Date"));
    EXPECT_TRUE(dateName().startsWith(germanDate)) << dateName().toStdString();

    // Back at the setup root, its keys speak German.
    ASSERT_TRUE(press("BACK"));
    ASSERT_TRUE(press("BACK"));
    ASSERT_TRUE(press("BACK"));
    // keyTexts is evaluated after the change, so it gives the German texts.
    EXPECT_TRUE(showsKeys(keyTexts({STR_SK_RESET_INSTRUMENT, STR_SK_INSTRUMENT_SETTINGS, STR_SK_REMOTE_SETTINGS,
                                    STR_SK_CALIBRATION_ADJUST, STR_SK_DIAGNOSTICS})))
        << softkeyTexts().join(QLatin1Char(',')).toStdString();
    EXPECT_NE(softkeyTexts().first(), QStringLiteral("Reset\nInstrument"));
    // English is put back because other tests compare with English literals such as
    // "Reset\nInstrument".
    LookAndFeel::instance()->setLanguage(LookAndFeel::ENGLISH);
}

TEST_F(SetupMenus, UnderTheThreeFourFiveEightEmulationThePortKeysChangeNothing)
{
    Testing::RecordingRemoteSide side;
    RemotePorts* ports = RemotePorts::instance();
    ports->setRemoteSide(&side);
    openRow("F3", 1);
    ASSERT_TRUE(showsKeys(keyTexts({STR_SK_REMOTE_GPIB, STR_SK_REMOTE_ETHERNET, STR_SK_REMOTE_USB})));
    ASSERT_TRUE(press("F2"));
    // F2 is the key at position 1, hence "port 1". Taking the record also empties it, so the next
    // comparison sees only what was sent since.
    ASSERT_TRUE(waitFor([&] { return side.take() == QStringList{QStringLiteral("port 1")}; }));

    ASSERT_TRUE(press("Up"));
    ASSERT_TRUE(showsKeys(keyTexts({STR_SK_NONE, STR_SK_EMULATION_4470, STR_SK_EMULATION_3458})));
    ASSERT_TRUE(press("F3"));
    ASSERT_TRUE(waitFor([&] { return side.take() == QStringList{QStringLiteral("emulation 2")}; }));
    // The recorder only notes the request, so the test itself reports the change as complete. Only
    // then does the emulation count as active.
    ports->onEmulationChangeComplete(RemotePorts::EMULATION_3458);
    ASSERT_TRUE(ports->isEmulationActive());

    // The row is out of the cursor's reach now; its keys, put up anyway,
    // still change nothing.
    screen()->softkeyManager()->replaceMenuForOpenItem(RemoteSettingsAdapter::ROW_ACTIVE_PORT,
                                                       &MenuManager::remoteSettingsMenu);
    ASSERT_TRUE(showsKeys(keyTexts({STR_SK_REMOTE_GPIB, STR_SK_REMOTE_ETHERNET, STR_SK_REMOTE_USB})));
    // Shows that the press got through to the key. Without it, an empty record could just mean
    // that the press had not been handled yet.
    QSignalSpy pressed(MenuManager::instance()->menu(ACTIVE_PORT_MENU_TABLE)->at(1).item.data(),
                       &SoftkeyItemBase::selectedItem);
    ASSERT_TRUE(press("F2"));
    ASSERT_TRUE(waitFor([&] { return pressed.count() == 1; }));
    EXPECT_EQ(side.take(), QStringList());
    EXPECT_EQ(ports->port(), RemotePorts::PORT_GPIB);
}

TEST_F(SetupMenus, TheEthernetRowOpensTheEthernetListWithItsKeys)
{
    // With the stored DHCP choice on, the address row could not be selected.
    ASSERT_EQ(RemotePorts::instance()->setEthernetDhcp(RemotePorts::DHCP_OFF), MR_OK);
    openRow("F3", RemoteSettingsAdapter::ROW_ETHERNET);
    ASSERT_TRUE(press("SELECT"));
    ASSERT_TRUE(waitFor([this] { return breadcrumbEndsWith(STR_ETHERNET_SETTINGS); }));
    QAbstractItemModel* rows = GlobalSetupOperation::instance()->remoteEthernetSettingsModel();
    // The rows run from 0 to 6, which makes 7 the first row the list does not have.
    EXPECT_EQ(rows->rowCount(), 7);
    EXPECT_TRUE(showsKeys(keyTexts({STR_SK_OFF, STR_SK_ON})));
    for (int i = 0; i < RemoteEthernetSettingsAdapter::ROW_REMOTE_INTERFACE; ++i)
        ASSERT_TRUE(press("Down"));
    EXPECT_TRUE(showsKeys(keyTexts({STR_SK_INTERFACE_COMPUTER, STR_SK_INTERFACE_TERMINAL})));
    ASSERT_TRUE(press("Down"));
    EXPECT_TRUE(showsKeys(keyTexts({STR_SK_EOL_TYPE_LF, STR_SK_EOL_TYPE_CR, STR_SK_EOL_TYPE_CRLF})));
}

// Rows without choices share the blank menu; a row a list does not have
// gets it too, with the fault reported.
TEST_F(SetupMenus, RowProvidersGiveTheBlankMenuOutsideTheirRows)
{
    const MenuManager::MENU blank = MenuManager::emptySoftkeyMenu(0);
    EXPECT_EQ(MenuManager::instrumentSettingsMenu(InstrumentSettingsAdapter::ROW_DISPLAY), blank);
    EXPECT_EQ(MenuManager::remoteSettingsMenu(5), blank);
    EXPECT_EQ(MenuManager::displayHourSettings24HourMenu(DisplaySettingsAdapter::ROW_TIME), blank);
    EXPECT_NE(MenuManager::displaySettings12HourMenu(DisplaySettingsAdapter::ROW_TIME), blank);
    // The hour format makes a difference on the time row, but the date format row gives the same
    // menu under both.
    EXPECT_EQ(MenuManager::displaySettings12HourMenu(DisplaySettingsAdapter::ROW_DATE_FORMAT),
              MenuManager::displayHourSettings24HourMenu(DisplaySettingsAdapter::ROW_DATE_FORMAT));
    // This must come before the bad row below: it shows that a blank menu for an existing row is
    // not reported as a fault.
    EXPECT_EQ(screen()->fatalErrorBox(), nullptr);

    EXPECT_EQ(MenuManager::remoteEthernetSettingsMenu(7), blank);
    ASSERT_TRUE(waitFor([this] { return screen()->fatalErrorBox() != nullptr; }));
    // The message may stand in either text of the box, so both are searched.
    EXPECT_TRUE(screen()->fatalErrorBox()->informativeText().contains(QStringLiteral("no menu for row 7"))
                || screen()->fatalErrorBox()->text().contains(QStringLiteral("no menu for row 7")));
}

// The setup key on a page of the instrument setup goes back to the setup's
// first page, as Back does from there.
TEST_F(SetupMenus, InstSetupOnASetupPageGoesBackToTheSetupRoot)
{
    const QStringList rootKeys = keyTexts({STR_SK_RESET_INSTRUMENT, STR_SK_INSTRUMENT_SETTINGS,
                                           STR_SK_REMOTE_SETTINGS, STR_SK_CALIBRATION_ADJUST, STR_SK_DIAGNOSTICS});
    openDisplaySettings();
    // The root keys must be gone first. Otherwise the check after INST SETUP could pass on keys
    // that had never changed.
    ASSERT_TRUE(waitFor([this, &rootKeys] { return softkeyTexts() != rootKeys; }));
    ASSERT_TRUE(press("INST SETUP"));
    EXPECT_TRUE(showsKeys(rootKeys)) << softkeyTexts().join(QLatin1Char(',')).toStdString();
    // The keys alone are not enough: the list popups opened on the way must be closed as well.
    EXPECT_TRUE(waitFor([this] { return visibleCatalogs() == 0; }));
}
