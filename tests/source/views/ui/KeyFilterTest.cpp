/*
 * Sends key events through a powered-on instrument and checks which ones the front panel's filter
 * swallows, what they set off and which prompt a refusal shows. The passes() helper sends a key to
 * a KeyTarget, whose count tells whether the filter let it by. Some effects arrive later through
 * the event loop, so tests wait with waitFor or process pending events before they judge the
 * outcome. EditKeys adds a menu with history to show how Back and the soft keys treat an edit in
 * progress.
 */
#include "support/ui/InstrumentFixture.h"

#include "FrontPanelEvents.h"
#include "FunctionManager.h"
#include "TraceEvent.h"
#include "MainScreen.h"
#include "UiEditManager.h"
#include "language/Language.h"
#include "primary/DigitizeOperation.h"
#include "setup/AccessControl.h"
#include "softkeys/MenuBuilder.h"
#include "softkeys/SoftkeyManager.h"
#include "softkeys/SoftkeySelectItem.h"
#include "softkeys/SoftkeyRow.h"
#include "support/Passcodes.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QMetaType>
#include <QVariant>
#include <QLabel>
#include <QSignalSpy>
#include <QTimer>

using namespace Kestrune;
using namespace Testing;

namespace {

// Stands where a key would go on: whatever the filter lets pass reaches it.
class KeyTarget : public QObject
{
public:
    // Presses and releases both count; callers compare the value before and after a single event.
    int received = 0;

protected:
    bool event(QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease) {
            ++received;
            // Key events end here as handled; other events take QObject's normal path.
            return true;
        }
        return QObject::event(event);
    }
};

// Starts each test with a powered-on instrument and offers short ways to the filter, the active
// function and the prompt line.
class KeyFilter : public InstrumentFixture
{
protected:
    void SetUp() override
    {
        InstrumentFixture::SetUp();
        powerOn();
    }

    FunctionManager* functions() const { return FunctionManager::instance(); }
    FrontPanelEvents* filter() const { return FrontPanelEvents::instance(); }
    QString prompt() const { return screen()->findChild<QLabel*>(QStringLiteral("m_pPromptLabel"))->text(); }
    // The interval is the time the prompt was given, in milliseconds, not what is left of it.
    int promptTimeout() const { return screen()->findChild<QTimer*>(QStringLiteral("m_pPromptTimer"))->interval(); }

    // Sends a key through the application, so that every application
    // filter sees it; true when it reached the target.
    bool passes(int key, Qt::KeyboardModifiers modifiers, QEvent::Type type = QEvent::KeyPress)
    {
        QKeyEvent event(type, key, modifiers);
        const int before = target.received;
        // sendEvent delivers before it returns, so the event can live on the stack and the count
        // can be compared straight away. When a filter swallows the key, KeyTarget::event is not
        // called.
        QCoreApplication::sendEvent(&target, &event);
        return target.received > before;
    }

    // Calls a setter given as a member pointer, then waits until the function is active and the
    // interface lock is open. Waiting for the function alone could let the next key run into the
    // lock.
    void activate(MRESULT (FunctionManager::*setter)(), FunctionManager::FUNCTION fn)
    {
        (functions()->*setter)();
        ASSERT_TRUE(waitFor([&] {
            return functions()->activePrimaryFunction() == fn && !functions()->isFunctionInterfaceLocked();
        }));
    }

    static QString notAllowed(INTERNATIONAL_STRING area)
    {
        // Builds the expected prompt from the dictionary in use: the area's name, a colon and the
        // not-allowed text.
        return language::translateToString(area) + QStringLiteral(": ")
            + language::translateToString(STR_OPERATION_NOT_ALLOWED);
    }

    KeyTarget target;
};

// Trace events travel in queued signals under their registered name.
TEST_F(KeyFilter, TraceEventsAreAKnownMetaType)
{
    // The lookup goes by string, so it needs the namespace; an unregistered name gives
    // UnknownType.
    const int type = QMetaType::type("Kestrune::TraceEvent");
    ASSERT_NE(type, QMetaType::UnknownType);
    // With a null source, QVariant holds a default-constructed value of the type.
    const QVariant carried(type, nullptr);
    EXPECT_TRUE(carried.canConvert<TraceEvent>());
}

