#pragma once

#include "Singleton.h"

#include <QObject>

namespace Kestrune {

// Placeholder: only what start-up and shutdown need until its own work lands.
class ShuntPropertyList : public QObject, public Quarl::Singleton<ShuntPropertyList>
{
    Q_OBJECT
public:
    explicit ShuntPropertyList(QObject* parent = nullptr);
    ~ShuntPropertyList() override;
};

} // namespace Kestrune
