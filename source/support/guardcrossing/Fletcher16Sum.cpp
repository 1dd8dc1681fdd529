#include "guardcrossing/Fletcher16Sum.h"

#include <initializer_list>

namespace Kestrune {

namespace {

unsigned short fold(unsigned short sum)
{
    return static_cast<unsigned short>((sum >> 8) + (sum & 0xFF));
}

} // namespace

void Fletcher16Sum::accumulate(unsigned char byte)
{
    if (m_count > FOLD_AFTER) {
        m_sum1 = fold(m_sum1);
        m_sum2 = fold(m_sum2);
        m_count = 0;
    }
    m_sum1 = static_cast<unsigned short>(m_sum1 + byte);
    m_sum2 = static_cast<unsigned short>(m_sum2 + m_sum1);
    ++m_count;
}

void Fletcher16Sum::accumulate(unsigned char const* data, std::size_t length)
{
    for (std::size_t i = 0; i < length; ++i)
        accumulate(data[i]);
}

unsigned short Fletcher16Sum::finalize()
{
    for (unsigned short* sum : {&m_sum1, &m_sum2}) {
        *sum = fold(*sum);
        if (*sum > 254)
            *sum = static_cast<unsigned short>(*sum - 255);
    }
    return static_cast<unsigned short>(m_sum1 | (m_sum2 << 8));
}

unsigned char Fletcher16Sum::checkByte() const
{
    const unsigned t = 255u - (m_sum2 & 0xFFu);
    unsigned c0 = (t - m_sum1) & 0xFFu;
    if (m_sum1 > t)
        c0 = (c0 - 1u) & 0xFFu;
    return static_cast<unsigned char>(c0);
}

void Fletcher16Sum::reset()
{
    m_sum1 = 0;
    m_sum2 = 0;
    m_count = 0;
}

} // namespace Kestrune
