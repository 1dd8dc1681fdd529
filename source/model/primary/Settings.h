#pragma once

#include "FunctionManager.h"

#include <QObject>

namespace Kestrune {

class PrimaryOperation;

// Base of a setting group owned by a primary operation (AC, aperture, input
// impedance). A group sends hardware changes only while its owner is enabled.
class Settings : public QObject
{
    Q_OBJECT
public:
    virtual void initialize();
    virtual void remoteReset();
    virtual void setPowerCycleDefaults() = 0;
    virtual void updateUserInterface() = 0;
    virtual void updateHardware() = 0;

    PrimaryOperation* owner() const { return m_pOwner; }

protected:
    explicit Settings(PrimaryOperation* pOwner);

    PrimaryOperation* m_pOwner;
    FunctionManager* m_pFunctionManager;
};

} // namespace Kestrune
