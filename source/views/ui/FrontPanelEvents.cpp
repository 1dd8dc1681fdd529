#include "FrontPanelEvents.h"

#include "TraceEvent.h"

namespace Kestrune {

FrontPanelEvents::FrontPanelEvents(QObject* parent)
    : QObject(parent)
{
    TraceEvent::attach(this);
}

FrontPanelEvents::~FrontPanelEvents()
{
    TraceEvent::detach();
}

} // namespace Kestrune
