/*
 * Provides the functions of the More menu and activates the one whose position is picked. Both
 * public lists and the selection walk the same table through forEachMoreFunction(), so a position
 * means the same function in each. The table is chosen by instrument model on every call and never
 * cached.
 */
#include "MoreFunctionsOperation.h"

#include "setup/Capabilities.h"

#include <array>
#include <utility>

namespace Kestrune {

namespace {

// Function and label share a row, which keeps the two lists in step when an entry is added or
// moved.
struct MORE_FUNCTION
{
    FunctionManager::FUNCTION function;
    INTERNATIONAL_STRING label;
};

// Each model's list, in menu order.
const std::array<MORE_FUNCTION, 7> MORE_6170A = {{
    {FunctionManager::FN_CAPACITANCE, STR_SK_MORE_CAPACITANCE},
    {FunctionManager::FN_RF_POWER, STR_SK_MORE_RF_POWER},
    {FunctionManager::FN_COUNTER, STR_SK_MORE_FREQUENCY_COUNTER},
    {FunctionManager::FN_DCI_SHUNT, STR_SK_MORE_DCI_EXT_SHUNT},
    {FunctionManager::FN_ACI_SHUNT, STR_SK_MORE_ACI_EXT_SHUNT},
    {FunctionManager::FN_PRT, STR_SK_MORE_PRT},
    {FunctionManager::FN_THERMOCOUPLE, STR_SK_MORE_THERMOCOUPLE},
}};

const std::array<MORE_FUNCTION, 3> MORE_6130A = {{
    {FunctionManager::FN_COUNTER, STR_SK_MORE_FREQUENCY_COUNTER},
    {FunctionManager::FN_PRT, STR_SK_MORE_PRT},
    {FunctionManager::FN_THERMOCOUPLE, STR_SK_MORE_THERMOCOUPLE},
}};

// Without a Capabilities instance the answer is false, so the shorter 6130A list is used.
bool is6170A()
{
    Capabilities const* pCapabilities = Capabilities::m_pInstance;
    return pCapabilities != nullptr && pCapabilities->is6170A();
}

// Calls visit(row) for every row of the instrument's list.
template <class Visit>
void forEachMoreFunction(Visit&& visit)
{
    if (is6170A()) {
        for (MORE_FUNCTION const& row : MORE_6170A)
            visit(row);
    } else {
        for (MORE_FUNCTION const& row : MORE_6130A)
            visit(row);
    }
}

} // namespace

MoreFunctionsOperation::MoreFunctionsOperation()
    : SecondaryOperation(FunctionManager::SUB_FN_FUNC)
{
}

MoreFunctionsOperation::~MoreFunctionsOperation() = default;

QVector<FunctionManager::FUNCTION> MoreFunctionsOperation::moreList() const
{
    QVector<FunctionManager::FUNCTION> functions;
    forEachMoreFunction([&functions](MORE_FUNCTION const& row) { functions.append(row.function); });
    return functions;
}

QList<INTERNATIONAL_STRING> MoreFunctionsOperation::moreListAsString() const
{
    QList<INTERNATIONAL_STRING> labels;
    forEachMoreFunction([&labels](MORE_FUNCTION const& row) { labels.append(row.label); });
    return labels;
}

void MoreFunctionsOperation::onMoreFunctionsSelected(KeyIndexes const& keyIndex)
{
    const QVector<FunctionManager::FUNCTION> functions = moreList();
    const int position = keyIndex.value();
    // Positions depend on the model: 1 is FN_RF_POWER on the 6170A but FN_PRT on the 6130A, where
    // 3 is already past the end.
    if (position < 0 || position >= functions.size())
        return;
    // The function manager decides whether the change happens.
    m_pFunctionManager->activatePrimaryOperation(functions.at(position));
    // Sent for each position within the list, without consulting the manager's decision.
    emit selectionChanged(keyIndex);
}

} // namespace Kestrune
