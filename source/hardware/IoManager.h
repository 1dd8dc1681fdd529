#pragma once

#include "Singleton.h"

#include <QObject>

namespace Kestrune {

// Placeholder: only what start-up and shutdown need until its own work lands.
class IoManager : public QObject, public Quarl::Singleton<IoManager>
{
    Q_OBJECT
public:
    explicit IoManager(QObject* parent = nullptr);
    ~IoManager() override;

signals:
    // Emitted by the measurement queue when a reading trips a limit.
    void signalLowerLimitTripped();
    void signalUpperLimitTripped();
};

} // namespace Kestrune
