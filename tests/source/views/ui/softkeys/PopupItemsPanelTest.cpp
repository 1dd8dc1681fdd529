/*
 * Drives popup items on the whole instrument, with keys pressed on the simulated panel and results
 * read from the settings, the widgets and the commands sent inguard. The fixtures power the
 * instrument on and offer a five-key test menu; the aperture fixture also opens the aperture popup
 * from key 5 before a test starts. The other tests cover the text keyboard and the pick list, and
 * enter their menu through a provider function, so that there is a level to go back to. Panel
 * input takes effect later, so most steps wait for a visible result before the next key. Menus are
 * closed before the objects behind them go away.
 */
#include "support/ui/EmptyAdapter.h"
#include "support/ui/InstrumentFixture.h"

#include "SoftkeyRow.h"

#include "FrontPanelEvents.h"
#include "FunctionManager.h"
#include "MainScreen.h"
#include "ModelAdapterBase.h"
#include "UiEditManager.h"
#include "adapters/AcquisitionAdapter.h"
#include "guardcrossing/MessageTypes.h"
#include "language/Language.h"
#include "primary/AcquisitionSettings.h"
#include "primary/PrimaryOperation.h"
#include "setup/GlobalSetupOperation.h"
#include "softkeys/MenuManager.h"
#include "softkeys/SoftkeyManager.h"
#include "softkeys/SoftkeyShowApertureItem.h"
#include "softkeys/SoftkeyShowKeyboardItem.h"
#include "softkeys/SoftkeyShowPicklistItem.h"
#include "UiRangeHelpers.h"
#include "softkeys/SubMenuBuilder.h"
#include "widgets/SoftkeyButton.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QSignalSpy>
#include <QStringListModel>
#include <QTableView>
#include <QTest>

using namespace Kestrune;
using namespace Testing;

namespace {

// A label parts its lines with '|'. The first line alone is kept, to compare with line1 of a key
// or a part of the breadcrumb.
QString shown(INTERNATIONAL_STRING id)
{
    return language::translateToString(id).split(QLatin1Char('|')).first();
}

// The instrument with a test menu on its soft keys, driven from the
// simulated panel.
class PopupItemsPanel : public InstrumentFixture
{
protected:
    void SetUp() override
    {
        InstrumentFixture::SetUp();
        powerOn();
        // Several tests check which field has the keyboard focus, and Qt gives focus to a widget
        // only in an active window.
        screen()->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(screen()));
    }

    void TearDown() override
    {
        // The manager is reached through the screen, so the menu is closed before the base fixture
        // is taken down.
        manager()->closeMenu();
        InstrumentFixture::TearDown();
    }

    SoftkeyManager* manager() const { return screen()->softkeyManager(); }
    QString breadcrumb() const { return screen()->findChild<QLabel*>(QStringLiteral("m_pBreadCrumb"))->text(); }
    // The first lines of the soft keys, from left to right, blank keys included, so that two calls
    // can be compared to tell whether the same menu is showing.
    QStringList labels() const
    {
        QStringList texts;
        for (int i = 0; i < MainScreen::SOFTKEY_COUNT; ++i)
            texts << screen()->softkeyButton(i)->line1();
        return texts;
    }
    // Counts the aperture commands recorded so far. Earlier steps may have sent some, so tests
    // compare it with a count taken just before the action.
    int apertureCommands() const { return int(inguardCommands().count(APERTURE_TIME)); }

    // Five default entries. A test fills in the keys it needs or uses the menu as the blank level
    // below its own.
    QSharedPointer<SoftkeyManager::SOFTKEY_MENU> menu = QSharedPointer<SoftkeyManager::SOFTKEY_MENU>::create(5);
};

// DC volts' aperture on key 5, as its Measure Setup key.
class AperturePanel : public PopupItemsPanel
{
protected:
    void SetUp() override
    {
        PopupItemsPanel::SetUp();
        PrimaryOperation* dcv = FunctionManager::instance()->primaryOperation(FunctionManager::FN_DCV);
        settings = dcv->acquisitionSettings();
        // Built after power-on, because the item is given the aperture mode in force at this
        // moment as its starting row.
        item = QSharedPointer<SoftkeyShowApertureItem>::create(
            STR_SK_MEASURE_SETUP, settings, dcv->acquisitionModel(), settings->apertureModeAsIndex(),
            &MenuManager::apertureSettingsMenu, QVector<INTERNATIONAL_STRING>{STR_DCV, STR_MEASURE_SETUP});
        (*menu)[4] = SoftkeyManager::MENU_ITEM(item);
        manager()->newMenu(menu);
        // F5 is the key of entry 4 filled in above. Every test of this fixture therefore begins
        // with the popup open.
        ASSERT_TRUE(pressKey(QStringLiteral("F5")));
        ASSERT_TRUE(waitFor([this] { return popup()->isVisible(); }));
    }

