// Follows a program message byte by byte so that the bytes of a # definite-
// length block are known as data: a newline, CR, ETX or DC4 among them ends
// nothing. Quoted strings are followed too, so that a # inside one starts no
// block. An indefinite block (#0) is not followed: it ends at the line end.
#pragma once

class BlockTracker
{
public:
    void reset();
    // Whether the next byte belongs to a block's data.
    bool inData() const { return m_state == State::DATA; }
    // Takes the next byte of the message.
    void take(unsigned char c);

private:
    enum class State { NONE, HASH, DIGITS, DATA };

    State m_state = State::NONE;
    unsigned char m_quote = 0;
    int m_digits = 0;
    unsigned long m_left = 0;
};
