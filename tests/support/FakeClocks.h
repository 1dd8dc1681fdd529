#pragma once

#include "Clock.h"
#include "ClockSetter.h"

#include <QDateTime>
#include <QList>

namespace Testing {

// The machine's clocks as the instrument sees them: reading gives the fake
// time and setting moves it, unless the clocks are made to refuse. No test
// sets the real clock.
class FakeClocks : public Quarl::Clock, public Quarl::ClockSetter
{
public:
    QDateTime now() const override { return m_now; }
    bool setLocalTime(QDateTime const& localTime) override
    {
        sets.append(localTime);
        if (isRefusing)
            return false;
        m_now = localTime;
        return true;
    }

    QDateTime m_now{QDate(2021, 3, 4), QTime(14, 30, 15)};
    bool isRefusing = false;
    QList<QDateTime> sets;
};

} // namespace Testing
