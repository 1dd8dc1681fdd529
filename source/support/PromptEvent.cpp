#include "PromptEvent.h"

#include "Errors.h"
#include "ThreadHandOver.h"
#include "language/Language.h"

#include <QCoreApplication>
#include <QPointer>

#include <atomic>
#include <mutex>

namespace Kestrune {

namespace {

std::mutex s_promptMutex;
QPointer<QObject> s_pTargetWidget;
// Id of the persistent translatable prompt on show; STR_NULL otherwise.
std::atomic<int> m_stringIndex{STR_NULL};

// Caller holds s_promptMutex.
void postToTarget(QString const& text, int timeout)
{
    if (s_pTargetWidget) {
        auto* event = new PromptEvent(text, timeout);
        annotateHappensBefore(event); // for KestruneApplication::notify
        QCoreApplication::postEvent(s_pTargetWidget, event, Qt::HighEventPriority);
    }
}

} // namespace

PromptEvent::PromptEvent()
    : QEvent(eventType())
{
}

PromptEvent::PromptEvent(QString const& text, int timeout)
    : QEvent(eventType())
    , m_text(text)
    , m_timeout(timeout)
{
}

PromptEvent::PromptEvent(PromptEvent const& other)
    : QEvent(eventType())
    , m_text(other.m_text)
    , m_timeout(other.m_timeout)
{
}

PromptEvent& PromptEvent::operator=(PromptEvent const& other)
{
    m_text = other.m_text;
    m_timeout = other.m_timeout;
    return *this;
}

QEvent::Type PromptEvent::eventType()
{
    static const QEvent::Type type = QEvent::Type(QEvent::registerEventType());
    return type;
}

bool PromptEvent::isEvent(QEvent* event)
{
    return event != nullptr && event->type() == eventType();
}

void PromptEvent::attach(QObject* target)
{
    std::lock_guard<std::mutex> lock(s_promptMutex);
    s_pTargetWidget = target;
}

void PromptEvent::detach()
{
    std::lock_guard<std::mutex> lock(s_promptMutex);
    s_pTargetWidget.clear();
}

void PromptEvent::postPrompt(INTERNATIONAL_STRING id, int timeout)
{
    std::lock_guard<std::mutex> lock(s_promptMutex);
    if (id == m_stringIndex)
        return;
    m_stringIndex = timeout > 0 ? STR_NULL : id;
    postToTarget(language::translateToString(id), timeout);
}

void PromptEvent::postSelfCancellingPrompt(INTERNATIONAL_STRING id)
{
    postPrompt(id, SELF_CANCELLING_TIMEOUT);
}

void PromptEvent::postPrompt(QString const& text, int timeout)
{
    std::lock_guard<std::mutex> lock(s_promptMutex);
    m_stringIndex = STR_NULL;
    postToTarget(text, timeout);
}

void PromptEvent::postSelfCancellingPrompt(QString const& text)
{
    postPrompt(text, SELF_CANCELLING_TIMEOUT);
}

void PromptEvent::clearPrompt()
{
    postPrompt(QString(), 0);
    postClearError();
}

void PromptEvent::refreshPrompt()
{
    const auto id = INTERNATIONAL_STRING(m_stringIndex.load());
    postPrompt(language::translateToString(id), 0);
}

bool PromptEvent::isPromptEmpty()
{
    return m_stringIndex == STR_NULL;
}

INTERNATIONAL_STRING PromptEvent::standingPrompt()
{
    return INTERNATIONAL_STRING(m_stringIndex.load());
}

void PromptEvent::reset()
{
    std::lock_guard<std::mutex> lock(s_promptMutex);
    s_pTargetWidget.clear();
    m_stringIndex = STR_NULL;
}

} // namespace Kestrune
