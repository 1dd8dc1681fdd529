#pragma once

#include "Singleton.h"

#include <QObject>

namespace Kestrune {

// Placeholder for the application-wide key filter: for now it only receives
// the trace events.
class FrontPanelEvents : public QObject, public Quarl::Singleton<FrontPanelEvents>
{
    Q_OBJECT
public:
    explicit FrontPanelEvents(QObject* parent = nullptr);
    ~FrontPanelEvents() override;
};

} // namespace Kestrune
