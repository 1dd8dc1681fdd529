#pragma once

#include "QueuedType.h"

#include <QEvent>
#include <QMetaType>
#include <QString>

class QObject;

namespace Kestrune {

// A time-stamped diagnostic text posted to an attached widget.
class TraceEvent : public QEvent
{
public:
    TraceEvent();
    explicit TraceEvent(QString const& text);
    TraceEvent(TraceEvent const& other);
    TraceEvent& operator=(TraceEvent const& other);

    QString getLogText() const { return m_text; }

    static QEvent::Type eventType();
    static bool isLogEvent(QEvent* event);
    static void attach(QObject* target);
    static void detach();
    static void logEvent(QString const& text);

private:
    QString m_text;
};

} // namespace Kestrune

KESTRUNE_DECLARE_QUEUED_TYPE(Kestrune::TraceEvent)
