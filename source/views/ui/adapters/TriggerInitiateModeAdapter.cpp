/*
 * Builds the two-row radio list that chooses how readings are initiated and handles the soft keys
 * that switch continuous initiation on and off. The rows hold no state: their lambdas read the
 * trigger operation each time they are called, so a change made elsewhere shows after a repaint.
 * Both slots end by emitting selectionChanged, so that the key highlight follows the setting.
 */
#include "adapters/TriggerInitiateModeAdapter.h"

#include "FunctionManager.h"
#include "language/Language.h"
#include "setup/TriggerSetupOperation.h"

namespace Kestrune {

namespace {

constexpr int TWO_KEYS = 2;

TriggerSetupOperation* trigger()
{
    return TriggerSetupOperation::instance();
}

bool isDigitizeActive()
{
    // Without a function manager this gives false, which leaves the continuous row enabled.
    FunctionManager* pManager = FunctionManager::instance();
    return pManager != nullptr && pManager->activePrimaryFunction() == FunctionManager::FN_DIGITIZE;
}

TableStyle initiateList()
{
    TableStyle style;
    style.isRadioList = true;
    style.columns = 1;
    style.background = Qt::black;
    // Row numbers and INITIATE_MODE values are cast to each other here and in selectRow, so the
    // order given to setRows must match the enum.
    style.currentRow = [] { return int(trigger()->initiateMode()); };
    style.selectRow = [](int row) { trigger()->setInitiateMode(TriggerSetupOperation::INITIATE_MODE(row)); };
    return style;
}

} // namespace

TriggerInitiateModeAdapter::TriggerInitiateModeAdapter(QObject* parent)
    : SettingTableAdapter(initiateList(), parent)
{
    SettingRow continuous;
    continuous.name = TriggerSetupOperation::convertToStringEnum(TriggerSetupOperation::INITIATE_CONTINUOUS);
    continuous.cells = {[] {
        return language::translateToString(
            TriggerSetupOperation::convertToStringEnum(trigger()->initiateContinuousMode()));
    }};
    continuous.isEnabled = [] { return !isDigitizeActive(); };
    continuous.choice = [] { return int(trigger()->initiateContinuousMode()); };
    continuous.choiceCount = TWO_KEYS;

    SettingRow epoch;
    epoch.name = TriggerSetupOperation::convertToStringEnum(TriggerSetupOperation::INITIATE_EPOCH);
    setRows({continuous, epoch});
}

void TriggerInitiateModeAdapter::onInitiateModeItem(KeyIndexes const& keyIndexes)
{
    // Key value 0 switches continuous initiation on and any other value switches it off. The
    // setting is written before the repaint because the cell reads it back from the operation.
    trigger()->setInitiateContinuousMode(
        keyIndexes.value() != 0 ? TriggerSetupOperation::CONTINUOUS_OFF : TriggerSetupOperation::CONTINUOUS_ON);
    refreshRow(0, 0);
    emit selectionChanged(keyIndexes);
}

void TriggerInitiateModeAdapter::onInitiateModeRefresh()
{
    refreshRow(0, 0);
    KeyIndexes keyIndexes;
    // This is the reverse of the mapping in onInitiateModeItem: off gives key 1, on gives key 0.
    int key = trigger()->initiateContinuousMode() == TriggerSetupOperation::CONTINUOUS_OFF ? 1 : 0;
    keyIndexes.setItem(key);
    keyIndexes.setValue(key);
    emit selectionChanged(keyIndexes);
}

} // namespace Kestrune