    // The item's popup lives on the main screen: it goes first. The line
    // frequency is shared by every function, and a test may have changed it.
    void TearDown() override
    {
        manager()->closeMenu();
        // The fixture's members live until its destructor, which runs after the base TearDown, so
        // both pointers are released by hand here.
        menu.reset();
        item.reset();
        PopupItemsPanel::TearDown();
        AcquisitionSettings::setLineFrequencyTo60Hz();
    }

    AperturePopup* popup() const { return item->popup(); }
    QLineEdit* nplc() const { return popup()->nplcField(); }
    QLineEdit* time() const { return popup()->apertureField(); }
    // A black background is the sign that a field is in edit; the tests use it to see an entry
    // start, go on or end.
    static bool isEditColours(QLineEdit* field) { return field->palette().color(QPalette::Base) == Qt::black; }
    QString prompt() const { return screen()->findChild<QLabel*>(QStringLiteral("m_pPromptLabel"))->text(); }

    // Manual, and an entry of the NPLC started from its key.
    void startNplcEntry()
    {
        // Two steps down lead to the manual row. The keys follow the focused row, so the edit
        // label on key 1 proves that it was reached before SELECT sets the mode. F1 then starts
        // the entry, which empties the field and gives it the focus.
        ASSERT_TRUE(pressKey(QStringLiteral("Down")));
        ASSERT_TRUE(pressKey(QStringLiteral("Down")));
        ASSERT_TRUE(waitFor([this] { return labels().first() == shown(STR_SK_EDIT_NPLC); }));
        ASSERT_TRUE(pressKey(QStringLiteral("SELECT")));
        ASSERT_TRUE(waitFor([this] { return settings->apertureMode() == AcquisitionSettings::MANUAL; }));
        ASSERT_TRUE(pressKey(QStringLiteral("F1")));
        ASSERT_TRUE(waitFor([this] { return nplc()->text().isEmpty() && nplc()->hasFocus(); }));
    }

    AcquisitionSettings* settings = nullptr;
    QSharedPointer<SoftkeyShowApertureItem> item;
};

} // namespace

TEST_F(AperturePanel, TheNplcTypedOnThePanelSetsTheAperture)
{
    EXPECT_EQ(breadcrumb(), shown(STR_DCV) + ">" + shown(STR_MEASURE_SETUP));
    // Top plus height is the lower edge, so the popup may change its height as long as it ends
    // just above the soft keys.
    EXPECT_EQ(popup()->y() + popup()->height(), 211);
    // The focused row holds the current mode: drawn selected and focused.
    grabScreen();
    EXPECT_EQ(popup()->currentSelectedRow(), settings->apertureModeAsIndex());
    startNplcEntry();
    EXPECT_TRUE(isEditColours(nplc())) << "white on black";
    // During the entry of one field the other goes on showing the value held.
    EXPECT_EQ(time()->text(), settings->apertureAsFormattedString());
    // Taken after the switch to manual, so a command sent by that switch is not counted.
    const int before = apertureCommands();

    ASSERT_TRUE(pressKey(QStringLiteral("1")));
    ASSERT_TRUE(pressKey(QStringLiteral("0")));
    // The digits must have reached the field before ENTER, or a shorter number could be taken.
    ASSERT_TRUE(waitFor([this] { return nplc()->text() == QStringLiteral("10"); }));
    ASSERT_TRUE(pressKey(QStringLiteral("ENTER")));
    EXPECT_TRUE(waitFor([&] { return apertureCommands() == before + 1; }));
    // The aperture in seconds is the NPLC divided by the line frequency: 10 at 60 Hz gives about
    // 0.167 s.
    EXPECT_NEAR(settings->apertureTime(), 10.0 / AcquisitionSettings::lineFrequency(), 1e-9);
    EXPECT_TRUE(waitFor([this] { return popup()->tableView()->hasFocus(); })) << "focus back on the list";
    // Both fields are refilled from the settings: the aperture follows the new NPLC without an
    // entry of its own.
    EXPECT_EQ(time()->text(), settings->apertureAsFormattedString());
    EXPECT_FALSE(isEditColours(nplc()));
    EXPECT_FALSE(UiEditManager::instance()->isEditEnabled());
}

