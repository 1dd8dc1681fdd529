/*
 * Drives the trigger screens' list adapters the way a view would and checks the trigger settings
 * behind them. An edit enters through setData, through onSelectMenu followed by onSelect, or
 * through a slot that takes a key; it ends in the shared TriggerSetupOperation or one of its
 * layers, and is read back through data and the change signals. Much of the checking is about
 * isolation and refusal: an edit belongs to one layer, and a refused value leaves the stored one
 * in place. The last test also attaches a prompt screen and a fake clock, which it has to detach
 * again.
 */
#include "AdapterFixture.h"

#include "PromptEvent.h"
#include "UiEditManager.h"
#include "adapters/DisplaySettingsAdapter.h"
#include "setup/DateAndTime.h"
#include "support/FakeClocks.h"
#include "support/RecordingScreen.h"

#include "adapters/TriggerDelayAdapters.h"
#include "adapters/TriggerInitiateModeAdapter.h"
#include "adapters/TriggerLayerAdapters.h"
#include "adapters/TriggerSignalLevelAdapter.h"
#include "adapters/TriggerSummaryPopupAdapters.h"
#include "setup/TriggerSetupOperation.h"
#include "support/RegisterFiles.h"

#include <QCoreApplication>
#include <QSignalSpy>

#include <functional>

using namespace Kestrune;

