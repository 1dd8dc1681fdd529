#pragma once

#include "Singleton.h"

namespace Kestrune {

// Placeholder: only what start-up and shutdown need until its own work lands.
class AccessControl : public Quarl::Singleton<AccessControl>
{
public:
    AccessControl();
    ~AccessControl() override;
};

} // namespace Kestrune
