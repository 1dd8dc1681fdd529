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
    const auto stretch = m_duration.duration().count() + m_margin;
    m_pTimer->start(int(std::min<decltype(stretch)>(stretch, std::numeric_limits<int>::max())));
}

void RunWatch::onCheck()
{
    if (m_pQueue->triggerRun().state(m_run) != TriggerRun::OPEN)
        return;
    const unsigned stored = m_pQueue->numberOfMeasurements();
    if (stored != m_stored) {
        m_stored = stored;
        m_pTimer->start();
        return;
    }
    emit runSilent();
}

} // namespace Kestrune
