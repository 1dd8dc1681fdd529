/*
 * Builds a one-column radio list whose style and rows are callbacks on MathOperation and
 * FunctionManager, so the chosen reference and each row's enabled state are read afresh instead of
 * being kept here. A row number doubles as a reference type, which ties the order of the rows to
 * the enum.
 */
#include "adapters/MathReferenceAdapter.h"

#include "FunctionManager.h"

namespace Kestrune {

namespace {

TableStyle referenceList()
{
    TableStyle style;
    style.isRadioList = true;
    style.columns = 1;
    style.background = Qt::black;
    style.currentRow = [] { return MathOperation::instance()->mathReferenceAsIndex(); };
    style.selectRow = [](int row) {
        MathOperation::instance()->setMathReference(MathOperation::MATH_REFERENCE_TYPE(row));
    };
    return style;
}

FunctionManager::FUNCTION activeFunction()
{
    // Without a manager the answer is FN_NONE, which leaves the dBm rows disabled.
    FunctionManager const* pManager = FunctionManager::m_pInstance;
    return pManager != nullptr ? pManager->activePrimaryFunction() : FunctionManager::FN_NONE;
}

bool isAnyFunctionActive()
{
    FunctionManager const* pManager = FunctionManager::m_pInstance;
    return pManager != nullptr && pManager->activePrimaryOperation() != nullptr;
}

SettingRow reference(MathOperation::MATH_REFERENCE_TYPE type)
{
    SettingRow row;
    row.name = MathReferenceAdapter::referenceName(type);
    bool isDbm = type == MathOperation::DBM_50_OHM || type == MathOperation::DBM_75_OHM
        || type == MathOperation::DBM_600_OHM;
    if (isDbm) {
        row.isEnabled = [] {
            FunctionManager::FUNCTION fn = activeFunction();
            return fn == FunctionManager::FN_DCV || fn == FunctionManager::FN_ACV;
        };
    } else {
        row.isEnabled = isAnyFunctionActive;
    }
    return row;
}

} // namespace

MathReferenceAdapter::MathReferenceAdapter(QObject* parent)
    : SettingTableAdapter(referenceList(), parent)
{
    // Keep this order in step with the enum: selectRow casts the row number straight to a type, so
    // picking row 2 must mean the 75 ohm reference.
    setRows({reference(MathOperation::PERCENT), reference(MathOperation::DBM_50_OHM),
        reference(MathOperation::DBM_75_OHM), reference(MathOperation::DBM_600_OHM),
        reference(MathOperation::DB_UNITY)});
}

INTERNATIONAL_STRING MathReferenceAdapter::referenceName(MathOperation::MATH_REFERENCE_TYPE reference)
{
    static constexpr INTERNATIONAL_STRING NAMES[] = {STR_PERCENTAGE, STR_AVERAGE_REFERENCE_50OHM,
        STR_AVERAGE_REFERENCE_75OHM, STR_AVERAGE_REFERENCE_600OHM, STR_AVERAGE_REFERENCE_UNITY};
    // The check guards the array index below: a value outside PERCENT to DB_UNITY gets STR_NULL.
    if (reference < MathOperation::PERCENT || reference > MathOperation::DB_UNITY)
        return STR_NULL;
    return NAMES[reference];
}

} // namespace Kestrune
