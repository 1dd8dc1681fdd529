/*
 * Brings back the last primary function, the ranges and the external guard from the settings file,
 * and writes each again when it changes. restore applies the stored values first and only then
 * opens the gate that store checks, so that applying them writes nothing back. The three storing
 * calls all end in store, which skips repeats and reports a failed write. holdChanges closes the
 * gate and forgets what was written.
 */
#include "setup/LastSettings.h"

#include "InputsOperation.h"
#include "primary/PrimaryOperation.h"
#include "setup/SettingsFile.h"

#include <QHash>

namespace Kestrune {

namespace {

const QString FUNCTION_KEY = QStringLiteral("lastFunction");
const QString RANGE_KEY = QStringLiteral("range%1");
const QString GUARD_KEY = QStringLiteral("externalGuard");
constexpr int MAXIMUM_RANGE_LIST_INDEX = 127;
constexpr int NOT_STORED = -1;

// Written on the GUI thread only; the values last written, so that a range
// confirmed again writes nothing.
bool s_isStoring = false;
// Filled by successful writes only, not by restore: the first change of a key after start-up is
// written even if the file already holds that value.
QHash<QString, int> s_written;

bool store(QString const& key, int value)
{
    // Held or repeated values count as success, so the caller goes on with its change.
    if (!s_isStoring || s_written.value(key, NOT_STORED) == value)
        return true;
    if (!SettingsFile::write(key, value))
        return false;
    // Remembered only after the write, so that a value that failed is tried again.
    s_written.insert(key, value);
    return true;
}

QString rangeKey(FunctionManager::FUNCTION fn)
{
    return RANGE_KEY.arg(int(fn));
}

bool isStartFunction(int fn)
{
    return fn >= FunctionManager::FN_DCV && fn < FunctionManager::FN_ADJUST;
}

} // namespace

FunctionManager::FUNCTION LastSettings::restore(FunctionManager const& functions)
{
    for (int fn = FunctionManager::FN_DCV; isStartFunction(fn); ++fn) {
        const int index = SettingsFile::readInt(rangeKey(FunctionManager::FUNCTION(fn)), NOT_STORED, 0,
                                                MAXIMUM_RANGE_LIST_INDEX);
        // An index within 0 to 127 may still lie past the end of this function's list: with 8
        // labels, a stored 9 is ignored.
        PrimaryOperation* pOperation = functions.primaryOperation(FunctionManager::FUNCTION(fn));
        // Chosen as from its list, so that the range goes out when the
        // function is enabled.
        if (index != NOT_STORED && pOperation != nullptr && pOperation->rangingTables() != nullptr
            && index < pOperation->rangeLabelsList().size())
            pOperation->onRangeSelected(index);
    }
    if (auto* pInputs = qobject_cast<InputsOperation*>(functions.secondaryOperation(FunctionManager::SUB_FN_INPUTS))) {
        if (SettingsFile::readInt(GUARD_KEY, 0, 0, 1) == 1)
            pInputs->setExternalGuarding(InputsOperation::GUARD_ON);
    }
    const int fn = SettingsFile::readInt(FUNCTION_KEY, FunctionManager::FN_DCV, FunctionManager::FN_DCV,
                                         FunctionManager::FN_ACI_SHUNT);
    s_isStoring = true;
    return functions.primaryOperation(FunctionManager::FUNCTION(fn)) != nullptr ? FunctionManager::FUNCTION(fn)
                                                                               : FunctionManager::FN_DCV;
}

void LastSettings::holdChanges()
{
    s_isStoring = false;
    s_written.clear();
}

bool LastSettings::storeFunction(FunctionManager::FUNCTION fn)
{
    return !isStartFunction(fn) || store(FUNCTION_KEY, fn);
}

bool LastSettings::storeRange(FunctionManager::FUNCTION fn, int listIndex)
{
    // A function outside the start range or a negative index is not stored and still gives true;
    // false means a failed write.
    return !isStartFunction(fn) || listIndex < 0 || store(rangeKey(fn), listIndex);
}

bool LastSettings::storeGuard(bool isOn)
{
    return store(GUARD_KEY, isOn ? 1 : 0);
}

} // namespace Kestrune
