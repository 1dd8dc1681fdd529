#pragma once

#include "language/InternationalString.h"

#include <QEvent>
#include <QString>

class QObject;

namespace Kestrune {

// A prompt-line text (empty: clear the line) posted to the main screen from
// any thread; a positive timeout asks the receiver to clear it afterwards.
class PromptEvent : public QEvent
{
public:
    static constexpr int SELF_CANCELLING_TIMEOUT = 3000;

    PromptEvent();
    PromptEvent(QString const& text, int timeout);
    PromptEvent(PromptEvent const& other);
    PromptEvent& operator=(PromptEvent const& other);

    QString text() const { return m_text; }
    int timeout() const { return m_timeout; }
    bool isAutoClearRequested() const { return m_timeout > 0; }

    static QEvent::Type eventType();
    static bool isEvent(QEvent* event);

    static void attach(QObject* target);
    static void detach();

    static void postPrompt(INTERNATIONAL_STRING id, int timeout);
    static void postSelfCancellingPrompt(INTERNATIONAL_STRING id);
    static void postPrompt(QString const& text, int timeout);
    static void postSelfCancellingPrompt(QString const& text);
    static void clearPrompt();
    static void refreshPrompt();
    static bool isPromptEmpty();
    // The persistent translatable prompt on show; STR_NULL when there is none.
    static INTERNATIONAL_STRING standingPrompt();
    // No target and no prompt on show.
    static void reset();

private:
    QString m_text;
    int m_timeout = 0;
};

} // namespace Kestrune