// Sends the keys in a fixed order and compares running signal totals after each one, so a signal
// raised by the wrong key shows up at the row that raised it.
TEST_F(KeyFilter, RequestKeysAreSignalledAndOtherCombinationsPass)
{
    QSignalSpy softkeys(filter(), &FrontPanelEvents::softkeyRequested);
    QSignalSpy selects(filter(), &FrontPanelEvents::selectRequested);
    QSignalSpy backs(filter(), &FrontPanelEvents::backRequested);
    QSignalSpy runStops(filter(), &FrontPanelEvents::runStopTriggerEvent);
    QSignalSpy triggers(filter(), &FrontPanelEvents::hardButtonTriggerEvent);
    // The order is soft key, Select, Back, Run/Stop, Trigger; the lists in the table follow it.
    auto counts = [&] {
        return QVector<int>{softkeys.size(), selects.size(), backs.size(), runStops.size(), triggers.size()};
    };

    struct KEY_CASE {
        char const* name;
        int key;
        Qt::KeyboardModifiers modifiers;
        QEvent::Type type;
        bool isConsumed;
        // Totals since the start of the test, not per key: F1 expects {1, 0, 1, 0, 0} because Back
        // has already been counted. Inserting a row that signals changes all rows after it.
        QVector<int> counts;
    };
    const QVector<KEY_CASE> cases = {
        {"Back", Qt::Key_Escape, Qt::NoModifier, QEvent::KeyPress, true, {0, 0, 1, 0, 0}},
        {"F1", Qt::Key_F1, Qt::NoModifier, QEvent::KeyPress, true, {1, 0, 1, 0, 0}},
        {"F5", Qt::Key_F5, Qt::NoModifier, QEvent::KeyPress, true, {2, 0, 1, 0, 0}},
        {"Select", Qt::Key_F20, Qt::ShiftModifier, QEvent::KeyPress, true, {2, 1, 1, 0, 0}},
        {"Run/Stop", Qt::Key_F22, Qt::ShiftModifier, QEvent::KeyPress, true, {2, 1, 1, 1, 0}},
        {"Trigger", Qt::Key_F23, Qt::ShiftModifier, QEvent::KeyPress, true, {2, 1, 1, 1, 1}},
        {"Shift F21", Qt::Key_F21, Qt::ShiftModifier, QEvent::KeyPress, false, {2, 1, 1, 1, 1}},
        {"release of F1", Qt::Key_F1, Qt::NoModifier, QEvent::KeyRelease, false, {2, 1, 1, 1, 1}},
        {"Alt F1", Qt::Key_F1, Qt::AltModifier, QEvent::KeyPress, false, {2, 1, 1, 1, 1}},
        {"Meta F13", Qt::Key_F13, Qt::MetaModifier, QEvent::KeyPress, false, {2, 1, 1, 1, 1}},
        {"Shift Control F25", Qt::Key_F25, Qt::ShiftModifier | Qt::ControlModifier, QEvent::KeyPress, false,
         {2, 1, 1, 1, 1}},
        {"Control F1", Qt::Key_F1, Qt::ControlModifier, QEvent::KeyPress, false, {2, 1, 1, 1, 1}},
        {"Up", Qt::Key_Up, Qt::NoModifier, QEvent::KeyPress, false, {2, 1, 1, 1, 1}},
    };
    for (KEY_CASE const& row : cases) {
        SCOPED_TRACE(row.name);
        // A consumed key must not reach the target, hence the negation.
        EXPECT_EQ(passes(row.key, row.modifiers, row.type), !row.isConsumed);
        EXPECT_EQ(counts(), row.counts);
    }
    // The signal carries a zero-based key index: F1 gives 0 and F5, the second soft key sent,
    // gives 4.
    EXPECT_EQ(softkeys.at(0).at(0).toInt(), 0);
    EXPECT_EQ(softkeys.at(1).at(0).toInt(), 4);
    EXPECT_EQ(functions()->activePrimaryFunction(), FunctionManager::FN_DCV);
}

