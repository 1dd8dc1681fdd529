#pragma once

#include "Singleton.h"

#include <QObject>

namespace Kestrune {

// Placeholder: only what start-up and shutdown need until its own work lands.
class FrontPanelManager : public QObject, public Quarl::Singleton<FrontPanelManager>
{
    Q_OBJECT
public:
    explicit FrontPanelManager(QObject* parent = nullptr);
    ~FrontPanelManager() override;

    void initialize();
};

} // namespace Kestrune
