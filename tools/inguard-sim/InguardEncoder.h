#pragma once

#include "guardcrossing/InGuardReplies.h"
#include "guardcrossing/PacketLayouts.h"

#include <QByteArray>
#include <QString>
#include <QVector>

namespace Kestrune::simulation {

// The wire bytes of everything the inguard sends, built on the instrument's
// own message and packet code.
namespace InguardEncoder {

using Kestrune::InGuardMessage;
using Kestrune::MESSAGE_TYPE;

QByteArray message(MESSAGE_TYPE type, InGuardMessage::PAYLOAD const& payload = {});
QByteArray word(MESSAGE_TYPE type, quint32 value);
QByteArray real(MESSAGE_TYPE type, double value);

// A header and its packet; `data` is sent as it is.
QByteArray block(MESSAGE_TYPE type, QByteArray const& data);
QByteArray idList(MESSAGE_TYPE type, QVector<quint16> const& ids);
QByteArray stepsList(QVector<quint16> const& ids, QVector<QString> const& names);
QByteArray bulk64(QVector<InGuardMessage::TIMESTAMPED_MEASUREMENT> const& records);
// Raw 32-bit samples, each the reading over `scale`, with its time word when
// time stamps are on.
QByteArray bulk32(QVector<InGuardMessage::TIMESTAMPED_MEASUREMENT> const& records, double scale, bool isTimestamped);

template <class T>
QByteArray packet(MESSAGE_TYPE type, T const& structure)
{
    return block(type, Kestrune::PacketLayouts::encode(structure));
}

} // namespace InguardEncoder

} // namespace Kestrune::simulation
