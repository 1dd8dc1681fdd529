#pragma once

#include "guardcrossing/InGuardMessage.h"

#include <QByteArray>
#include <QtEndian>

#include <cstring>
#include <optional>

namespace Kestrune::PacketLayouts {

// Reads little-endian fields from a packet without ever passing its end; a
// read that would is refused and leaves the reader failed.
class WireReader
{
public:
    WireReader(unsigned char const* data, std::size_t length) : m_pData(data), m_length(length) {}

    void operator()(double& value)
    {
        quint64 bits = 0;
        read(bits);
        std::memcpy(&value, &bits, sizeof value);
    }
    void operator()(quint32& value) { read(value); }
    void operator()(quint16& value) { read(value); }
    void operator()(quint8& value) { read(value); }
    template <std::size_t N>
    void operator()(char (&text)[N])
    {
        if (take(N))
            std::memcpy(text, m_pData + m_offset - N, N);
    }
    template <class T, std::size_t N>
    void operator()(T (&values)[N])
    {
        for (T& value : values)
            (*this)(value);
    }
    void skip(std::size_t count) { take(count); }

    bool ok() const { return m_ok; }
    std::size_t offset() const { return m_offset; }
    std::size_t remaining() const { return m_ok ? m_length - m_offset : 0; }

private:
    template <class T>
    void read(T& value)
    {
        if (take(sizeof(T)))
            value = qFromLittleEndian<T>(m_pData + m_offset - sizeof(T));
    }
    bool take(std::size_t count)
    {
        if (!m_ok || count > m_length - m_offset) {
            m_ok = false;
            return false;
        }
        m_offset += count;
        return true;
    }

    unsigned char const* m_pData;
    std::size_t m_length;
    std::size_t m_offset = 0;
    bool m_ok = true;
};

// Appends fields in wire order; skipped bytes go out as zeros.
class WireWriter
{
public:
    void operator()(double value)
    {
        quint64 bits;
        std::memcpy(&bits, &value, sizeof bits);
        write(bits);
    }
    void operator()(quint32 value) { write(value); }
    void operator()(quint16 value) { write(value); }
    void operator()(quint8 value) { write(value); }
    template <std::size_t N>
    void operator()(char const (&text)[N]) { m_bytes.append(text, int(N)); }
    template <class T, std::size_t N>
    void operator()(T const (&values)[N])
    {
        for (T value : values)
            (*this)(value);
    }
    void skip(std::size_t count) { m_bytes.append(int(count), '\0'); }

    QByteArray const& bytes() const { return m_bytes; }

private:
    template <class T>
    void write(T value)
    {
        char raw[sizeof(T)];
        qToLittleEndian<T>(value, raw);
        m_bytes.append(raw, int(sizeof(T)));
    }

    QByteArray m_bytes;
};

// One field list per packet structure, in wire order, shared by the reader
// and the writer so the two directions cannot disagree.
template <class V, class M>
void layout(V& v, M& m, InGuardMessage::TIMESTAMPED_MEASUREMENT const*)
{
    v(m.reading); v(m.timeOffset);
}

template <class V, class M>
void layout(V& v, M& m, InGuardMessage::EXTENDED_MEASUREMENT const*)
{
    v(m.rms); v(m.frequency); v(m.positivePeak); v(m.negativePeak); v(m.timeOffset);
}

template <class V, class M>
void layout(V& v, M& m, InGuardMessage::SCAN_MEASUREMENT const*)
{
    v(m.firstReading); v(m.secondReading); v(m.timeOffset); v(m.firstRangeIndex); v(m.secondRangeIndex);
}

template <class V, class M>
void layout(V& v, M& m, InGuardMessage::EXTENDED_SCAN_MEASUREMENT const*)
{
    v(m.values); v(m.timeOffset); v(m.firstRangeIndex); v(m.secondRangeIndex);
}

template <class V, class M>
void layout(V& v, M& m, InGuardMessage::ADJUST_INFO const*)
{
    v(m.target); v(m.targetMinimum); v(m.targetMaximum);
    v(m.pointId); v(m.nextPointId); v(m.previousPointId); v(m.mode); v(m.rangeIndex);
    v(m.pointName); v(m.inputText); v(m.flags);
}

template <class V, class M>
void layout(V& v, M& m, InGuardMessage::CAL_INFO const*)
{
    v(m.dumpItemCount); v(m.certifiedDate); v(m.baselineDate); v(m.copyToBaselineDate); v(m.reserved);
}

template <class V, class M>
void layout(V& v, M& m, InGuardMessage::CAL_POINT_INFO const*)
{
    v(m.text); v(m.value); v(m.words);
}

template <class V, class M>
void layout(V& v, M& m, InGuardMessage::SELF_TEST_POINT_INFO const*)
{
    v(m.nominalValue); v(m.highLimit); v(m.lowLimit);
    v(m.stepId); v(m.previousStepId); v(m.nextStepId);
    v.skip(4);
    v(m.description);
}

template <class V, class M>
void layout(V& v, M& m, InGuardMessage::SELF_TEST_RESULT const*)
{
    v(m.measuredValue); v(m.percentOfLimit); v(m.pass);
}

template <class V, class M>
void layout(V& v, M& m, InGuardMessage::ERR_MESSAGE const*)
{
    v(m.errorNumber); v(m.text);
}

template <class T>
QByteArray encode(T const& structure)
{
    WireWriter writer;
    layout(writer, structure, static_cast<T const*>(nullptr));
    return writer.bytes();
}

template <class T>
std::size_t wireSize()
{
    return std::size_t(encode(T{}).size());
}

// A fixed-size packet is taken only when its length is exactly its layout's.
template <class T>
std::optional<T> decode(unsigned char const* data, std::size_t length)
{
    if (length != wireSize<T>())
        return std::nullopt;
    T structure{};
    WireReader reader(data, length);
    layout(reader, structure, static_cast<T const*>(nullptr));
    if (!reader.ok())
        return std::nullopt;
    return structure;
}

} // namespace Kestrune::PacketLayouts
