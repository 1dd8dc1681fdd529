// Every UI test process draws with the instrument's images.
#include "support/ui/UiResources.h"

namespace {

const bool s_resources = (Testing::loadUiResources(), true);

} // namespace
