#pragma once

#include "Singleton.h"

#include <QObject>

namespace Kestrune {

// Placeholder: only what start-up and shutdown need until its own work lands.
class RemoteManager : public QObject, public Quarl::Singleton<RemoteManager>
{
    Q_OBJECT
public:
    explicit RemoteManager(QObject* parent = nullptr);
    ~RemoteManager() override;
};

} // namespace Kestrune
