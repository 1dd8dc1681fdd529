#pragma once

#include "Singleton.h"

#include <QString>

namespace Kestrune {

// Placeholder: only what start-up and shutdown need until its own work lands.
class Capabilities : public Quarl::Singleton<Capabilities>
{
public:
    Capabilities();
    ~Capabilities() override;

    QString devOrizeVersion() const;
};

} // namespace Kestrune
