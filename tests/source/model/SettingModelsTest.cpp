// The setup screens' models of the trigger setup and inputs operations: made once, on first use, of
// the right class, for the right screen, kept by their operation.
#include "FunctionManagerFixture.h"

#include "InputsOperation.h"
#include "adapters/InputDelayAdapters.h"
#include "adapters/TerminalInputsAdapter.h"
#include "adapters/TriggerOutputSettingsAdapter.h"
#include "setup/TriggerSetupAdapters.h"
#include "setup/TriggerSetupOperation.h"

#include <QSignalSpy>

using namespace Kestrune;
using Testing::FunctionManagerTest;

namespace {

// A model accessor, called twice: the same object, of class Adapter.
template <class Adapter, class Operation>
Adapter* madeOnce(Operation* pOperation, ModelAdapterBase* (Operation::*accessor)())
{
    // The accessor is a pointer to a member function, so one helper serves all the models;
    // Operation is deduced from the arguments and only Adapter has to be named.
    ModelAdapterBase* pFirst = (pOperation->*accessor)();
    EXPECT_EQ((pOperation->*accessor)(), pFirst);
    // Gives null when the model is of another class, so the caller has to check the result before
    // using it.
    return qobject_cast<Adapter*>(pFirst);
}

} // namespace

TEST_F(FunctionManagerTest, TriggerSetupModelsShowTheirScreens)
{
    using T = TriggerSetupOperation;
    T* trigger = T::instance();
    ASSERT_NE(trigger, nullptr);
    // The screens that keep their entry only to hand it to the soft-key item showing them.
    auto* pSummary = madeOnce<TriggerSetupAdapter>(trigger, &T::summaryTriggerModel);
    auto* pEpoch = madeOnce<TriggerEpochStartStopAdapter>(trigger, &T::epochStartStopModel);
    auto* pEpochStart = madeOnce<TriggerEditEpochStartAdapter>(trigger, &T::triggerEditEpochStartSettings);
    auto* pEpochStop = madeOnce<TriggerEditEpochStopAdapter>(trigger, &T::triggerEditEpochStopSettings);
    // Stops the test here if a model is missing or of the wrong class, since the lines below use
    // all four pointers.
    ASSERT_TRUE(pSummary && pEpoch && pEpochStart && pEpochStop);
    // Rows count from 0, so -1 means that the summary is tied to no entry.
    EXPECT_EQ(pSummary->screenEntryIndex(), -1);
    EXPECT_EQ(pEpoch->screenEntryIndex(), 1);
    EXPECT_EQ(pEpochStart->screenEntryIndex(), 0);
    EXPECT_EQ(pEpochStop->screenEntryIndex(), 1);
    // The casts give the list one common element type, which the loop needs. A QObject deletes its
    // children, so having the operation as parent also settles who frees the models.
    for (QObject* pModel : {static_cast<QObject*>(pSummary), static_cast<QObject*>(pEpoch),
             static_cast<QObject*>(pEpochStart), static_cast<QObject*>(pEpochStop)})
        EXPECT_EQ(pModel->parent(), trigger);
    // The per-layer screens know the row of the extended table they are entered through.
    const struct
    {
        char const* name;
        // Kept as a pointer to member, so the model is not made until its row is reached.
        ModelAdapterBase* (T::*accessor)();
        // The row in the extended table that screenEntryIndex() must return. An event screen and a
        // counts screen can share a number: both for arm 1 have 3.
        int screen;
        // Selects the adapter class to expect. The class is a template argument and cannot come
        // from the table, hence the two branches below.
        bool isEventList;
    } layerScreens[] = {
        {"advanced trigger", &T::advancedTriggerSetupModel, 4, true},
        {"arm 2 event", &T::advancedArm2EventModel, 2, true},
        {"arm 1 event", &T::advancedArm1EventModel, 3, true},
        {"arm 1 counts", &T::arm1AdvancedDelaysCountsModel, 3, false},
        {"trigger counts", &T::triggerEventAdvancedDelaysCountsModel, 4, false},
        {"arm 2 counts", &T::arm2AdvancedDelaysCountsModel, 2, false},
    };
    for (auto const& row : layerScreens) {
        SCOPED_TRACE(row.name);
        if (row.isEventList) {
            auto* pModel = madeOnce<TriggerEventAdapter>(trigger, row.accessor);
            // A failed assertion leaves the whole test, so the rows after it are not run.
            ASSERT_NE(pModel, nullptr);
            EXPECT_EQ(pModel->screenEntryIndex(), row.screen);
            EXPECT_EQ(pModel->parent(), trigger);
        } else {
            auto* pModel = madeOnce<TriggerCountsAndTimerAdapter>(trigger, row.accessor);
            ASSERT_NE(pModel, nullptr);
            EXPECT_EQ(pModel->screenEntryIndex(), row.screen);
            EXPECT_EQ(pModel->parent(), trigger);
        }
    }
    // The three event screens and the three counts screens are distinct objects.
    EXPECT_NE(trigger->advancedArm1EventModel(), trigger->advancedArm2EventModel());
    // The helper compares an accessor only with itself, so two accessors returning one shared
    // object would pass the table and are caught here.
    EXPECT_NE(trigger->arm1AdvancedDelaysCountsModel(), trigger->triggerEventAdvancedDelaysCountsModel());
    EXPECT_NE(qobject_cast<TriggerEventAdapter*>(trigger->advancedTriggerSetupModel()), nullptr);
    EXPECT_NE(qobject_cast<TriggerCountsAndTimerAdapter*>(trigger->arm2AdvancedDelaysCountsModel()), nullptr);

    // For these models only the class and the single creation are checked. Each has its own
    // adapter class, so two accessors mixed up would make the cast give null.
    EXPECT_NE(madeOnce<TriggerExternalEdgeAdapter>(trigger, &T::externalEdgeModel), nullptr);
    EXPECT_NE(madeOnce<Arm2ExternalEdgeAdapter>(trigger, &T::arm2ExternalEdgeModel), nullptr);
    EXPECT_NE(madeOnce<Arm1ExternalEdgeAdapter>(trigger, &T::arm1ExternalEdgeModel), nullptr);
    EXPECT_NE(madeOnce<AdvancedTriggerArm2DelayAdapter>(trigger, &T::advancedTriggerArm2DelayModel), nullptr);
    EXPECT_NE(madeOnce<AdvancedTriggerArm1DelayAdapter>(trigger, &T::advancedTriggerArm1DelayModel), nullptr);
    EXPECT_NE(madeOnce<AdvancedTriggerEventDelayAdapter>(trigger, &T::advancedTriggerEventDelayModel), nullptr);
    EXPECT_NE(madeOnce<AdvancedTriggerEventHoldoffAdapter>(trigger, &T::advancedTriggerEventHoldoffModel), nullptr);
    EXPECT_NE(madeOnce<TriggerSummaryExternalEdgeAdapter>(trigger, &T::externalEdgeSettingsModel), nullptr);
    EXPECT_NE(madeOnce<TriggerSummaryTimerAdapter>(trigger, &T::triggerTimerSettingsModel), nullptr);
}

