#pragma once

#include "Singleton.h"

#include <QObject>

namespace Kestrune {

// Placeholder: only what start-up and shutdown need until its own work lands.
class SelfTest : public QObject, public Quarl::Singleton<SelfTest>
{
    Q_OBJECT
public:
    explicit SelfTest(QObject* parent = nullptr);
    ~SelfTest() override;
};

} // namespace Kestrune
