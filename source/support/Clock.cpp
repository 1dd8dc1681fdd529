#include "Clock.h"

namespace Quarl {

namespace {

class SystemClock : public Clock
{
public:
    QDateTime now() const override { return QDateTime::currentDateTime(); }
};

} // namespace

Clock const& Clock::system()
{
    static const SystemClock s_clock;
    return s_clock;
}

} // namespace Quarl
