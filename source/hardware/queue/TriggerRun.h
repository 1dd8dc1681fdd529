#pragma once

#include <atomic>

namespace Kestrune {

// The trigger runs whose readings a fetch awaits. An initiation opens a run
// with its reading count; the run completes when that count is stored, or
// ends early when the inguard will take no more of its readings: a settings
// list restarts the inguard's trigger, an abort stops it, a frame lost on the
// link may have carried one of them. Every wait for readings reads it, so
// none outlasts the run that was to end it. Callable from any thread; runs
// are opened and completed on one.
class TriggerRun
{
public:
    enum STATE { OPEN, COMPLETE, ENDED };

    // A new run; its number, never 0. The run before it ends.
    void open()
    {
        unsigned number = m_latest + 1;
        if (number == 0)
            number = 1;
        m_latest = number;
        m_open = number;
    }
    void complete() { m_open = 0; }
    // The latest run takes no more readings nor triggers, whether it had
    // completed or not. True when it was open: a wait for it must wake.
    bool end()
    {
        m_ended = m_latest.load();
        return m_open.exchange(0) != 0;
    }

    // The number of the run opened last; 0 before the first.
    unsigned latest() const { return m_latest; }
    // A run opened before the latest one ended with its opening.
    STATE state(unsigned number) const
    {
        if (number != 0 && m_open == number)
            return OPEN;
        return number == 0 || number != m_latest || m_ended == number ? ENDED : COMPLETE;
    }

private:
    std::atomic<unsigned> m_latest{0};
    std::atomic<unsigned> m_open{0};
    std::atomic<unsigned> m_ended{0};
};

} // namespace Kestrune
