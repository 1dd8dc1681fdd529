#include "LookAndFeel.h"

#include <QLocale>

namespace Kestrune {

LookAndFeel::LookAndFeel(QObject* parent)
    : QObject(parent)
{
    // Readings are shown without group separators.
    QLocale locale(QLocale::English);
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    QLocale::setDefault(locale);
    decimalPoint = locale.decimalPoint();
}

LookAndFeel::~LookAndFeel() = default;

} // namespace Kestrune
