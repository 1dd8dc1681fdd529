#pragma once

#include "Singleton.h"

#include <QChar>
#include <QObject>

namespace Kestrune {

// Placeholder: only what start-up, shutdown and the display formatters need
// until its own work lands.
class LookAndFeel : public QObject, public Quarl::Singleton<LookAndFeel>
{
    Q_OBJECT
public:
    explicit LookAndFeel(QObject* parent = nullptr);
    ~LookAndFeel() override;

    // The decimal point of the number locale, read by every display formatter.
    inline static QChar decimalPoint = QLatin1Char('.');
};

} // namespace Kestrune