TEST_F(AperturePanel, AValueWithItsUnitChangesNothing)
{
    startNplcEntry();
    // Held to compare exactly, without a tolerance, since the refused entry must leave the value
    // untouched.
    const double before = settings->apertureTime();
    const int commands = apertureCommands();
    // F2 moves the entry from the NPLC to the aperture field, which starts empty as well.
    ASSERT_TRUE(pressKey(QStringLiteral("F2")));
    ASSERT_TRUE(waitFor([this] { return time()->hasFocus() && time()->text().isEmpty(); }));
    // The text goes straight to the widget and not through the panel keys.
    QTest::keyClicks(time(), QStringLiteral("1 ms"));
    QTest::keyClick(time(), Qt::Key_Return);
    // Nothing is meant to happen, so there is no condition to wait for. Handling the pending
    // events gives a wrong command or change the chance to show before the checks.
    QCoreApplication::processEvents();
    EXPECT_EQ(settings->apertureTime(), before);
    EXPECT_EQ(apertureCommands(), commands);
    EXPECT_TRUE(isEditColours(time())) << "the field stays in edit";
    EXPECT_EQ(time()->text(), QStringLiteral("1 ms"));

    // No field holds more than 16 characters.
    time()->setText(QString(20, QLatin1Char('1')));
    // QLineEdit cuts a text set from code to its maximum length as well, so 16 of the 20
    // characters remain.
    EXPECT_EQ(time()->text().size(), 16);
    EXPECT_EQ(nplc()->maxLength(), 16);
}

TEST_F(AperturePanel, BackDuringAnEntryRefillsBothFields)
{
    startNplcEntry();
    ASSERT_TRUE(pressKey(QStringLiteral("5")));
    ASSERT_TRUE(waitFor([this] { return nplc()->text() == QStringLiteral("5"); }));
    // The entry takes this BACK and the menu does not. The 5 typed so far is dropped, and both
    // fields show the settings' values again.
    ASSERT_TRUE(pressKey(QStringLiteral("BACK")));
    ASSERT_TRUE(waitFor([this] { return !isEditColours(nplc()); }));
    EXPECT_EQ(nplc()->text(), settings->nplcAsFormattedString());
    EXPECT_EQ(time()->text(), settings->apertureAsFormattedString());
    EXPECT_TRUE(popup()->isVisible()) << "BACK only ended the entry";
    EXPECT_FALSE(UiEditManager::instance()->isEditEnabled());
}

