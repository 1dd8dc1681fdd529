#pragma once

#include "Singleton.h"

#include <QObject>

namespace Kestrune {

// Placeholder: only what start-up and shutdown need until its own work lands.
class FunctionManager : public QObject, public Quarl::Singleton<FunctionManager>
{
    Q_OBJECT
public:
    explicit FunctionManager(QObject* parent = nullptr);
    ~FunctionManager() override;
};

} // namespace Kestrune
