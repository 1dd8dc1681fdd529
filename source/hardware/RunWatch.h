#pragma once

#include "RunDuration.h"

#include <QElapsedTimer>
#include <QObject>
#include <QSharedPointer>

class QTimer;

namespace Kestrune {

class MeasurementQueue;

// Notices a trigger run whose readings stopped coming: a frame lost whole on
// the link leaves nothing behind to say so. While a run that needs no event
// from outside is open, a reading must come within as long as its readings
// may take, and the inguard's answer time on top, of its start and of the
// reading before. Lives on the I/O thread.
class RunWatch : public QObject
{
    Q_OBJECT
public:
    static constexpr int MARGIN_MS = 10000;

    // `duration` follows the settings sent to the inguard; it outlives the
    // watch.
    RunWatch(QSharedPointer<MeasurementQueue> queue, RunDuration const& duration, QObject* parent = nullptr);

    void setMargin(int milliseconds) { m_margin = milliseconds; }
    // The run opened last has just been asked of the inguard.
    void watchLatestRun();

signals:
    // A stretch passed without a reading while the run was open.
    void runSilent();

private slots:
    void onCheck();

private:
    // Looks for readings this many times within the bound, so that one is
    // seen at most a tenth of the bound late.
    static constexpr qint64 LOOKS_PER_BOUND = 10;
    void lookAgain();

    QSharedPointer<MeasurementQueue> m_pQueue;
    RunDuration const& m_duration;
    QTimer* m_pTimer;
    int m_margin = MARGIN_MS;
    unsigned m_run = 0;
    unsigned m_stored = 0;
    qint64 m_bound = 0;
    QElapsedTimer m_sinceReading;
};

} // namespace Kestrune
