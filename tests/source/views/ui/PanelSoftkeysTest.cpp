/*
 * Presses keys on the simulated front panel and checks the outcome in three places: the labels and
 * highlights on the screen, the choices a recording receiver collects, and the commands the
 * simulated inguard has received. The fixture powers the instrument on and then puts its own menu
 * on the soft keys, so a test starts with choices 0 to 3 on F1 to F4 and paging on F5. A press
 * takes effect through the event loop, which is why tests wait for a condition after pressing.
 * Calls made directly on the managers are checked without waiting where the effect has to be there
 * on return.
 */
#include "support/ui/InstrumentFixture.h"

#include "FunctionManager.h"
#include "MainScreen.h"
#include "softkeys/MenuManager.h"
#include "RemoteManager.h"
#include "guardcrossing/InGuardCommands.h"
#include "guardcrossing/MessageTypes.h"
#include "language/Language.h"
#include "setup/TriggerSetupOperation.h"
#include "softkeys/SoftkeyManager.h"
#include "softkeys/SoftkeyRow.h"
#include "softkeys/SubMenuBuilder.h"

#include <QCoreApplication>
#include <QThread>

using namespace Kestrune;
using namespace Testing;

namespace {

using MENU_PTR = QSharedPointer<SoftkeyManager::SOFTKEY_MENU>;

// Thirteen choices, their labels being list index 0 to 12.
const QList<INTERNATIONAL_STRING> CHOICES = {STR_ZERO,   STR_MATH,         STR_INPUTS,           STR_ANALYZE,
                                             STR_EDIT,   STR_MEMORY_SETUP, STR_INSTRUMENT_SETUP, STR_TRIGGER_MODE,
                                             STR_SK_YES, STR_SK_NO,        STR_SK_MORE,          STR_CALIBRATION,
                                             STR_STATISTICS};

// The instrument with a test menu of thirteen highlighted choices on its
// soft keys, pressed on the simulated panel.
class PanelSoftkeys : public InstrumentFixture
{
protected:
    void SetUp() override
    {
        InstrumentFixture::SetUp();
        powerOn();
        receiver.echo = true;
        SelectableHilightedMenuBuilder builder;
        builder.setMessageSink(&receiver);
        // The leading 1 is the code Qt's SLOT() macro puts before a signature. Written out by
        // hand, the signature must match the receiver's slot exactly, namespace included, because
        // the compiler does not check the string.
        builder.addMessageSlot("1onChoice(const Kestrune::KeyIndexes&)");
        menu = builder.fromList(CHOICES);
        manager()->newMenu(menu);
    }

    SoftkeyManager* manager() const { return screen()->softkeyManager(); }

    // A translated label may hold two lines parted by a bar, and line1() shows the part before it.
    // A text without a bar comes back whole, as split() then gives one element.
    static QString shown(INTERNATIONAL_STRING id)
    {
        return language::translateToString(id).split(QLatin1Char('|')).first();
    }

    // The labels of the four choice keys.
    QStringList choiceLabels() const
    {
        QStringList labels;
        for (int i = 0; i < 4; ++i)
            labels << screen()->softkeyButton(i)->line1();
        return labels;
    }

    // The index first may be at most 9: the list has thirteen entries, so 9 still finds entries 9
    // to 12.
    QStringList choicesFrom(int first) const
    {
        QStringList labels;
        for (int i = first; i < first + 4; ++i)
            labels << shown(CHOICES.at(i));
        return labels;
    }

    // Writes one digit per soft key, F1 leftmost, so "01000" means that F2 alone is highlighted.
    // The fifth digit belongs to the paging key.
    QString highlights() const
    {
        QString marks;
        for (int i = 0; i < MainScreen::SOFTKEY_COUNT; ++i)
            marks += screen()->softkeyButton(i)->isLabelHilighted() ? QLatin1Char('1') : QLatin1Char('0');
        return marks;
    }

    // Presses a key and waits until the receiver has had count choices.
    bool choose(char const* key, int count)
    {
        // The count is the total since the test began, not the number of new choices, so
        // successive calls pass 1, 2, 3.
        return pressKey(QString::fromLatin1(key)) && waitFor([&] { return receiver.choices.size() == count; });
    }

