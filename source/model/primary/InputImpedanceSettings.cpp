#include "primary/InputImpedanceSettings.h"

#include "HardwareUpdate.h"
#include "QueuedType.h"
#include "primary/PrimaryOperation.h"

namespace Kestrune {

InputImpedanceSettings::InputImpedanceSettings(PrimaryOperation* pOwner, INPUT_Z defaultInputZ)
    : Settings(pOwner)
    , m_defaultInputZ(defaultInputZ)
    , m_inputZ(defaultInputZ)
{
    registerQueuedType<INPUT_Z>("Kestrune::InputImpedanceSettings::INPUT_Z");
}

void InputImpedanceSettings::setPowerCycleDefaults()
{
    m_inputZ = m_defaultInputZ;
}

void InputImpedanceSettings::updateUserInterface()
{
    emit inputImpedanceIndexChanged(int8_t(m_inputZ));
}

void InputImpedanceSettings::updateHardware()
{
    emit inputImpedanceChanged(m_inputZ);
}

MRESULT InputImpedanceSettings::setZin(INPUT_Z inputZ, bool updateHardware)
{
    // Only the three impedances have an inguard code.
    if (inputZ > ONE_MEGAOHM)
        return MR_INV_PARAM;
    if (inputZ == m_inputZ)
        return MR_NO_CHANGE;
    m_inputZ = inputZ;
    if (m_pOwner == nullptr || !m_pOwner->isEnabled())
        return MR_OK;
    updateUserInterface();
    if (!updateHardware)
        return MR_OK;
    HardwareUpdate bracket(m_pFunctionManager);
    emit inputImpedanceChanged(m_inputZ);
    return MR_PENDING;
}

void InputImpedanceSettings::onZinSelected(int index)
{
    setZin(INPUT_Z(index), true);
}

INTERNATIONAL_STRING InputImpedanceSettings::convertToStringEnum(INPUT_Z inputZ)
{
    switch (inputZ) {
    case AUTO_IMPEDANCE:
        return STR_SK_AUTO;
    case TEN_MEGAOHM:
        return STR_SK_OHMS_10_MEGA;
    default:
        return STR_SK_OHMS_1_MEGA;
    }
}

QList<INTERNATIONAL_STRING> const& InputImpedanceSettings::zInAsList()
{
    static const QList<INTERNATIONAL_STRING> s_list
        = {convertToStringEnum(AUTO_IMPEDANCE), convertToStringEnum(TEN_MEGAOHM), convertToStringEnum(ONE_MEGAOHM)};
    return s_list;
}

} // namespace Kestrune
