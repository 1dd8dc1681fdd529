#include "TraceEvent.h"

#include "ThreadHandOver.h"

#include <QCoreApplication>
#include <QPointer>
#include <QTime>

#include <mutex>

namespace Kestrune {

namespace {

std::mutex s_loggingMutex;
QPointer<QObject> s_pTargetWidget;
const QString FMT_TIMESTAMP = QStringLiteral("hh:mm:ss.zzz");

} // namespace

TraceEvent::TraceEvent()
    : QEvent(eventType())
{
}

TraceEvent::TraceEvent(QString const& text)
    : QEvent(eventType())
    , m_text(QStringLiteral("%1 -> %2").arg(QTime::currentTime().toString(FMT_TIMESTAMP), text))
{
}

TraceEvent::TraceEvent(TraceEvent const& other)
    : QEvent(eventType())
    , m_text(other.m_text)
{
}

TraceEvent& TraceEvent::operator=(TraceEvent const& other)
{
    m_text = other.m_text;
    return *this;
}

QEvent::Type TraceEvent::eventType()
{
    static const QEvent::Type type = QEvent::Type(QEvent::registerEventType());
    return type;
}

bool TraceEvent::isLogEvent(QEvent* event)
{
    return event != nullptr && event->type() == eventType();
}

void TraceEvent::attach(QObject* target)
{
    std::lock_guard<std::mutex> lock(s_loggingMutex);
    if (target)
        s_pTargetWidget = target;
}

void TraceEvent::detach()
{
    std::lock_guard<std::mutex> lock(s_loggingMutex);
    s_pTargetWidget.clear();
}

void TraceEvent::logEvent(QString const& text)
{
    std::lock_guard<std::mutex> lock(s_loggingMutex);
    if (s_pTargetWidget) {
        auto* event = new TraceEvent(text);
        annotateHappensBefore(event); // for KestruneApplication::notify
        QCoreApplication::postEvent(s_pTargetWidget, event, Qt::NormalEventPriority);
    }
}

} // namespace Kestrune
