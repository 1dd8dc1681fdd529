#include "HighSpeed.h"

namespace Kestrune {

HighSpeed::HighSpeed(QObject* parent)
    : QObject(parent)
{
}

HighSpeed::~HighSpeed() = default;

} // namespace Kestrune
