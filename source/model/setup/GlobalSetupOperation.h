#pragma once

#include "SecondaryOperation.h"

namespace Kestrune {

// Instrument setup: the settings that apply to every function. So far only
// the high-voltage warning, which the resistance function raises in its
// high-voltage mode.
class GlobalSetupOperation : public SecondaryOperation
{
    Q_OBJECT
public:
    GlobalSetupOperation();
    ~GlobalSetupOperation() override;

    static GlobalSetupOperation* instance();

    void setHighVoltageWarning(bool isVisible);

signals:
    void highVoltageWarning(bool isVisible);

private:
    bool m_isHighVoltageWarning = false;
};

} // namespace Kestrune
