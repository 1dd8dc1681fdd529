#pragma once

#include "Singleton.h"

#include <QObject>

namespace Kestrune {

// Placeholder: only what start-up and shutdown need until its own work lands.
class RemoteStorage : public QObject, public Quarl::Singleton<RemoteStorage>
{
    Q_OBJECT
public:
    explicit RemoteStorage(QObject* parent = nullptr);
    ~RemoteStorage() override;
};

} // namespace Kestrune
