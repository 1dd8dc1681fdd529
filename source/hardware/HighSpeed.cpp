/*
 * Keeps one answer, whether the fast binary mode may run, together with the format of its
 * readings. set() changes one condition bit, and the mode is on only while all the bits are set;
 * the two format setters change width and byte order. A setter that changes nothing stays silent;
 * otherwise highSpeed is emitted under the one mutex with all three values, except when a function
 * change switched the mode.
 */
#include "HighSpeed.h"

namespace Kestrune {

namespace {

// The model reaches the gate through this hook.
const bool s_isHooked =
    HighSpeedGate::installGate([]() -> HighSpeedGate* { return HighSpeed::m_pInstance; });

} // namespace

// Only the HS_ALWAYS bit starts set, so the mode stays off until the other conditions have been
// set too.
HighSpeed::HighSpeed(QObject* parent)
    : QObject(parent)
    , m_conditions(1u << HS_ALWAYS)
{
}

HighSpeed::~HighSpeed() = default;

void HighSpeed::set(HIGHSPEED_FLAG flag, bool value)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    m_conditions.set(std::size_t(flag), value);
    const bool isActivated = m_conditions.all();
    if (isActivated == m_isActivated)
        return;
    m_isActivated = isActivated;
    // A function change announces the new state itself once the new
    // operation has configured the inguard.
    if (flag != HS_FUNCTION)
        emitHighSpeed();
}

void HighSpeed::set16Bit(bool is16Bit)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    if (m_is16Bit.exchange(is16Bit) != is16Bit)
        emitHighSpeed();
}

void HighSpeed::setLittleEndian(bool isLittleEndian)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    if (m_isLittleEndian.exchange(isLittleEndian) != isLittleEndian)
        emitHighSpeed();
}

bool HighSpeed::isHighSpeedActivated() const
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    return m_isActivated;
}

bool HighSpeed::is16Bit() const
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    return m_is16Bit;
}

bool HighSpeed::is32Bit() const
{
    return !is16Bit();
}

bool HighSpeed::isLittleEndian() const
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    return m_isLittleEndian;
}

bool HighSpeed::isBigEndian() const
{
    return !isLittleEndian();
}

// Caller holds the mutex.
void HighSpeed::emitHighSpeed()
{
    emit highSpeed(m_isActivated, m_is16Bit, m_isLittleEndian);
}

} // namespace Kestrune
