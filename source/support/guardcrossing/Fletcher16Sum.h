#pragma once

#include <cstddef>
#include <cstdint>

namespace Kestrune {

// Fletcher-16 as the inguard computes it: the sums are folded every 21 bytes
// so they never overflow 16 bits, and reduced modulo 255 only at the end.
class Fletcher16Sum
{
public:
    void accumulate(unsigned char byte);
    void accumulate(unsigned char const* data, std::size_t length);
    // Reduces both sums in place; 0 exactly when both reduced sums are 0.
    unsigned short finalize();
    // The first check byte; the second is the reduced sum2 (after finalize()).
    unsigned char checkByte() const;
    unsigned short sum2() const { return m_sum2; }
    void reset();

private:
    static constexpr unsigned short FOLD_AFTER = 20;

    unsigned short m_sum1 = 0;
    unsigned short m_sum2 = 0;
    unsigned short m_count = 0;
};

} // namespace Kestrune
