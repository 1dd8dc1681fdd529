#include "UiResources.h"

#include <QtGlobal>

// At global scope: the macro declares the resource function in the enclosing
// namespace.
static void registerKestruneResources()
{
    Q_INIT_RESOURCE(Kestrune);
}

namespace Testing {

void loadUiResources()
{
    static const bool isLoaded = (registerKestruneResources(), true);
    Q_UNUSED(isLoaded);
}

} // namespace Testing
