#include "RunWatch.h"

#include "queue/MeasurementQueue.h"

#include <QTimer>

#include <algorithm>
#include <limits>

namespace Kestrune {

RunWatch::RunWatch(QSharedPointer<MeasurementQueue> queue, RunDuration const& duration, QObject* parent)
    : QObject(parent)
    , m_pQueue(std::move(queue))
    , m_duration(duration)
    , m_pTimer(new QTimer(this))
{
    m_pTimer->setSingleShot(true);
    connect(m_pTimer, &QTimer::timeout, this, &RunWatch::onCheck);
}

void RunWatch::watchLatestRun()
{
    m_pTimer->stop();
    if (m_duration.waitsForOutsideEvents())
        return;
    m_run = m_pQueue->triggerRun().latest();
    m_stored = m_pQueue->numberOfMeasurements();
    m_bound = qint64(m_duration.duration().count()) + m_margin;
    m_sinceReading.start();
    lookAgain();
}

void RunWatch::onCheck()
{
    if (m_pQueue->triggerRun().state(m_run) != TriggerRun::OPEN)
        return;
    const unsigned stored = m_pQueue->numberOfMeasurements();
    if (stored != m_stored) {
        m_stored = stored;
        m_sinceReading.start();
    } else if (m_sinceReading.hasExpired(m_bound)) {
        emit runSilent();
        return;
    }
    lookAgain();
}

void RunWatch::lookAgain()
{
    const qint64 left = m_bound - m_sinceReading.elapsed();
    const qint64 wait = std::min(left, m_bound / LOOKS_PER_BOUND);
    m_pTimer->start(int(std::clamp<qint64>(wait, 1, std::numeric_limits<int>::max())));
}

} // namespace Kestrune
