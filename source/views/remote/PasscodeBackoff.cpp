/*
 * Keeps a deadline and the next delay behind one mutex; recordWrongPasscode moves both on,
 * isRefusing compares the deadline with the clock, and recordRightPasscode resets the delay.
 */
#include "PasscodeBackoff.h"

#include <QElapsedTimer>

#include <algorithm>

namespace Kestrune {

namespace {

qint64 monotonicMilliseconds()
{
    static const QElapsedTimer s_start = [] {
        QElapsedTimer timer;
        timer.start();
        return timer;
    }();
    return s_start.elapsed();
}

} // namespace

PasscodeBackoff::PasscodeBackoff()
    : m_clock(monotonicMilliseconds)
{
}

bool PasscodeBackoff::isRefusing() const
{
    QMutexLocker locker(&m_mutex);
    return m_isRefusing && m_clock() < m_refusedUntil;
}

void PasscodeBackoff::recordWrongPasscode()
{
    QMutexLocker locker(&m_mutex);
    m_isRefusing = true;
    // Successive wrong passcodes refuse for 1000, 2000, 4000, 8000 and then 16000 ms; waiting a
    // refusal out does not shorten the next.
    m_refusedUntil = m_clock() + m_nextRefusalMs;
    m_nextRefusalMs = std::min(m_nextRefusalMs * 2, LONGEST_REFUSAL_MS);
}

void PasscodeBackoff::recordRightPasscode()
{
    QMutexLocker locker(&m_mutex);
    m_isRefusing = false;
    m_nextRefusalMs = FIRST_REFUSAL_MS;
}

void PasscodeBackoff::setClock(Clock clock)
{
    QMutexLocker locker(&m_mutex);
    m_clock = clock ? std::move(clock) : Clock(monotonicMilliseconds);
}

} // namespace Kestrune