// Shift with F13 to F18 selects a primary function, and Shift with F19 opens the function area.
TEST_F(KeyFilter, FunctionKeysChangeThePrimaryFunction)
{
    struct FUNCTION_CASE {
        int key;
        FunctionManager::FUNCTION fn;
    };
    // DC volts is active after power-on, so it comes last; this way each key has to cause a real
    // change.
    for (FUNCTION_CASE const& row : {FUNCTION_CASE{Qt::Key_F15, FunctionManager::FN_DCI},
                                     FUNCTION_CASE{Qt::Key_F14, FunctionManager::FN_ACV},
                                     FUNCTION_CASE{Qt::Key_F16, FunctionManager::FN_ACI},
                                     FUNCTION_CASE{Qt::Key_F17, FunctionManager::FN_OHMS},
                                     FUNCTION_CASE{Qt::Key_F18, FunctionManager::FN_DIGITIZE},
                                     FUNCTION_CASE{Qt::Key_F13, FunctionManager::FN_DCV}}) {
        SCOPED_TRACE(row.fn);
        EXPECT_FALSE(passes(row.key, Qt::ShiftModifier));
        // The change finishes later, and the next key is sent only once the lock is open again.
        EXPECT_TRUE(waitFor([&] {
            return functions()->activePrimaryFunction() == row.fn && !functions()->isFunctionInterfaceLocked();
        }));
    }
    EXPECT_FALSE(passes(Qt::Key_F19, Qt::ShiftModifier));
    EXPECT_EQ(functions()->activeSecondaryFunction(), FunctionManager::SUB_FN_FUNC);
}

// Control with F25 to F31 opens the seven areas from DC volts, one straight after another without
// going back in between.
TEST_F(KeyFilter, AreaKeysOpenTheirAreaWhereAllowed)
{
    struct AREA_CASE {
        int key;
        FunctionManager::SUB_FUNCTION area;
    };
    for (AREA_CASE const& row : {AREA_CASE{Qt::Key_F25, FunctionManager::SUB_FN_INPUTS},
                                 AREA_CASE{Qt::Key_F26, FunctionManager::SUB_FN_ZERO},
                                 AREA_CASE{Qt::Key_F27, FunctionManager::SUB_FN_MATH},
                                 AREA_CASE{Qt::Key_F28, FunctionManager::SUB_FN_ANALYZE},
                                 AREA_CASE{Qt::Key_F29, FunctionManager::SUB_FN_MEMORY_SETUP},
                                 AREA_CASE{Qt::Key_F30, FunctionManager::SUB_FN_SETUP},
                                 AREA_CASE{Qt::Key_F31, FunctionManager::SUB_FN_TRIGGER_SETUP}}) {
        SCOPED_TRACE(row.area);
        EXPECT_FALSE(passes(row.key, Qt::ControlModifier));
        // Read without waiting: the area is already active when the key event returns.
        EXPECT_EQ(functions()->activeSecondaryFunction(), row.area);
    }
    // A refused area would have left a not-allowed message here.
    EXPECT_TRUE(prompt().isEmpty());
}

// Asks the rules directly with each function as an argument, so no function has to be activated.
// For FN_ADJUST only inputs are allowed; for FN_DIGITIZE only math is refused.
TEST_F(KeyFilter, AvailabilityRulesFollowTheActiveFunction)
{
    using F = FunctionManager;
    FrontPanelEvents const* keys = filter();
    // Counts through the enumerators, so a function placed between FN_DCV and FN_SELF_TEST is
    // tested too and must fit the expectations below.
    for (int value = F::FN_DCV; value <= F::FN_SELF_TEST; ++value) {
        const auto fn = F::FUNCTION(value);
        SCOPED_TRACE(fn);
        // Adjustment and self test are the two functions without the setup areas; inputs have a
        // rule of their own, as adjustment still allows them.
        const bool isSetup = fn != F::FN_ADJUST && fn != F::FN_SELF_TEST;
        EXPECT_EQ(keys->isInputsAllowed(fn), fn != F::FN_SELF_TEST);
        EXPECT_EQ(keys->isMathAllowed(fn), isSetup && fn != F::FN_DIGITIZE && fn != F::FN_RF_POWER);
        EXPECT_EQ(keys->isAnalyzeAllowed(fn), isSetup);
        EXPECT_EQ(keys->isMemorySetupAllowed(fn), isSetup);
        EXPECT_EQ(keys->isInstrumentSetupAllowed(fn), isSetup);
        EXPECT_EQ(keys->isTriggerSetupAllowed(fn), isSetup);
    }
}

