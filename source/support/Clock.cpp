#include "Clock.h"

#include "Paths.h"
#include "StandInClock.h"

namespace Quarl {

namespace {

// Under a redirected root the instrument's clock is the stand-in's.
class SystemClock : public Clock
{
public:
    QDateTime now() const override
    {
        return Paths::root().isEmpty() ? QDateTime::currentDateTime() : StandInClock::now();
    }
};

} // namespace

Clock const& Clock::system()
{
    static const SystemClock s_clock;
    return s_clock;
}

} // namespace Quarl
