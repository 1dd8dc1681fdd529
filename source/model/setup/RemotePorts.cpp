#include "RemotePorts.h"

namespace Kestrune {

RemotePorts::RemotePorts(QObject* parent)
    : QObject(parent)
{
}

RemotePorts::~RemotePorts() = default;

} // namespace Kestrune