// The NPLC limits follow the line frequency while the popup is open, even
// during an entry: once it falls to 50 Hz, 550 PLC is refused as it is typed,
// in the lists' words and with the limits now in force, and Return sends
// nothing. The highest NPLC at 50 Hz is then taken.
TEST_F(AperturePanel, AnNplcEntryIsCheckedAgainstTheLimitsOfTheLineFrequencyNow)
{
    startNplcEntry();
    // The test needs a real change of frequency: starting at 50 Hz, the limits would not move.
    ASSERT_FALSE(AcquisitionSettings::islineFrequency50Hz());
    const double aperture = settings->apertureTime();
    GlobalSetupOperation::instance()->setLineFrequency(GlobalSetupOperation::LINE_FREQUENCY_50HZ);
    ASSERT_TRUE(waitFor([] { return AcquisitionSettings::islineFrequency50Hz(); }));
    // Counted after the frequency has changed, so a command caused by the change itself does not
    // disturb the later comparisons.
    const int commands = apertureCommands();

    for (char const* key : {"5", "5", "0"})
        ASSERT_TRUE(pressKey(QString::fromLatin1(key)));
    ASSERT_TRUE(waitFor([this] { return nplc()->text() == QStringLiteral("550"); }));
    // The upper limit of 500 belongs to 50 Hz, where it stands for 500 / 50 = 10 s; 550 would be
    // 11 s.
    const QString refusal = QStringLiteral("Entered value outside limits (0 to 500)");
    EXPECT_TRUE(waitFor([&] { return prompt() == refusal; })) << prompt().toStdString();
    EXPECT_FALSE(nplc()->hasAcceptableInput());
    // QLineEdit does not report Return while its validator rejects the text, so the entry stays
    // open and the settings are not touched.
    ASSERT_TRUE(pressKey(QStringLiteral("ENTER")));
    QCoreApplication::processEvents();
    EXPECT_TRUE(isEditColours(nplc())) << "the entry goes on";
    EXPECT_EQ(settings->apertureTime(), aperture);
    EXPECT_EQ(apertureCommands(), commands);

    // Back ends the entry: the field shows the NPLC held, that at 50 Hz.
    ASSERT_TRUE(pressKey(QStringLiteral("BACK")));
    ASSERT_TRUE(waitFor([this] { return !isEditColours(nplc()); }));
    // The change of frequency keeps the aperture time and not the NPLC. For example, 0.1 s is 6
    // PLC at 60 Hz and 5 PLC at 50 Hz.
    EXPECT_NEAR(settings->nplc(), aperture * 50.0, 1e-9);
    EXPECT_EQ(nplc()->text(), settings->nplcAsFormattedString());
    // A new entry starts from an empty field, so nothing of the refused 550 is left in front of
    // the next digits.
    ASSERT_TRUE(pressKey(QStringLiteral("F1")));
    ASSERT_TRUE(waitFor([this] { return nplc()->text().isEmpty() && nplc()->hasFocus(); }));
    for (char const* key : {"5", "0", "0"})
        ASSERT_TRUE(pressKey(QString::fromLatin1(key)));
    ASSERT_TRUE(waitFor([this] { return nplc()->text() == QStringLiteral("500"); }));
    EXPECT_TRUE(nplc()->hasAcceptableInput());
    ASSERT_TRUE(pressKey(QStringLiteral("ENTER")));
    // One command more than before the refused entry: 550 sent none and 500 sends one.
    EXPECT_TRUE(waitFor([&] { return apertureCommands() == commands + 1; }));
    // The limit itself is accepted: 500 PLC at 50 Hz is 10 s.
    EXPECT_NEAR(settings->apertureTime(), 10.0, 1e-9);
    EXPECT_EQ(nplc()->text(), settings->nplcAsFormattedString());
    EXPECT_EQ(time()->text(), settings->apertureAsFormattedString());
}

TEST_F(AperturePanel, ASelectedModelIndexIsAnnouncedAndRemembered)
{
    // The spy is attached before the call, because the signal may come from within it.
    QSignalSpy announced(popup(), &AperturePopup::menuSelectionChanged);
    popup()->setSelectedModelIndex(2);
    ASSERT_EQ(announced.count(), 1);
    EXPECT_EQ(announced.at(0).at(0).value<QModelIndex>().row(), 2);
    // One call must set both the active row and the selection the popup remembers, besides sending
    // the signal.
    EXPECT_EQ(popup()->currentActiveRow(), 2);
    EXPECT_EQ(popup()->selection().row(), 2);
}

namespace {

// Stands for an adapter that asked for a text.
class RecordingTextAdapter : public Testing::EmptyAdapter
{
public:
    // Texts are added to a list and not overwritten, so a text handed over twice would fail the
    // comparison.
    void onSaveSelectedString(QString text) override { saved << text; }
    QStringList saved;
};

// A menu provider is a plain function and cannot capture a test's local menu, so it finds the menu
// here. The reference is weak: the test's own pointer keeps the menu alive, and tests clear this
// one when they end.
SoftkeyManager::SOFTKEY_MENU_PTR s_before;

// The row is ignored, so the same menu comes back whichever row is asked for. Once that menu is
// gone the result is null.
QSharedPointer<SoftkeyManager::SOFTKEY_MENU> menuBefore(int)
{
    return s_before.toStrongRef();
}

} // namespace

