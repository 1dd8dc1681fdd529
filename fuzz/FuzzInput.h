#pragma once

#include <QByteArray>
#include <QVector>

#include <cstddef>
#include <cstdint>

namespace Fuzzing {

// One fuzz input: its first byte chooses where the rest is cut into pieces,
// so the same bytes arrive whole and in pieces of varying size.
struct SplitInput
{
    QByteArray bytes;
    QVector<int> pieces;
};

inline SplitInput splitInput(uint8_t const* data, std::size_t size)
{
    SplitInput input;
    if (size == 0)
        return input;
    const unsigned seed = data[0];
    input.bytes = QByteArray(reinterpret_cast<char const*>(data + 1), int(size - 1));
    int offset = 0;
    for (unsigned step = 0; offset < input.bytes.size(); ++step) {
        // Piece lengths 1..(seed % 29 + 1), varying with the position.
        const int length = 1 + int((seed * 7 + step * 13) % (seed % 29 + 1));
        input.pieces.append(std::min(length, int(input.bytes.size()) - offset));
        offset += input.pieces.last();
    }
    return input;
}

} // namespace Fuzzing
