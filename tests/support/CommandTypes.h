#pragma once

#include "guardcrossing/InGuardMessage.h"

#include <QVector>

namespace Testing {

// The message types of commands, in the order the inguard received them.
inline QVector<unsigned short> typesOf(QVector<Kestrune::InGuardMessage> const& messages)
{
    QVector<unsigned short> types;
    for (Kestrune::InGuardMessage const& message : messages)
        types.append(message.type());
    return types;
}

} // namespace Testing