TEST_F(PopupItemsPanel, TheKeyboardHandsItsTextToTheAdapterAndReturns)
{
    // The menu before the keyboard, entered with a history entry.
    RecordingReceiver receiver;
    SelectableMenuBuilder builder;
    builder.setMessageSink(&receiver);
    builder.addMessageSlot("1onChoice(const Kestrune::KeyIndexes&)");
    const auto before = builder.fromList({STR_ZERO, STR_MATH});
    s_before = before;
    // The blank menu is the base level. The menu with the choices goes on top of it, and is the
    // one to return to when the keyboard closes.
    manager()->newMenu(menu);
    manager()->addFocusableMenuItem(&menuBefore, {}, 0, -1, -1);
    const QStringList labelsBefore = labels();
    ASSERT_EQ(labelsBefore.first(), shown(STR_ZERO));

    RecordingTextAdapter adapter;
    MenuManager::instance()->onKeyboardRequested(QStringLiteral("Asset number"), QString(), &adapter);
    // The keyboard belongs to the menu manager's own item, so it is fetched after the request and
    // not built by the test.
    const auto keyboard = MenuManager::instance()->keyboardItem()->keyboard();
    ASSERT_TRUE(waitFor([&] { return keyboard->isVisible(); }));
    EXPECT_EQ(labels().at(0), shown(STR_SK_KEYBOARD_LOWER_ABC));
    EXPECT_EQ(labels().at(4), shown(STR_SK_KEYBOARD_DONE));
    EXPECT_EQ(keyboard->title(), QStringLiteral("Asset number"));

    // Two steps to the right lead to the letter C, which SELECT types; the digit keys type
    // themselves. Together they give C12.
    for (char const* key : {"Right", "Right", "SELECT", "1", "2"})
        ASSERT_TRUE(pressKey(QString::fromLatin1(key)));
    ASSERT_TRUE(waitFor([&] { return keyboard->lineEdit()->text() == QStringLiteral("C12"); }));
    // The keyboard closes itself through the edit manager: the key filter's
    // Back, which the self test also hears, is not emitted.
    int backRequests = 0;
    QObject::connect(FrontPanelEvents::m_pInstance, &FrontPanelEvents::backRequested, [&] { ++backRequests; });
    ASSERT_TRUE(pressKey(QStringLiteral("F5")));
    // Comparing the whole list shows that the text arrived once, and not just that it arrived.
    ASSERT_TRUE(waitFor([&] { return adapter.saved == QStringList{QStringLiteral("C12")}; }));
    EXPECT_EQ(backRequests, 0);
    // All five first lines are compared, as a single key could match in another menu.
    EXPECT_TRUE(waitFor([&] { return !keyboard->isVisible() && labels() == labelsBefore; }))
        << "back to the menu before";
    s_before.clear();
}

TEST_F(PopupItemsPanel, TheRangePickListSendsTheRangeAndGoesBackALevel)
{
    PrimaryOperation* dcv = FunctionManager::instance()->primaryOperation(FunctionManager::FN_DCV);
    const QList<INTERNATIONAL_STRING> ranges = dcv->rangeLabelsList();
    // Three ranges are needed, so that row 1 or row 2 is free to be chosen whatever the current
    // range is.
    ASSERT_GE(ranges.size(), 3);
    const int current = UiRangeHelpers::widgetListIndex(dcv->activeRanges());
    const auto item = QSharedPointer<SoftkeyShowPicklistItem>::create(STR_SK_RANGE, current, ranges);
    // These two connections close a loop: a choice in the item goes to the operation, and the
    // range the operation reports comes back to the item and to the value on its key.
    QObject::connect(item.data(), &SoftkeyItemBase::valueChanged, dcv, &PrimaryOperation::onRangeSelected);
    QObject::connect(dcv, &PrimaryOperation::selectedRangeChanged, item.data(),
                     &SoftkeyShowPicklistItem::onValueChanged);
    // The keys shown beside the popup send their index straight to the operation, without passing
    // through the item.
    PicklistMenuBuilder builder;
    builder.setMessageSink(dcv);
    builder.addMessageSlot("1onRangeSelected(int)");
    const auto before = QSharedPointer<SoftkeyManager::SOFTKEY_MENU>::create(5);
    (*before)[0] = SoftkeyManager::MENU_ITEM(item, builder.fromList(ranges), false);
    s_before = before;
    manager()->newMenu(menu);
    manager()->addFocusableMenuItem(&menuBefore, {}, 0, -1, -1);
    ASSERT_EQ(labels().first(), shown(STR_SK_RANGE));
    EXPECT_EQ(screen()->softkeyButton(0)->line2(), language::translateToString(ranges.at(current)));

    ASSERT_TRUE(pressKey(QStringLiteral("F1")));
    ASSERT_TRUE(waitFor([&] { return item->popup()->isVisible(); }));
    QStringList texts;
    for (INTERNATIONAL_STRING id : ranges)
        texts << language::translateToString(id);
    // The popup must list the ranges in the order of the labels, since rows and keys are both
    // turned into a range by index.
    EXPECT_EQ(qobject_cast<QStringListModel*>(item->popup()->listView()->model())->stringList(), texts);
    EXPECT_EQ(item->popup()->selectedRow(), current);
    EXPECT_EQ(labels().at(0), shown(ranges.at(0))) << "the keys show the ranges";
    EXPECT_EQ(labels().at(1), shown(ranges.at(1)));

    // Choosing the current range would change nothing, so another is taken: row 2 if the current
    // one is 1, otherwise row 1.
    const int chosen = current == 1 ? 2 : 1;
    const int rangeChanges = int(inguardCommands().count(RANGE_CHANGE));
    // Keys count from 1 and rows from 0, so row 1 is F2 and row 2 is F3.
    ASSERT_TRUE(pressKey(QStringLiteral("F%1").arg(chosen + 1)));
    // More than before is enough, as one change of range may send several commands.
    EXPECT_TRUE(waitFor([&] { return int(inguardCommands().count(RANGE_CHANGE)) > rangeChanges; }));
    // The key is back with the new range only after the operation has reported it, so label and
    // value are waited for together.
    EXPECT_TRUE(waitFor([&] {
        return labels().first() == shown(STR_SK_RANGE)
            && screen()->softkeyButton(0)->line2() == language::translateToString(ranges.at(chosen));
    })) << "back one level, the value following";
    EXPECT_EQ(item->currentIndex(), chosen);
    EXPECT_FALSE(item->popup()->isVisible());
    // The menu is closed while the item and the list built for this test still exist.
    manager()->closeMenu();
    s_before.clear();
}

