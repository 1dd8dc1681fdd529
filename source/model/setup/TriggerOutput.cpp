#include "TriggerOutput.h"

namespace Kestrune {

TriggerOutput::TriggerOutput(QObject* parent)
    : QObject(parent)
{
}

TriggerOutput::~TriggerOutput() = default;

} // namespace Kestrune