// Shows two different refusals: before an acquisition the math key is swallowed and answered with
// a prompt, during one the area keys go through the filter untouched.
TEST_F(KeyFilter, DigitizeRefusesMathAndLetsAreaKeysPassDuringAnAcquisition)
{
    activate(&FunctionManager::setDigitize, FunctionManager::FN_DIGITIZE);
    // Swallowed although refused; the prompt is the only effect.
    EXPECT_FALSE(passes(Qt::Key_F27, Qt::ControlModifier));
    ASSERT_TRUE(waitFor([this] { return prompt() == notAllowed(STR_MATH); }));
    EXPECT_EQ(promptTimeout(), 2000);
    EXPECT_EQ(functions()->activeSecondaryFunction(), FunctionManager::SUB_FN_NONE);

    // Starts the acquisition directly, without a trigger key, and the check after it makes sure it
    // is really running.
    DigitizeOperation::instance()->onDigitizeStartAcquisition();
    ASSERT_TRUE(DigitizeOperation::instance()->dataAcquisitionInProgress());
    const QString during = language::translateToString(STR_DIGITIZE_ACQUISITION_IN_PROGRESS);
    ASSERT_TRUE(waitFor([&] { return prompt() == during; }));
    for (int key = Qt::Key_F25; key <= Qt::Key_F31; ++key)
        EXPECT_TRUE(passes(key, Qt::ControlModifier)) << key;
    // Lets queued work run first, so that a not-allowed prompt still on its way would replace the
    // acquisition text and be noticed.
    QCoreApplication::processEvents();
    EXPECT_EQ(prompt(), during) << "no not-allowed prompt either";
    EXPECT_EQ(functions()->activeSecondaryFunction(), FunctionManager::SUB_FN_NONE);
}

TEST_F(KeyFilter, SelfTestRefusesTheSetupAreasWithAPrompt)
{
    activate(&FunctionManager::setSelfTest, FunctionManager::FN_SELF_TEST);
    // Each pair joins a key to the area text its prompt must begin with; three keys stand for the
    // refused areas.
    for (auto const& [key, area] : {std::pair{Qt::Key_F28, STR_ANALYZE}, std::pair{Qt::Key_F25, STR_INPUTS},
                                    std::pair{Qt::Key_F31, STR_TRIGGER_MODE}}) {
        EXPECT_FALSE(passes(key, Qt::ControlModifier));
        // The init capture copies the structured binding, which a C++17 lambda cannot capture by
        // reference.
        EXPECT_TRUE(waitFor([&, area = area] { return prompt() == notAllowed(area); })) << key;
        // Longer than the 2000 ms that the refusal in digitize gets.
        EXPECT_EQ(promptTimeout(), 3000);
    }
    EXPECT_EQ(functions()->activeSecondaryFunction(), FunctionManager::SUB_FN_NONE);
}

TEST_F(KeyFilter, FunctionKeysAreSwallowedDuringAdjustment)
{
    // Adjustment needs a passcode, so the password file is written and read in before setAdjust is
    // called with the user's code.
    root.write(AccessControl::PASSWORD_FILE, passwordFile());
    AccessControl::instance()->readPasswords(root.file(AccessControl::PASSWORD_FILE));
    functions()->setAdjust(USER_PASSCODE);
    ASSERT_TRUE(waitFor([this] {
        return functions()->activePrimaryFunction() == FunctionManager::FN_ADJUST
            && !functions()->isFunctionInterfaceLocked();
    }));
    // F19 is in the range as well: neither a primary function nor the function area may open
    // during adjustment.
    for (int key = Qt::Key_F13; key <= Qt::Key_F19; ++key)
        EXPECT_FALSE(passes(key, Qt::ShiftModifier)) << key;
    // A change of function that was merely queued would take effect here, before the checks.
    QCoreApplication::processEvents();
    EXPECT_EQ(functions()->activePrimaryFunction(), FunctionManager::FN_ADJUST);
    EXPECT_EQ(functions()->activeSecondaryFunction(), FunctionManager::SUB_FN_NONE);
}