TEST_F(PopupItemsPanel, SelectTakesThePickListsCurrentRowAndGoesBack)
{
    // The list starts on row 2, its last, so SELECT without any movement must yield 2.
    const auto item = QSharedPointer<SoftkeyShowPicklistItem>::create(
        STR_SK_RANGE, 2, QList<INTERNATIONAL_STRING>{STR_SK_YES, STR_SK_NO, STR_ZERO});
    QList<int> values;
    QObject::connect(item.data(), &SoftkeyItemBase::valueChanged, [&](int value) { values << value; });
    RecordingReceiver receiver;
    PicklistMenuBuilder builder;
    builder.setMessageSink(&receiver);
    builder.addMessageSlot("1onIndex(int)");
    const auto before = QSharedPointer<SoftkeyManager::SOFTKEY_MENU>::create(5);
    (*before)[0] = SoftkeyManager::MENU_ITEM(item, builder.fromList({STR_SK_YES, STR_SK_NO, STR_ZERO}), false);
    s_before = before;
    manager()->newMenu(menu);
    manager()->addFocusableMenuItem(&menuBefore, {}, 0, -1, -1);
    // Taken with the item's menu already showing: opening the pick list must add one level and
    // SELECT must remove that same one.
    const int history = manager()->historySize();

    ASSERT_TRUE(pressKey(QStringLiteral("F1")));
    ASSERT_TRUE(waitFor([&] { return item->popup()->isVisible(); }));
    EXPECT_EQ(manager()->historySize(), history + 1);
    ASSERT_TRUE(pressKey(QStringLiteral("SELECT")));
    ASSERT_TRUE(waitFor([&] { return values == QList<int>{2}; }));
    EXPECT_TRUE(waitFor([&] { return labels().first() == shown(STR_SK_RANGE) && !item->popup()->isVisible(); }))
        << "back one level";
    EXPECT_EQ(manager()->historySize(), history);
    EXPECT_TRUE(receiver.indexes.isEmpty()) << "SELECT is not a choice key";
    manager()->closeMenu();
    s_before.clear();
}

TEST_F(PopupItemsPanel, APickListIgnoresValuesOutsideItsChoices)
{
    const auto item = QSharedPointer<SoftkeyShowPicklistItem>::create(
        STR_SK_RANGE, 1, QList<INTERNATIONAL_STRING>{STR_SK_YES, STR_SK_NO, STR_ZERO});
    QList<INTERNATIONAL_STRING> values;
    QObject::connect(item.data(), &SoftkeyShowPicklistItem::valueTextChanged,
                     [&](INTERNATIONAL_STRING value) { values << value; });
    // With three choices the valid indexes are 0 to 2; -1 and 3 lie just outside either end. Both
    // must leave the index and the text alone and send no signal.
    item->onValueChanged(-1);
    item->onValueChanged(3);
    EXPECT_EQ(item->currentIndex(), 1);
    EXPECT_EQ(item->value(), STR_SK_NO);
    EXPECT_TRUE(values.isEmpty());
    item->onValueChanged(2);
    // A valid index is announced by its label, once, and the popup's row moves with it although it
    // was never opened.
    EXPECT_EQ(values, QList<INTERNATIONAL_STRING>{STR_ZERO});
    EXPECT_EQ(item->popup()->selectedRow(), 2);
}
