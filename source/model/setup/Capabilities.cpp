#include "Capabilities.h"

namespace Kestrune {

Capabilities::Capabilities() = default;

Capabilities::~Capabilities() = default;

QString Capabilities::devOrizeVersion() const
{
    return QStringLiteral("%1.%2").arg(1).arg(30, 2, 10, QLatin1Char('0'));
}

} // namespace Kestrune
