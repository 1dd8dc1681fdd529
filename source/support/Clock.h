#pragma once

#include <QDateTime>

namespace Quarl {

// The wall clock as the program reads it, so that tests can set the time
// without touching the machine's clock.
class Clock
{
public:
    virtual ~Clock() = default;

    // The current local date and time.
    virtual QDateTime now() const = 0;

    // The machine's clock; under a redirected root the stand-in kept below
    // it.
    static Clock const& system();
};

} // namespace Quarl
