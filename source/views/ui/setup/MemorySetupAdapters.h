#pragma once

// The screens of the memory menus, created by the memory setup operation on
// first use.
#include "adapters/MemorySetupAdapter.h"
#include "adapters/MemorySetupGridAdapter.h"
