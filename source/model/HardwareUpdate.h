#pragma once

#include "FunctionManager.h"

namespace Kestrune {

// Brackets a group of setting signals so that the I/O side sends them to the
// inguard as one command transaction; the bracket closes on every path out.
class HardwareUpdate
{
public:
    explicit HardwareUpdate(FunctionManager* pFunctionManager)
        : m_pFunctionManager(pFunctionManager)
    {
        emit m_pFunctionManager->beginHardwareUpdate();
    }
    ~HardwareUpdate() { emit m_pFunctionManager->endHardwareUpdate(); }

    HardwareUpdate(HardwareUpdate const&) = delete;
    HardwareUpdate& operator=(HardwareUpdate const&) = delete;

private:
    FunctionManager* m_pFunctionManager;
};

} // namespace Kestrune
