/*
 * Decides from layer settings and trigger events whether another reading may be taken. Two budgets
 * gate it: m_cycleLeft, the rest of the cycle, and m_granted, what events have let through, which
 * counts only while some layer waits. A changed count reaches the cycle budget only at the next
 * startCycle(). The caller asks isReadingAllowed() before each takeReading(), which decrements
 * m_cycleLeft without testing it for zero.
 */
#include "TriggerModel.h"

#include <limits>

namespace Kestrune::simulation {

namespace {

constexpr quint64 UNLIMITED = std::numeric_limits<quint64>::max();

quint64 saturatingProduct(quint64 a, quint64 b)
{
    // Divides before multiplying, so the overflow is found without happening.
    return b != 0 && a > UNLIMITED / b ? UNLIMITED : a * b;
}

} // namespace

void TriggerModel::selectLayer(quint32 layer)
{
    if (layer < m_layers.size())
        m_selectedLayer = layer;
}

void TriggerModel::setEventSource(quint32 source)
{
    m_layers[m_selectedLayer].source = source;
}

void TriggerModel::setCount(quint32 count)
{
    // A count of 0 becomes 1; otherwise the cycle would hold no readings and never complete.
    m_layers[m_selectedLayer].count = qMax(count, 1u);
}

void TriggerModel::setEventCount(quint32 count)
{
    m_layers[m_selectedLayer].eventCount = qMax(count, 1u);
}

void TriggerModel::setContinuous(bool isContinuous)
{
    m_isContinuous = isContinuous;
}

bool TriggerModel::isAutomatic(quint32 source)
{
    return (source & (TIMER | LINE | INTERNAL | IMMEDIATE)) != 0;
}

int TriggerModel::waitingLayer() const
{
    // Searched from the inside out. HOLD has no bits set, so it counts as waiting.
    for (int layer = TRIGGER_LAYER; layer <= ARM_2; ++layer)
        if (!isAutomatic(m_layers[size_t(layer)].source))
            return layer;
    return -1;
}

quint64 TriggerModel::readingsPerEvent(int layer) const
{
    // With counts of 5 (trigger) and 2 (arm 1), one event grants 1 reading at the trigger layer, 5
    // at arm 1 and 10 at arm 2.
    quint64 readings = 1;
    for (int inner = TRIGGER_LAYER; inner < layer; ++inner)
        readings = saturatingProduct(readings, m_layers[size_t(inner)].count);
    return readings;
}

quint64 TriggerModel::readingsPerCycle() const
{
    return saturatingProduct(readingsPerEvent(ARM_2), m_layers[ARM_2].count);
}

void TriggerModel::startCycle()
{
    m_cycleLeft = readingsPerCycle();
    m_granted = 0;
    m_events = 0;
    m_isCycleStart = true;
}

void TriggerModel::restart()
{
    m_isInitiated = m_isContinuous && m_isRepeating;
    startCycle();
}

void TriggerModel::grantEvent(int layer)
{
    if (!m_isInitiated || layer != waitingLayer())
        return;
    // With an event count of 3, the first two events are only counted and the third grants.
    if (++m_events < m_layers[size_t(layer)].eventCount)
        return;
    m_events = 0;
    const quint64 readings = readingsPerEvent(layer);
    m_granted = UNLIMITED - m_granted < readings ? UNLIMITED : m_granted + readings;
}

void TriggerModel::onLiveTrigger(quint32 code)
{
    switch (code) {
    case TRIGGER_KEY:
        // The key starts a cycle of an idle model, a digitizer's capture
        // among them, and is the event a manual layer waits for.
        if (!m_isInitiated) {
            m_isInitiated = true;
            // Must precede the grant below, because startCycle() clears m_granted.
            startCycle();
        }
        if (waitingLayer() >= 0 && (m_layers[size_t(waitingLayer())].source & MANUAL) != 0)
            grantEvent(waitingLayer());
        break;
    case BUS_TRIGGER:
        if (waitingLayer() >= 0 && (m_layers[size_t(waitingLayer())].source & BUS) != 0)
            grantEvent(waitingLayer());
        break;
    case RUN_STOP:
        m_isContinuous = !m_isContinuous;
        restart();
        break;
    case INITIATE:
    case READING:
        m_isInitiated = true;
        startCycle();
        break;
    case CONTINUOUS_ON:
        m_isContinuous = true;
        restart();
        break;
    case CONTINUOUS_OFF:
        // The running cycle goes on; takeReading() leaves the model idle once it completes.
        m_isContinuous = false;
        break;
    case ABORT:
        restart();
        break;
    default:
        // Signal and immediate overrides: one event at the named layer,
        // whatever its source.
        if (code >= SIGNAL_OVERRIDE_TRIGGER && code <= IMMEDIATE_OVERRIDE_ARM_2)
            grantEvent(int((code - SIGNAL_OVERRIDE_TRIGGER) % 3));
        break;
    }
}

bool TriggerModel::isReadingAllowed() const
{
    return m_isInitiated && m_cycleLeft > 0 && (waitingLayer() < 0 || m_granted > 0);
}

bool TriggerModel::takeReading()
{
    m_isCycleStart = false;
    // An unlimited budget is never counted down, so such a cycle does not complete.
    if (m_cycleLeft != UNLIMITED)
        --m_cycleLeft;
    if (m_granted > 0 && m_granted != UNLIMITED)
        --m_granted;
    if (m_cycleLeft > 0)
        return false;
    if (m_isContinuous && m_isRepeating)
        startCycle();
    else
        m_isInitiated = false;
    return true;
}

} // namespace Kestrune::simulation
