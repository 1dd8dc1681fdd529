#pragma once

#include "Singleton.h"

#include <QObject>

namespace Kestrune {

// Placeholder: only what start-up and shutdown need until its own work lands.
class LookAndFeel : public QObject, public Quarl::Singleton<LookAndFeel>
{
    Q_OBJECT
public:
    explicit LookAndFeel(QObject* parent = nullptr);
    ~LookAndFeel() override;
};

} // namespace Kestrune
