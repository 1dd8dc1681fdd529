#pragma once

#include "Singleton.h"

#include <QObject>

namespace Kestrune {

// Placeholder: only what start-up and shutdown need until its own work lands.
class TriggerOutput : public QObject, public Quarl::Singleton<TriggerOutput>
{
    Q_OBJECT
public:
    explicit TriggerOutput(QObject* parent = nullptr);
    ~TriggerOutput() override;
};

} // namespace Kestrune
