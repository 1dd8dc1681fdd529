#pragma once

#include "FunctionManager.h"

#include <cstdint>

namespace Kestrune {

// The front panel as the model drives it: its lamps and its key locks. The
// front-panel link implements it and installs its hooks; without a panel the
// lamps have no one to light, and the locks are the panel link's own.
class FrontPanelControl
{
public:
    // Terminal LEDs, combined into the mask for setTerminalIndicators.
    static constexpr uint8_t TI_INPUT_RESET_ALL = 0;
    static constexpr uint8_t TI_INPUT_HI_TERMINAL = 1;
    static constexpr uint8_t TI_INPUT_LO_TERMINAL = 2;
    static constexpr uint8_t TI_CURRENT_HI_TERMINAL = 4;
    static constexpr uint8_t TI_SENSE_HI_TERMINAL = 8;
    static constexpr uint8_t TI_SENSE_LO_TERMINAL = 16;
    static constexpr uint8_t TI_GUARD_TERMINAL = 32;
    static constexpr uint8_t TI_EXT_INTERFACE_CABLE = 64;

    virtual ~FrontPanelControl() = default;

    virtual void setTerminalIndicators(uint8_t mask) = 0;
    // Nothing for a function without an LED (adjustment, self test).
    virtual void setFunctionIndicator(FunctionManager::FUNCTION function, bool on) = 0;
    virtual void setAllLeds(bool on) = 0;

    struct Hooks {
        FrontPanelControl* (*panel)();
        void (*lockKeys)();
        void (*lockKeysForRemote)(bool lockout);
        void (*unlockKeys)();
    };
    static bool install(Hooks const& hooks);

    // The panel, or null while it does not exist.
    static FrontPanelControl* panel();
    static void lockKeys();
    static void lockKeysForRemote(bool lockout);
    static void unlockKeys();
};

} // namespace Kestrune
