#include "LookAndFeel.h"

namespace Kestrune {

LookAndFeel::LookAndFeel(QObject* parent)
    : QObject(parent)
{
}

LookAndFeel::~LookAndFeel() = default;

} // namespace Kestrune
