/*
 * Constructs the two math setup screens, passing the parent to their base.
 */
#include "setup/MathSetupAdapters.h"

namespace Kestrune {

MathSetupAdapter::MathSetupAdapter(QObject* parent)
    : ModelAdapterBase(parent)
{
}

MathReferenceAdapter::MathReferenceAdapter(QObject* parent)
    : ModelAdapterBase(parent)
{
}

} // namespace Kestrune
