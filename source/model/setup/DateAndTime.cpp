#include "DateAndTime.h"

namespace Kestrune {

DateAndTime::DateAndTime(QObject* parent)
    : QObject(parent)
{
}

DateAndTime::~DateAndTime() = default;

} // namespace Kestrune