// Back and the soft keys pass the edit manager before navigation.
QSharedPointer<SoftkeyManager::SOFTKEY_MENU> s_pLevelMenu;

// A plain function that cannot capture the fixture, hence the file-level pointer. It returns the
// same menu whatever its argument.
QSharedPointer<SoftkeyManager::SOFTKEY_MENU> levelRows(int)
{
    return s_pLevelMenu;
}

// Puts a one-key menu on the screen with three levels of history, and counts the edits that end.
class EditKeys : public KeyFilter
{
protected:
    void SetUp() override
    {
        KeyFilter::SetUp();
        MenuBuilder builder;
        // The leading 1 is what Qt's SLOT macro puts before a slot's signature. The item points at
        // the fixture's receiver.
        builder.addMenu(QSharedPointer<SoftkeySelectItem>::create(STR_ZERO, &receiver, "1onPressed()"));
        s_pLevelMenu = builder.menu();
        // Four levels deep: three history entries.
        manager()->newMenu(s_pLevelMenu);
        // The first menu adds no history and each opened level adds one entry, so the size is 3
        // when a test begins.
        for (int level = 0; level < 3; ++level)
            manager()->addFocusableMenuForOpenItem(&levelRows, 0, -1);
        // Counts only ends that come without an event. The manager outlives the test; with the
        // receiver as context, the connection goes when the receiver does.
        QObject::connect(UiEditManager::instance(), QOverload<bool, QEvent*>::of(&UiEditManager::editModeChanged), &receiver,
                [this](bool isBeginEdit, QEvent* pEvent) { editEnds += !isBeginEdit && pEvent == nullptr; });
    }
    void TearDown() override
    {
        // Drops the file-level reference to the menu, whose item points at the receiver, before
        // the instrument is taken down.
        s_pLevelMenu.reset();
        KeyFilter::TearDown();
    }

    SoftkeyManager* manager() const { return screen()->softkeyManager(); }

    RecordingReceiver receiver;
    int editEnds = 0;
};

// The first Back is used up by the edit: history stays at 3. The second finds no edit and takes it
// to 2.
TEST_F(EditKeys, BackEndsAnEditBeforeItNavigates)
{
    UiEditManager::instance()->onEditModeChanged(true);
    EXPECT_FALSE(passes(Qt::Key_Escape, Qt::NoModifier));
    EXPECT_EQ(editEnds, 1);
    EXPECT_FALSE(UiEditManager::instance()->isEditEnabled());
    EXPECT_EQ(manager()->historySize(), 3) << "the menu stays";

    EXPECT_FALSE(passes(Qt::Key_Escape, Qt::NoModifier));
    EXPECT_EQ(manager()->historySize(), 2) << "the next Back goes back exactly once";
    // Still one: a Back that navigates must not report another end of an edit.
    EXPECT_EQ(editEnds, 1);
}

// Unlike Back, a soft key does both jobs in one press: the edit ends and the item's slot is
// called.
TEST_F(EditKeys, ASoftKeyEndsAnEditAndStillActs)
{
    UiEditManager::instance()->onEditModeChanged(true);
    EXPECT_FALSE(passes(Qt::Key_F1, Qt::NoModifier));
    EXPECT_EQ(editEnds, 1);
    EXPECT_FALSE(UiEditManager::instance()->isEditEnabled());
    // The press reaches the receiver later than the end of the edit, which is already visible
    // above, so this one is waited for.
    EXPECT_TRUE(waitFor([this] { return receiver.presses == 1; }));

    // Without an edit the key only acts; the click of the first is over.
    EXPECT_FALSE(passes(Qt::Key_F1, Qt::NoModifier));
    EXPECT_TRUE(waitFor([this] { return receiver.presses == 2; }));
    EXPECT_EQ(editEnds, 1);
}

} // namespace