namespace Testing {

// Fixture with shortcuts to the trigger operation and its layers. Both ask the singleton at each
// call, so they hold no pointer from one test to the next.
class TriggerListsTest : public AdapterTest
{
protected:
    static TriggerSetupOperation* trigger() { return TriggerSetupOperation::instance(); }
    static TriggerSettings* layer(TriggerSettings::TRIGGER_LAYER layer) { return trigger()->layerSettings(layer); }
};

TEST_F(TriggerListsTest, CountsListsEditTheLayerOfTheirScreen)
{
    // The table below dereferences the operation while it is being built, so a null pointer has to
    // stop the test here.
    ASSERT_NE(trigger(), nullptr);
    const struct
    {
        const char* screen;
        // The cast gives null when a model is not a SettingTableAdapter, which the loop checks
        // before using it.
        SettingTableAdapter* pAdapter;
        TriggerSettings::TRIGGER_LAYER layer;
    } screens[] = {
        {"arm 2", qobject_cast<SettingTableAdapter*>(trigger()->arm2AdvancedDelaysCountsModel()), TriggerSettings::ARM_2_LAYER},
        {"arm 1", qobject_cast<SettingTableAdapter*>(trigger()->arm1AdvancedDelaysCountsModel()), TriggerSettings::ARM_1_LAYER},
        {"trigger", qobject_cast<SettingTableAdapter*>(trigger()->triggerEventAdvancedDelaysCountsModel()),
            TriggerSettings::TRIGGER_EVENT_LAYER},
    };
    // Typed into the count and event count rows: the count the layer holds afterwards (0: refused, unchanged).
    const struct
    {
        const char* typed;
        // Zero can stand for a refusal because a typed 0 is itself refused. Fractions lose their
        // decimals, so 12.7 is stored as 12, while 0.9 has no whole part left and is refused.
        // 10000000 is the largest count taken; 10000001 is refused.
        unsigned stored;
    } edits[] = {
        {"12.7", 12}, {"7", 7}, {"-3", 0}, {"0", 0}, {"0.9", 0}, {"10000001", 0}, {"10000000", 10000000},
        {"nan", 0}, {"inf", 0}, {"-inf", 0}, {"abc", 0}, {"", 0},
    };
    for (auto const& s : screens) {
        SCOPED_TRACE(s.screen);
        SettingTableAdapter* pAdapter = s.pAdapter;
        ASSERT_NE(pAdapter, nullptr);
        TriggerSettings* pLayer = layer(s.layer);
        EXPECT_EQ(describe(*pAdapter, 0, 0), QStringLiteral("Count: | 160 | black | -"));
        EXPECT_EQ(describe(*pAdapter, 1, 0), QStringLiteral("Event Count: | 160 | black | -"));
        EXPECT_EQ(describe(*pAdapter, 2, 0), QStringLiteral("Timer: | 160 | black | -"));
        EXPECT_EQ(int(pAdapter->flags(pAdapter->index(2, 1))), 163);
        // An invalid index has no flags at all, not even the never-has-children flag that the real
        // cells carry.
        EXPECT_EQ(int(pAdapter->flags(QModelIndex())), 0);

        for (int row = 0; row < 2; ++row) {
            // Reads the layer anew at each call, so one set of checks serves the count in row 0
            // and the event count in row 1.
            auto count = [pLayer, row] { return row == 0 ? pLayer->measurementCount() : pLayer->eventCount(); };
            for (auto const& e : edits) {
                SCOPED_TRACE(e.typed);
                // Puts the count back to 5 before each entry, as a number rather than text. No
                // entry in the table stores 5, so a count still at 5 means a refusal and any other
                // value an accepted edit.
                pAdapter->setData(pAdapter->index(row, 1), 5.0);
                ASSERT_EQ(count(), 5u);
                // Created after the reset to 5, so it counts the change signal of the typed edit
                // alone.
                QSignalSpy changed(pAdapter, &QAbstractItemModel::dataChanged);
                bool accepted = pAdapter->setData(pAdapter->index(row, 1), QString::fromUtf8(e.typed));
                EXPECT_EQ(accepted, e.stored != 0) << "row " << row;
                EXPECT_EQ(count(), e.stored != 0 ? e.stored : 5u) << "row " << row;
                EXPECT_EQ(changed.count(), accepted ? 1 : 0) << "row " << row;
                // Holds after a refusal as well: the cell goes back to showing the stored count,
                // not the rejected text.
                EXPECT_EQ(pAdapter->data(pAdapter->index(row, 1)).toString(), QString::number(count()));
            }
        }
        // The timer: the layer's own limits and formatting.
        EXPECT_TRUE(pAdapter->setData(pAdapter->index(2, 1), QStringLiteral("0.5")));
        EXPECT_DOUBLE_EQ(pLayer->timer(), 0.5);
        EXPECT_EQ(pAdapter->data(pAdapter->index(2, 1)).toString(), TriggerSettings::triggerDelayAsformattedString(0.5));
        // The timer is refused on the same terms: "nan" leaves 0.5 in the layer.
        EXPECT_FALSE(pAdapter->setData(pAdapter->index(2, 1), QStringLiteral("nan")));
        EXPECT_DOUBLE_EQ(pLayer->timer(), 0.5);
    }
    // Every screen edited only its own layer.
    EXPECT_EQ(layer(TriggerSettings::ARM_2_LAYER)->measurementCount(), 5u);
    EXPECT_EQ(layer(TriggerSettings::TRIGGER_EVENT_LAYER)->eventCount(), 5u);
}

// Covers a counts list built with a screen number that belongs to none of the three layers: it
// must not fall back to a layer and edit that one by accident.
TEST_F(TriggerListsTest, CountsListOfAnotherScreenAnswersNothingAndRefusesEveryEdit)
{
    unsigned before = layer(TriggerSettings::TRIGGER_EVENT_LAYER)->measurementCount();
    for (int screen : {5, 7, -1}) {
        // Built directly, because the trigger operation's own models were made for known screens.
        TriggerCountsAndTimerAdapter adapter(screen, nullptr);
        for (int row = 0; row < 3; ++row) {
            EXPECT_FALSE(adapter.setData(adapter.index(row, 1), QStringLiteral("3"))) << screen << " row " << row;
            EXPECT_TRUE(adapter.data(adapter.index(row, 1)).toString().isEmpty()) << screen << " row " << row;
        }
        // Called without going through setData and an index, so the refusal has to come from this
        // method itself.
        EXPECT_FALSE(adapter.setCountsAndTimerData(3, 1.0));
    }
    // The trigger layer is the one compared, with its count taken before the first attempt.
    EXPECT_EQ(layer(TriggerSettings::TRIGGER_EVENT_LAYER)->measurementCount(), before);
}

// A row number in this list is also the value of the event source it stands for, which is why the
// enum values serve as row indexes below.
TEST_F(TriggerListsTest, EventListsChooseTheSourceOfTheirLayerButNeverSynchronous)
{
    auto* pAdapter = qobject_cast<TriggerEventAdapter*>(trigger()->advancedArm1EventModel());
    ASSERT_NE(pAdapter, nullptr);
    const char* texts[] = {"Bus", "External", "Hold", "Immediate", "Internal", "Line", "Manual", "Synchronous", "Timer"};
    ASSERT_EQ(pAdapter->rowCount(), 9);
    for (int row = 0; row < 9; ++row) {
        SCOPED_TRACE(row);
        // Synchronous is shown but switched off: its flags are 0 and its text is grey, while the
        // other eight rows are enabled and selectable (161).
        bool synchronous = row == TriggerSettings::EVENT_SYNCHRONOUS;
        EXPECT_EQ(describe(*pAdapter, row, 0), QString::fromUtf8(texts[row]) +
            (synchronous ? QStringLiteral(" | 0 | grey | -") : QStringLiteral(" | 161 | black | -")));
        EXPECT_EQ(int(pAdapter->flags(pAdapter->index(row, 1))), 0);
        // The layer already has a source, yet no row is marked until one has been highlighted
        // through onSelectMenu.
        EXPECT_FALSE(pAdapter->data(pAdapter->index(row, 0), ItemSelectableRole).toBool()) << "nothing highlighted yet";
        EXPECT_FALSE(pAdapter->data(pAdapter->index(row, 0), Qt::BackgroundRole).isValid());
    }

    QSignalSpy changed(pAdapter, &QAbstractItemModel::dataChanged);
    // onSelect acts on the row remembered by onSelectMenu. With none remembered it changes nothing
    // and sends no signal.
    pAdapter->onSelect();
    EXPECT_EQ(changed.count(), 0) << "no row remembered yet";

    TriggerSettings* pArm1 = layer(TriggerSettings::ARM_1_LAYER);
    // Kept to show that a choice made in arm 1's list does not reach the trigger layer.
    TriggerSettings::EVENT_SOURCE triggerSource = layer(TriggerSettings::TRIGGER_EVENT_LAYER)->eventSource();
    pAdapter->onSelectMenu(pAdapter->index(TriggerSettings::EVENT_TIMER, 0));
    pAdapter->onSelect();
    EXPECT_EQ(pArm1->eventSource(), TriggerSettings::EVENT_TIMER);
    EXPECT_EQ(layer(TriggerSettings::TRIGGER_EVENT_LAYER)->eventSource(), triggerSource) << "only arm 1 changes";
    ASSERT_GE(changed.count(), 2);
    // Argument 1 of dataChanged is the bottom right index. Row 8 is the last of the nine, so the
    // old mark and the new one are both repainted.
    EXPECT_EQ(changed.last().at(1).value<QModelIndex>().row(), 8) << "the whole list repaints";
    EXPECT_TRUE(pAdapter->data(pAdapter->index(TriggerSettings::EVENT_TIMER, 0), ItemSelectableRole).toBool());
    EXPECT_FALSE(pAdapter->data(pAdapter->index(TriggerSettings::EVENT_BUS, 0), ItemSelectableRole).toBool());

    // Flags of 0 stop a view from choosing this row, but the slots can still be called. The
    // adapter therefore has to refuse the choice itself, and Timer stays.
    pAdapter->onSelectMenu(pAdapter->index(TriggerSettings::EVENT_SYNCHRONOUS, 0));
    pAdapter->onSelect();
    EXPECT_EQ(pArm1->eventSource(), TriggerSettings::EVENT_TIMER) << "synchronous cannot be chosen here";
}

TEST_F(TriggerListsTest, EventListOfAnotherScreenSetsTheTriggerLayerAndMarksNothing)
{
    // An event list with an unknown screen number differs from the counts list: it does not
    // refuse, but applies the choice to the trigger layer. The marks are checked after
    // highlighting and before selecting.
    TriggerEventAdapter adapter(9, nullptr);
    adapter.onSelectMenu(adapter.index(TriggerSettings::EVENT_BUS, 0));
    for (int row = 0; row < 9; ++row)
        EXPECT_FALSE(adapter.data(adapter.index(row, 0), ItemSelectableRole).toBool()) << row;
    adapter.onSelect();
    EXPECT_EQ(layer(TriggerSettings::TRIGGER_EVENT_LAYER)->eventSource(), TriggerSettings::EVENT_BUS);
}

// Runs one sequence over four lists that behave alike: type a manual value, try bad ones, go back
// to automatic. The table's last columns record where the lists differ.
TEST_F(TriggerListsTest, DelayAndHoldoffListsTakeATypedManualValue)
{
    using L = TriggerSettings;
    const struct
    {
        const char* list;
        ModelAdapterBase* pModel;
        L::TRIGGER_LAYER layer;
        // Pointers to the layer's getters, so the same loop can read a delay or a holdoff. The
        // type getter gives 0 for automatic and 1 for manual.
        double (L::*value)() const;
        int (L::*type)() const;
        const char* name;
        QColor background;
        const char* outOfRange;
        // The three delay lists send dataChanged after a refused value too, which makes the view
        // draw the kept value again; the holdoff list stays silent.
        bool repaintsRefused;
        // Among these lists the event delay alone hands a validator to the editor.
        bool hasValidator;
    } lists[] = {
        {"arm 1 delay", trigger()->advancedTriggerArm1DelayModel(), L::ARM_1_LAYER, &L::delay, &L::delayTypeAsIndex,
            "Delay", Qt::black, "4000001", true, false},
        {"arm 2 delay", trigger()->advancedTriggerArm2DelayModel(), L::ARM_2_LAYER, &L::delay, &L::delayTypeAsIndex,
            "Delay", Qt::black, "4000001", true, false},
        {"event delay", trigger()->advancedTriggerEventDelayModel(), L::TRIGGER_EVENT_LAYER, &L::delay,
            &L::delayTypeAsIndex, "Delay", Qt::black, "4000001", true, true},
        {"holdoff", trigger()->advancedTriggerEventHoldoffModel(), L::TRIGGER_EVENT_LAYER, &L::triggerEventHoldoff,
            &L::triggerAutoHoldoffAsIndex, "Holdoff", Qt::white, "101", false, false},
    };
    for (auto const& l : lists) {
        SCOPED_TRACE(l.list);
        auto* pAdapter = qobject_cast<SettingTableAdapter*>(l.pModel);
        ASSERT_NE(pAdapter, nullptr);
        TriggerSettings* pLayer = layer(l.layer);
        QModelIndex manual = pAdapter->index(1, 0);
        QString name = QString::fromUtf8(l.name);
        EXPECT_EQ(describe(*pAdapter, 0, 0), name + QStringLiteral(": Auto | 161 | black | -"));
        // The manual row is the editable one (163); the automatic row can be selected but not
        // typed into (161).
        EXPECT_EQ(int(pAdapter->flags(manual)), 163);
        EXPECT_TRUE(pAdapter->data(manual, UserEditableRole).toBool());
        EXPECT_EQ(pAdapter->data(manual, Qt::BackgroundRole).value<QColor>(), l.background);
        EXPECT_TRUE(pAdapter->data(pAdapter->index(0, 0), ItemSelectableRole).toBool()) << "automatic at start";

        QSignalSpy changed(pAdapter, &QAbstractItemModel::dataChanged);
        // One edit does two things: it stores 2.5 and switches the type from automatic to manual,
        // with a single change signal for both.
        EXPECT_TRUE(pAdapter->setData(manual, QStringLiteral("2.5")));
        EXPECT_DOUBLE_EQ((pLayer->*l.value)(), 2.5);
        EXPECT_EQ((pLayer->*l.type)(), 1) << "a typed value selects manual";
        EXPECT_EQ(pAdapter->data(manual).toString(),
            name + QStringLiteral(": ") + TriggerSettings::triggerDelayAsformattedString(2.5));
        EXPECT_EQ(changed.count(), 1);

        for (const char* refused : {l.outOfRange, "abc", "nan", "-1"}) {
            // Cleared on every pass, so the count below belongs to one refused value.
            changed.clear();
            EXPECT_FALSE(pAdapter->setData(manual, QString::fromUtf8(refused))) << refused;
            EXPECT_DOUBLE_EQ((pLayer->*l.value)(), 2.5) << refused;
            EXPECT_EQ(changed.count(), l.repaintsRefused ? 1 : 0) << refused;
        }

        // Going back to automatic changes the type alone. The 2.5 stays stored, so the manual row
        // can still offer it.
        pAdapter->onSelectMenu(pAdapter->index(0, 0));
        pAdapter->onSelect();
        EXPECT_EQ((pLayer->*l.type)(), 0);
        EXPECT_EQ(describe(*pAdapter, 0, 0), name + QStringLiteral(": Auto | 161 | black | -"));
        EXPECT_DOUBLE_EQ((pLayer->*l.value)(), 2.5) << "the manual value is kept";

        QVariant validator = pAdapter->data(manual, UserValidationRole);
        EXPECT_EQ(validator.isValid(), l.hasValidator);
        if (l.hasValidator) {
            auto* pValidator = validator.value<QValidator*>();
            ASSERT_NE(pValidator, nullptr);
            QString typed = QString::fromUtf8(l.outOfRange);
            int position = typed.size();
            EXPECT_NE(pValidator->validate(typed, position), QValidator::Acceptable);
            // The cursor position is reused: both texts are seven characters long, so it still
            // points at the end.
            typed = QStringLiteral("4000000");
            EXPECT_EQ(pValidator->validate(typed, position), QValidator::Acceptable);
        }
    }
}

TEST_F(TriggerListsTest, SummaryEdgePopupTakesOnlyTheFourEdgeKeys)
{
    // The rear trigger input's threshold register, written by an edge change.
    RegisterFiles registers{m_root};
    registers.record(7);
    auto* pAdapter = qobject_cast<TriggerSummaryExternalEdgeAdapter*>(trigger()->externalEdgeSettingsModel());
    ASSERT_NE(pAdapter, nullptr);
    // Sets a known starting edge, so the key press below is a real change from TTL Negative to
    // Bipolar Positive.
    ASSERT_TRUE(isSuccess(trigger()->setTriggerExternalEdge(TriggerSetupOperation::TTL_NEGATIVE)));
    // Remembered because choosing an edge must not switch the trigger over to the external source.
    TriggerSettings::EVENT_SOURCE source = layer(TriggerSettings::TRIGGER_EVENT_LAYER)->eventSource();
    EXPECT_EQ(describe(*pAdapter, 0, 0), QStringLiteral("External Trigger Edge: | 161 | black | 0/0=0"));
    EXPECT_EQ(describe(*pAdapter, 0, 1), QStringLiteral("TTL Negative | 161 | black | 0/0=0"));

    QSignalSpy changed(pAdapter, &QAbstractItemModel::dataChanged);
    QSignalSpy chosen(pAdapter, &ModelAdapterBase::selectionChanged);
    // The edge keys count from 0, so key 3 is the fourth and last. The cell's key position moves
    // from 0/0=0 to 0/3=3 with it.
    pAdapter->onExtTrigBncSettingItem(key(3));
    EXPECT_EQ(trigger()->triggerExternalEdge(), TriggerSetupOperation::BIPOLAR_POSITIVE);
    EXPECT_EQ(describe(*pAdapter, 0, 1), QStringLiteral("Bipolar Positive | 161 | black | 0/3=3"));
    ASSERT_EQ(changed.count(), 1);
    // The changed range ends at column 1, the cell that shows the edge.
    EXPECT_EQ(changed.at(0).at(1).value<QModelIndex>().column(), 1);
    EXPECT_EQ(chosen.count(), 1);
    EXPECT_EQ(layer(TriggerSettings::TRIGGER_EVENT_LAYER)->eventSource(), source) << "the source is not changed";

    // One past the last key and one before the first. Neither may alter the edge, and the
    // unchanged signal counts below show that both are dropped silently.
    for (int value : {4, -1}) {
        pAdapter->onExtTrigBncSettingItem(key(value));
        EXPECT_EQ(trigger()->triggerExternalEdge(), TriggerSetupOperation::BIPOLAR_POSITIVE) << value;
    }
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(chosen.count(), 1);
}

TEST_F(TriggerListsTest, SummaryTimerPopupEditsTheTriggerLayersTimer)
{
    auto* pAdapter = qobject_cast<TriggerSummaryTimerAdapter*>(trigger()->triggerTimerSettingsModel());
    ASSERT_NE(pAdapter, nullptr);
    TriggerSettings* pLayer = layer(TriggerSettings::TRIGGER_EVENT_LAYER);
    // The label is enabled but neither selectable nor editable (160); the value beside it can be
    // typed into (163).
    EXPECT_EQ(int(pAdapter->flags(pAdapter->index(0, 0))), 160);
    EXPECT_EQ(int(pAdapter->flags(pAdapter->index(0, 1))), 163);
    EXPECT_EQ(pAdapter->data(pAdapter->index(0, 0)).toString(), QStringLiteral("Timer:"));

    QModelIndex value = pAdapter->index(0, 1);
    // A comma is taken as the decimal separator, so "1,5" is stored as 1.5.
    EXPECT_TRUE(pAdapter->setData(value, QStringLiteral("1,5")));
    EXPECT_DOUBLE_EQ(pLayer->timer(), 1.5);
    EXPECT_EQ(pAdapter->data(value).toString(), TriggerSettings::triggerDelayAsformattedString(1.5));
    for (const char* refused : {"inf", "abc", "-1"}) {
        EXPECT_FALSE(pAdapter->setData(value, QString::fromUtf8(refused))) << refused;
        EXPECT_DOUBLE_EQ(pLayer->timer(), 1.5) << refused;
    }
    // Neither arm layer was edited here, so their timers must still agree; an edit that strayed
    // into one of them would set the two apart.
    EXPECT_DOUBLE_EQ(layer(TriggerSettings::ARM_1_LAYER)->timer(), layer(TriggerSettings::ARM_2_LAYER)->timer());
}

TEST_F(TriggerListsTest, LevelListShowsTheLevelTriggerAndTakesItsKeys)
{
    auto* pAdapter = qobject_cast<TriggerSignalLevelAdapter*>(trigger()->signalLevelModel());
    ASSERT_NE(pAdapter, nullptr);
    QSignalSpy chosen(pAdapter, &ModelAdapterBase::selectionChanged);
    // Coupling, slope and filter are set by keys, the level by typing. The three key slots send
    // selectionChanged once apiece and setData adds none, hence the count of 3.
    pAdapter->onAdvancedSignalCouplingItem(key(1));
    pAdapter->onAdvancedSignalSlopeItem(key(0));
    pAdapter->onAdvancedSignalFilterItem(key(1));
    ASSERT_TRUE(pAdapter->setData(pAdapter->index(2, 1), QStringLiteral("25")));
    EXPECT_EQ(chosen.count(), 3);

    // Each key's position: coupling DC 1, slope + at 0, filter OFF 1.
    const char* rows[] = {"DC | 161 | black | 0/1=1", "+ | 161 | black | 0/0=0", "25% | 163 | black | -",
                          "OFF | 161 | black | 0/1=1"};
    const char* names[] = {"Coupling:", "Slope:", "Level:", "Filter:"};
    // The level in row 2 is the one editable value (163) and has no key position, since it is
    // typed; the other three show the position of their key.
    for (int row = 0; row < 4; ++row) {
        EXPECT_EQ(describe(*pAdapter, row, 1), QString::fromUtf8(rows[row])) << row;
        EXPECT_EQ(pAdapter->data(pAdapter->index(row, 0)).toString(), QString::fromUtf8(names[row])) << row;
        EXPECT_EQ(int(pAdapter->flags(pAdapter->index(row, 0))), 160) << row;
    }

    // Any key other than the first is the second choice; slope's first key is +.
    pAdapter->onAdvancedSignalCouplingItem(key(0));
    // Key 5 does not exist for slope but still counts as the second choice. The position shown
    // afterwards is 0/1=1, taken from the stored slope and not from the key number.
    pAdapter->onAdvancedSignalSlopeItem(key(5));
    pAdapter->onAdvancedSignalFilterItem(key(0));
    EXPECT_EQ(trigger()->couplingMode(), OperationBase::AC_COUPLING);
    EXPECT_EQ(trigger()->slopeSetting(), TriggerSetupOperation::SLOPE_NEGATIVE);
    EXPECT_EQ(trigger()->filterSetting(), TriggerSetupOperation::FILTER_ON);
    EXPECT_EQ(describe(*pAdapter, 1, 1), QStringLiteral("- | 161 | black | 0/1=1"));

    // 201 and -201 lie outside the level's range on either side. Each refusal has to leave the 25
    // set at the start.
    for (const char* refused : {"201", "-201", "nan", "abc"}) {
        EXPECT_FALSE(pAdapter->setData(pAdapter->index(2, 1), QString::fromUtf8(refused))) << refused;
        EXPECT_EQ(trigger()->signalLevel(), 25) << refused;
    }
}

TEST_F(TriggerListsTest, InitiateModeListFollowsContinuousInitiation)
{
    auto* pAdapter = qobject_cast<TriggerInitiateModeAdapter*>(trigger()->advancedTriggerInitiateModeModel());
    ASSERT_NE(pAdapter, nullptr);
    // Starts from a known state, so that pressing key 1 below is a change from ON to OFF.
    ASSERT_TRUE(isSuccess(trigger()->setInitiateContinuousMode(TriggerSetupOperation::CONTINUOUS_ON)));
    EXPECT_EQ(describe(*pAdapter, 0, 0), QStringLiteral("Continuous: ON | 161 | black | 0/0=0"));
    EXPECT_EQ(describe(*pAdapter, 1, 0), QStringLiteral("Epoch | 161 | black | -"));
    EXPECT_EQ(pAdapter->data(pAdapter->index(0, 0), Qt::BackgroundRole).value<QColor>(), QColor(Qt::black));
    EXPECT_TRUE(pAdapter->data(pAdapter->index(0, 0), ItemSelectableRole).toBool());

    QSignalSpy changed(pAdapter, &QAbstractItemModel::dataChanged);
    QSignalSpy keys(pAdapter, &ModelAdapterBase::selectionChanged);
    pAdapter->onInitiateModeItem(key(1));
    EXPECT_EQ(trigger()->initiateContinuousMode(), TriggerSetupOperation::CONTINUOUS_OFF);
    EXPECT_EQ(describe(*pAdapter, 0, 0), QStringLiteral("Continuous: OFF | 161 | black | 0/1=1"));
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(keys.count(), 1);

    // A change made elsewhere moves the key highlight to item and value 0.
    ASSERT_TRUE(isSuccess(trigger()->setInitiateContinuousMode(TriggerSetupOperation::CONTINUOUS_ON)));
    // Drops the signal of the key press above, so that the indexes below count refreshes.
    keys.clear();
    pAdapter->onInitiateModeRefresh();
    ASSERT_EQ(keys.count(), 1);
    auto highlighted = keys.at(0).at(0).value<KeyIndexes>();
    EXPECT_EQ(highlighted.item(), 0);
    EXPECT_EQ(highlighted.value(), 0);
    ASSERT_TRUE(isSuccess(trigger()->setInitiateContinuousMode(TriggerSetupOperation::CONTINUOUS_OFF)));
    // The refresh reads the current mode and reports it as a key: ON gives item and value 0, OFF
    // gives item and value 1. It sends one signal, which keeps the key bar right when the mode was
    // changed without a key.
    pAdapter->onInitiateModeRefresh();
    ASSERT_EQ(keys.count(), 2);
    highlighted = keys.at(1).at(0).value<KeyIndexes>();
    EXPECT_EQ(highlighted.item(), 1);
    EXPECT_EQ(highlighted.value(), 1);

    // Row 1 works as an ordinary list entry: it is highlighted, then selected, and that sets the
    // initiate mode to Epoch.
    pAdapter->onSelectMenu(pAdapter->index(1, 0));
    pAdapter->onSelect();
    EXPECT_EQ(trigger()->initiateMode(), TriggerSetupOperation::INITIATE_EPOCH);
    EXPECT_TRUE(pAdapter->data(pAdapter->index(1, 0), ItemSelectableRole).toBool());

    // Switching the measuring function to digitize turns the Continuous row grey. Section 2 of the
    // description is its colour; the rest is not compared.
    changeAndConfirm([this] { return m_pManager->setDigitize(); }, FunctionManager::FN_DIGITIZE);
    EXPECT_EQ(describe(*pAdapter, 0, 0).section(QStringLiteral(" | "), 2, 2), QStringLiteral("grey"));
}

} // namespace Testing

