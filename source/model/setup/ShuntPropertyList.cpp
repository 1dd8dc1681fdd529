#include "ShuntPropertyList.h"

namespace Kestrune {

ShuntPropertyList::ShuntPropertyList(QObject* parent)
    : QObject(parent)
{
}

ShuntPropertyList::~ShuntPropertyList() = default;

} // namespace Kestrune
