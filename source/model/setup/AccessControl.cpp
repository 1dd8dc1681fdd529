#include "AccessControl.h"

namespace Kestrune {

AccessControl::AccessControl() = default;

AccessControl::~AccessControl() = default;

} // namespace Kestrune
