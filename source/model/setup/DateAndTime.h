#pragma once

#include "Singleton.h"

#include <QObject>

namespace Kestrune {

// Placeholder: only what start-up and shutdown need until its own work lands.
class DateAndTime : public QObject, public Quarl::Singleton<DateAndTime>
{
    Q_OBJECT
public:
    explicit DateAndTime(QObject* parent = nullptr);
    ~DateAndTime() override;
};

} // namespace Kestrune
