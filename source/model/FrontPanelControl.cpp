/*
 * Forwards the model's panel lookup and key-lock requests through a table of function pointers
 * that install() copies in. While a hook is null, as before install(), its lock call does nothing
 * and panel() returns null.
 */
#include "FrontPanelControl.h"

namespace Kestrune {

namespace {

// Constant-initialised, so the installer's static initialisation may run first.
FrontPanelControl::Hooks s_hooks = {};

} // namespace

bool FrontPanelControl::install(Hooks const& hooks)
{
    s_hooks = hooks;
    return true;
}

FrontPanelControl* FrontPanelControl::panel()
{
    return s_hooks.panel != nullptr ? s_hooks.panel() : nullptr;
}

void FrontPanelControl::lockKeys()
{
    if (s_hooks.lockKeys != nullptr)
        s_hooks.lockKeys();
}

void FrontPanelControl::lockKeysForRemote(bool lockout)
{
    if (s_hooks.lockKeysForRemote != nullptr)
        s_hooks.lockKeysForRemote(lockout);
}

void FrontPanelControl::unlockKeys()
{
    if (s_hooks.unlockKeys != nullptr)
        s_hooks.unlockKeys();
}

} // namespace Kestrune