TEST_F(FunctionManagerTest, TriggerSignalLevelListOpensOnItsEntryFromTheExtendedSettings)
{
    TriggerSetupOperation* trigger = TriggerSetupOperation::instance();
    auto* level = qobject_cast<TriggerSignalLevelAdapter*>(trigger->signalLevelModel());
    ASSERT_NE(level, nullptr);
    // Has to be read before the extended accessor is called, because that call changes the entry
    // index.
    EXPECT_EQ(level->screenEntryIndex(), -1);
    // Both accessors return one object. The second also sets the entry, so the index is changed on
    // the model the first caller already holds.
    EXPECT_EQ(trigger->extendedSettingsSignalLevelModel(), level);
    EXPECT_EQ(level->screenEntryIndex(), TriggerSetupOperation::EXTENDED_SIGNAL_LEVEL_ENTRY);
}

TEST_F(FunctionManagerTest, TriggerInitiateModeListsFollowTheMode)
{
    TriggerSetupOperation* trigger = TriggerSetupOperation::instance();
    // Fetching the models first matters: they are made on first use, and one that does not exist
    // yet could not react to the signal sent below.
    ModelAdapterBase* lists[] = {trigger->advancedTriggerInitiateModeModel(), trigger->extendedTriggerModel()};
    EXPECT_NE(qobject_cast<TriggerInitiateModeAdapter*>(lists[0]), nullptr);
    EXPECT_NE(qobject_cast<TriggerExtendedSettingsAdapter*>(lists[1]), nullptr);
    // The initiate-mode list repaints its continuous row and moves the key highlight.
    QSignalSpy first(lists[0], &QAbstractItemModel::dataChanged);
    // Separate from the repaint: dataChanged concerns the row's content, selectionChanged the
    // highlighted key.
    QSignalSpy firstKeys(lists[0], &ModelAdapterBase::selectionChanged);
    // The overview repaints its initiate-mode row.
    QSignalSpy second(lists[1], &QAbstractItemModel::dataChanged);
    // Emitted directly, without changing the mode, so the reactions come from the signal alone.
    emit trigger->intiateModeRefresh();
    // Exactly one: a model connected twice would repaint twice.
    EXPECT_EQ(first.count(), 1);
    EXPECT_EQ(firstKeys.count(), 1);
    ASSERT_EQ(second.count(), 1);
    // The first two arguments are the top left and bottom right index; both in row 0 means that no
    // other row is repainted.
    EXPECT_EQ(second.at(0).at(0).value<QModelIndex>().row(), 0);
    EXPECT_EQ(second.at(0).at(1).value<QModelIndex>().row(), 0);
}

TEST_F(FunctionManagerTest, InputsSetupModels)
{
    // The inputs operation is reached through the manager's secondary operations, which hand out
    // the base class, so the cast also checks that the right one is registered there.
    auto* inputs = qobject_cast<InputsOperation*>(m_pManager->secondaryOperation(FunctionManager::SUB_FN_INPUTS));
    ASSERT_NE(inputs, nullptr);
    using I = InputsOperation;
    // The adapters are of different classes and are held by their common base, which is enough for
    // the checks below.
    ModelAdapterBase* models[] = {
        madeOnce<TerminalInputsAdapter>(inputs, &I::terminalInputsModel),
        madeOnce<FrontDelayInputsAdapter>(inputs, &I::frontDelayInputsModel),
        madeOnce<RearDelayInputsAdapter>(inputs, &I::rearDelayInputsModel),
        madeOnce<TriggerOutputSettingsAdapter>(inputs, &I::outputSignalSettingsModel),
    };
    for (ModelAdapterBase* pModel : models) {
        // A null entry means that the accessor gave no model or one of the wrong class; the check
        // must come before parent() is called.
        ASSERT_NE(pModel, nullptr);
        EXPECT_EQ(pModel->parent(), inputs);
    }
}
