#pragma once

#include "PromptEvent.h"

#include <QEvent>
#include <QObject>
#include <QStringList>

namespace Testing {

// Stands in for the main screen: records the errors and prompts it is sent.
class RecordingScreen : public QObject
{
    Q_OBJECT
public:
    QStringList errors;
    QStringList fatalErrors;
    QStringList prompts;
    QList<int> promptTimeouts;

public slots:
    void onShowErrorMessage(QString const& text) { errors.append(text); emit received(); }
    void onShowFatalErrorMessage(QString const& text) { fatalErrors.append(text); emit received(); }

signals:
    void received();

protected:
    bool event(QEvent* event) override
    {
        if (Kestrune::PromptEvent::isEvent(event)) {
            auto* prompt = static_cast<Kestrune::PromptEvent*>(event);
            prompts.append(prompt->text());
            promptTimeouts.append(prompt->timeout());
            emit received();
            return true;
        }
        return QObject::event(event);
    }
};

} // namespace Testing
