#pragma once

#include <QMutex>

#include <functional>

namespace Kestrune {

// Slows down the guessing of passcodes: after a wrong one, further attempts
// are refused for a while, one second at first and twice as long after each
// further wrong one, up to 16 s. A right passcode ends it.
class PasscodeBackoff
{
public:
    static constexpr qint64 FIRST_REFUSAL_MS = 1000;
    static constexpr qint64 LONGEST_REFUSAL_MS = 16000;

    // Monotonic milliseconds; a test sets a clock of its own.
    using Clock = std::function<qint64()>;

    PasscodeBackoff();

    bool isRefusing() const;
    void recordWrongPasscode();
    void recordRightPasscode();
    void setClock(Clock clock);

private:
    mutable QMutex m_mutex;
    Clock m_clock;
    qint64 m_refusedUntil = 0;
    qint64 m_nextRefusalMs = FIRST_REFUSAL_MS;
    bool m_isRefusing = false;
};

} // namespace Kestrune
