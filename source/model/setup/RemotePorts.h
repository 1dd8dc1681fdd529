#pragma once

#include "Singleton.h"

#include <QObject>

namespace Kestrune {

// Placeholder: only what start-up and shutdown need until its own work lands.
class RemotePorts : public QObject, public Quarl::Singleton<RemotePorts>
{
    Q_OBJECT
public:
    explicit RemotePorts(QObject* parent = nullptr);
    ~RemotePorts() override;
};

} // namespace Kestrune
