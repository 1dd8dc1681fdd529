#pragma once

#include "Singleton.h"

#include <QObject>

namespace Kestrune {

// Placeholder: only what start-up and shutdown need until its own work lands.
class HighSpeed : public QObject, public Quarl::Singleton<HighSpeed>
{
    Q_OBJECT
public:
    explicit HighSpeed(QObject* parent = nullptr);
    ~HighSpeed() override;
};

} // namespace Kestrune
