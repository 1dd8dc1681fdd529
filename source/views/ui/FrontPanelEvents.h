#pragma once

#include "Singleton.h"

#include <QObject>

namespace Kestrune {

// Placeholder for the application-wide key filter: for now it receives the
// trace events and declares the trigger and run/stop key requests that the
// I/O manager relays to the inguard.
class FrontPanelEvents : public QObject, public Quarl::Singleton<FrontPanelEvents>
{
    Q_OBJECT
public:
    explicit FrontPanelEvents(QObject* parent = nullptr);
    ~FrontPanelEvents() override;

signals:
    void hardButtonTriggerEvent();
    void runStopTriggerEvent();
};

} // namespace Kestrune