    // Waits for the page number, counted from 0, and the labels together, so a test never goes on
    // with a new number over old labels.
    bool page(int number, int first)
    {
        return pressKey(QStringLiteral("F5"))
            && waitFor([&] { return manager()->page() == number && choiceLabels() == choicesFrom(first); });
    }

    // Compares whole messages and counts from the start of the simulation, power-on included. A
    // caller that wants new commands takes a count beforehand.
    int countOf(QByteArray const& command) const
    {
        int count = 0;
        for (InGuardMessage const& message : inguard.receivedCommands())
            count += message.bytes() == command;
        return count;
    }

    RecordingReceiver receiver;
    // Kept so that a test can put the same menu back after other keys have replaced it.
    MENU_PTR menu;
};

// A choice's value is its list index, not its key: F3 on the page starting at 4 gives 4 + 2 = 6,
// and F2 on the page starting at 9 gives 10.
TEST_F(PanelSoftkeys, ChoicesPagesAndTheHighlightFollowTheReceiver)
{
    ASSERT_EQ(choiceLabels(), choicesFrom(0));
    ASSERT_TRUE(choose("F2", 1));
    EXPECT_EQ(receiver.choices.last().value(), 1);
    EXPECT_TRUE(waitFor([this] { return highlights() == "01000"; }));

    ASSERT_TRUE(page(1, 4));
    // Choice 1 is on page 0, so none of the entries 4 to 7 is marked.
    EXPECT_EQ(highlights(), "00000");
    ASSERT_TRUE(choose("F3", 2));
    EXPECT_EQ(receiver.choices.last().value(), 6);
    EXPECT_TRUE(waitFor([this] { return highlights() == "00100"; }));

    ASSERT_TRUE(page(2, 8));
    // The last page is kept full: it starts at 13 - 4 = 9 instead of 12, so choices 9 to 11 appear
    // on both page 2 and page 3.
    ASSERT_TRUE(page(3, 9));
    ASSERT_TRUE(choose("F2", 3));
    EXPECT_EQ(receiver.choices.last().value(), 10);
    EXPECT_TRUE(waitFor([this] { return highlights() == "01000"; }));
    ASSERT_TRUE(page(0, 0));
    // One more F5 has wrapped round to page 0. Choice 1 is no longer marked there, because choice
    // 10 is now the selected one.
    EXPECT_EQ(highlights(), "00000");
}

TEST_F(PanelSoftkeys, TwoPressesWithinTheClickRunOneAction)
{
    // Both arrive in one read, well within the 100 ms click.
    ASSERT_TRUE(panel.send("AA"));
    ASSERT_TRUE(waitFor([this] { return receiver.choices.size() == 1; }));
    // A later press acts; nothing of the second press came before it.
    ASSERT_TRUE(choose("F4", 2));
    EXPECT_EQ(receiver.choices.at(0).value(), 0);
    // The value tells whose press this was: 3 is F4's, whereas a late action of the second A would
    // have left 0 here with the same total of two.
    EXPECT_EQ(receiver.choices.at(1).value(), 3);
}

TEST_F(PanelSoftkeys, FunctionAndTriggerKeysReachTheInguard)
{
    const auto dci = InGuardCommands::build(FUNCTION_CHANGE_TOKEN, InGuardCommands::DC_CURRENT);
    const auto dcv = InGuardCommands::build(FUNCTION_CHANGE_TOKEN, InGuardCommands::DC_VOLTAGE);
    const auto trigger = InGuardCommands::build(
        LIVE_TRIGGER, InGuardCommands::liveTriggerCode(TriggerSetupOperation::LIVE_FRONT_PANEL_TRIGGER));
    // Checked before the pointers are dereferenced below, as a command that could not be built
    // tests false.
    ASSERT_TRUE(dci && dcv && trigger);
    // Start-up may already have sent the DCV command, so the check below is for one more than
    // this.
    const int dcvBefore = countOf(dcv->bytes());

    ASSERT_TRUE(pressKey(QStringLiteral("DCI")));
    EXPECT_TRUE(waitFor([&] { return countOf(dci->bytes()) == 1; }));
    // Sending the command does not finish the change. The next function key waits until DCI is
    // active and the interface is unlocked again.
    EXPECT_TRUE(waitFor([] {
        return FunctionManager::instance()->activePrimaryFunction() == FunctionManager::FN_DCI
            && !FunctionManager::instance()->isFunctionInterfaceLocked();
    }));
    ASSERT_TRUE(pressKey(QStringLiteral("DCV")));
    EXPECT_TRUE(waitFor([&] { return countOf(dcv->bytes()) == dcvBefore + 1; }));
    EXPECT_TRUE(waitFor([] {
        return FunctionManager::instance()->activePrimaryFunction() == FunctionManager::FN_DCV
            && !FunctionManager::instance()->isFunctionInterfaceLocked();
    }));

    const int triggers = countOf(trigger->bytes());
    ASSERT_TRUE(pressKey(QStringLiteral("TRIG")));
    EXPECT_TRUE(waitFor([&] { return countOf(trigger->bytes()) == triggers + 1; }));
}

TEST_F(PanelSoftkeys, RemoteWithLockoutLeavesTheKeysEmptyAndInert)
{
    FunctionManager::instance()->performRemoteChange(true, true);
    // There is no wait here, so the labels must be blank by the time performRemoteChange()
    // returns.
    EXPECT_EQ(screen()->softkeyButton(0)->line1(), QString());
    for (int i = 0; i < MainScreen::SOFTKEY_COUNT; ++i)
        EXPECT_EQ(screen()->softkeyButton(i)->line1(), QString()) << i;
    // Calls the soft key handler directly, past the panel, so the blank keys themselves have to
    // ignore the action.
    for (int i = 0; i < MainScreen::SOFTKEY_COUNT; ++i)
        manager()->onItemAction(i);
    EXPECT_TRUE(receiver.choices.isEmpty());
}

TEST_F(PanelSoftkeys, GoToLocalReachesTheRemoteManagerOnItsThread)
{
    // The power-on started the manager on its own thread.
    ASSERT_EQ(RemoteManager::instance()->thread()->objectName(), QStringLiteral("RemoteManager"));
    // Being on another thread, the manager cannot be expected to have acted when a key press
    // returns, so the return to local is waited for below.
    ASSERT_NE(RemoteManager::instance()->thread(), QThread::currentThread());

    FunctionManager::instance()->performRemoteChange(true, false);
    EXPECT_EQ(screen()->softkeyButton(4)->line1(), shown(STR_SK_GO_TO_LOCAL));
    EXPECT_EQ(screen()->softkeyButton(4)->line2(),
              language::translateToString(STR_SK_GO_TO_LOCAL).split(QLatin1Char('|')).last());
    // The choice keys are blank and inert; only the fifth acts.
    ASSERT_TRUE(pressKey(QStringLiteral("F1")));
    // F1 goes first on purpose: had it reached the test menu, the receiver would hold a choice
    // when it is checked further down.
    ASSERT_TRUE(pressKey(QStringLiteral("F5")));
    EXPECT_TRUE(waitFor([] { return !FunctionManager::instance()->isInRemote(); }));
    // Back in local control the active function shows its own keys again.
    EXPECT_TRUE(waitFor([this] {
        return manager()->activeMenuPointer() == screen()->menuManager()->primaryFunctionMenu(FunctionManager::FN_DCV).data();
    })) << "the function's keys return";
    EXPECT_EQ(screen()->softkeyButton(0)->line1(), shown(STR_SK_RANGE));
    EXPECT_TRUE(receiver.choices.isEmpty());
    // Returning to local brought back the function's menu, not the test menu, so it is installed
    // again here.
    manager()->newMenu(menu);

    // A total of exactly one shows that the keys act again and that the F1 pressed in remote was
    // not delivered late.
    ASSERT_TRUE(choose("F1", 1));
}

} // namespace
