#pragma once

#include "MResult.h"
#include "language/InternationalString.h"
#include "primary/Settings.h"

#include <QList>

#include <cstdint>

namespace Kestrune {

// The input impedance of a voltage function.
class InputImpedanceSettings : public Settings
{
    Q_OBJECT
public:
    enum INPUT_Z : uint8_t {
        AUTO_IMPEDANCE = 0,
        TEN_MEGAOHM = 1,
        ONE_MEGAOHM = 2,
    };
    Q_ENUM(INPUT_Z)

    InputImpedanceSettings(PrimaryOperation* pOwner, INPUT_Z defaultInputZ);

    void setPowerCycleDefaults() override;
    void updateUserInterface() override;
    void updateHardware() override;

    INPUT_Z zIn() const { return m_inputZ; }
    int zInAsIndex() const { return m_inputZ; }
    MRESULT setZin(INPUT_Z inputZ, bool updateHardware);

    static INTERNATIONAL_STRING convertToStringEnum(INPUT_Z inputZ);
    // The pick list, in value order.
    static QList<INTERNATIONAL_STRING> const& zInAsList();

public slots:
    void onZinSelected(int index);

signals:
    void inputImpedanceChanged(Kestrune::InputImpedanceSettings::INPUT_Z inputZ);
    void inputImpedanceIndexChanged(int8_t index);

private:
    INPUT_Z m_defaultInputZ;
    INPUT_Z m_inputZ;
};

} // namespace Kestrune