namespace Testing {

// An out-of-range value typed into the event delay or the brightness: the
// line editor's validator flags it and puts up its prompt, and the list
// refuses it.
TEST_F(TriggerListsTest, OutOfRangeEntriesArePromptedAndRefused)
{
    RecordingScreen screen;
    PromptEvent::attach(&screen);
    // One fake object serves both clock parameters. It is declared before the clock that uses it,
    // so it is destroyed after it.
    FakeClocks clocks;
    DateAndTime clock{clocks, clocks};
    // The shared pointer now refers to a local object, which is why it is cleared at the end of
    // the test.
    DateAndTime::m_pInstance = &clock;
    DisplaySettingsAdapter display;

    TriggerSettings* pTrigger = layer(TriggerSettings::TRIGGER_EVENT_LAYER);
    // A known delay that differs from the typed value, so an unchanged 1.5 proves the refusal.
    ASSERT_TRUE(isSuccess(pTrigger->setDirectEntryOnlyDelay(1.5)));
    int brightness = m_look.displayBrightness();
    auto* pDelay = qobject_cast<SettingTableAdapter*>(trigger()->advancedTriggerEventDelayModel());
    ASSERT_NE(pDelay, nullptr);
    const struct
    {
        const char* list;
        QAbstractItemModel* pModel;
        QModelIndex cell;
        // The brightness validator is asked for with edit mode on, the delay's with it off.
        bool needsEditMode;
        // The two checks capture different things, so std::function gives them a common type for
        // the table.
        std::function<bool()> isUnchanged;
    } entries[] = {
        {"event delay", pDelay, pDelay->index(1, 0), false, [pTrigger] { return pTrigger->delay() == 1.5; }},
        {"brightness", &display, display.index(DisplaySettingsAdapter::ROW_BRIGHTNESS, 1), true,
            [this, brightness] { return m_look.displayBrightness() == brightness; }},
    };
    // Matched by position with the entries and the prompts: 4000001 goes to the delay, whose limit
    // is 4000000.001, and 101 to the brightness, whose limit is 100.
    const char* typed[] = {"4000001", "101"};
    // Both validators name their limits.
    const QString prompted[] = {
        QStringLiteral("Invalid parameter (0 to 4000000.001)"), QStringLiteral("Invalid parameter (0 to 100)")};
    for (size_t i = 0; i < std::size(entries); ++i) {
        auto const& e = entries[i];
        SCOPED_TRACE(e.list);
        UiEditManager::instance()->onEditModeChanged(e.needsEditMode);
        auto* pValidator = e.pModel->data(e.cell, UserValidationRole).value<QValidator*>();
        ASSERT_NE(pValidator, nullptr);
        QString text = QString::fromUtf8(typed[i]);
        int position = text.size();
        screen.prompts.clear();
        EXPECT_NE(pValidator->validate(text, position), QValidator::Acceptable);
        // Prompts are posted events, so they reach the screen once the event loop has run.
        QCoreApplication::processEvents();
        EXPECT_EQ(screen.prompts, QStringList{prompted[i]});
        // Separates the two messages: the validator names the limits first, then setData gives its
        // own reason for refusing.
        screen.prompts.clear();
        EXPECT_FALSE(e.pModel->setData(e.cell, text));
        EXPECT_TRUE(e.isUnchanged());
        QCoreApplication::processEvents();
        // Has to be an ASSERT, because the next check reads the first prompt and needs one to
        // exist.
        ASSERT_EQ(screen.prompts.size(), 1) << "the refusal says why";
        EXPECT_TRUE(screen.prompts.first().startsWith(QStringLiteral("Entered value outside limits")))
            << screen.prompts.first().toStdString();
    }
    // Puts shared state back for later tests: edit mode off, and no pointer left to the local
    // clock or the local screen.
    UiEditManager::instance()->onEditModeChanged(false);
    DateAndTime::m_pInstance = nullptr;
    PromptEvent::detach();
}

} // namespace Testing
