#pragma once

#include <cstdint>

namespace Kestrune {

// The one gate readings pass into the measurement queue. Readings are taken
// under a configuration (function, range, math, run); a new one starts at the
// record count it is started with, and the statistics and charts hold only
// its readings. A range or trigger setting sent to the inguard and not yet
// confirmed leaves the configuration superseded: readings still arriving were
// taken under the one before, and the gate drops them until the inguard
// confirms its ranges at the end of the last list sent (the port passes on
// no report to a list that another one follows). A function change
// closes it from the moment it begins, before the I/O side has the new
// function: the inguard measures the function before until that function's
// list reaches it.
//
// No lock of its own: the measurement queue uses it under its mutex.
class ReadingGate
{
public:
    bool admits() const { return !m_isAwaitingInguard && !m_isLeavingFunction; }
    // The first record of the configuration in force.
    unsigned firstRecord() const { return m_firstRecord; }
    void start(unsigned firstRecord) { m_firstRecord = firstRecord; }

    void awaitInguard() { m_isAwaitingInguard = true; }
    void leaveFunction() { m_isLeavingFunction = true; }
    // The I/O side takes the new function into the list it builds: from here
    // on the inguard's confirmation opens the gate.
    void enterFunction()
    {
        if (m_isLeavingFunction)
            m_isAwaitingInguard = true;
        m_isLeavingFunction = false;
    }
    // True when the inguard confirms another range than it did before.
    bool confirm(uint8_t inguardIndex)
    {
        m_isAwaitingInguard = false;
        const bool isAnother = inguardIndex != m_confirmedInguardIndex;
        m_confirmedInguardIndex = inguardIndex;
        return isAnother;
    }

private:
    unsigned m_firstRecord = 0;
    // None before the first confirmation.
    uint8_t m_confirmedInguardIndex = 0;
    bool m_isAwaitingInguard = false;
    bool m_isLeavingFunction = false;
};

} // namespace Kestrune
