/*
 * Steps through four states, one byte at a time: a # outside quotes, the count digit, that many
 * length digits, then the data bytes, after which the next # is awaited.
 */
#include "BlockTracker.h"

void BlockTracker::reset()
{
    m_state = State::NONE;
    m_quote = 0;
    m_digits = 0;
    m_left = 0;
}

void BlockTracker::take(unsigned char c)
{
    switch (m_state) {
    case State::DATA:
        if (--m_left == 0)
            m_state = State::NONE;
        return;
    case State::HASH:
        // #1 to #9 give the number of length digits; #0, #H, #B, #Q start no
        // definite-length block.
        m_state = (c >= '1' && c <= '9') ? State::DIGITS : State::NONE;
        m_digits = c - '0';
        m_left = 0;
        return;
    case State::DIGITS:
        if (c < '0' || c > '9') {
            m_state = State::NONE;
            return;
        }
        // For #212 the count 2 brings in 1 and then 12, so twelve data bytes follow; nine digits
        // at most stay below 2^32.
        m_left = m_left * 10 + (c - '0');
        if (--m_digits == 0)
            m_state = m_left > 0 ? State::DATA : State::NONE;
        return;
    case State::NONE:
        break;
    }
    if (m_quote) {
        if (c == m_quote)
            m_quote = 0;
    } else if (c == '"' || c == '\'') {
        m_quote = c;
    } else if (c == '#') {
        m_state = State::HASH;
    }
}
