// The simulated inguard's decoder of the link, in both directions: any bytes
// are cut into frames without a crash, and cutting the input into pieces
// gives the same frames as feeding it whole.
#include "FuzzInput.h"
#include "guardcrossing/FrameDecoder.h"

#include <cstdlib>

using Kestrune::FrameDecoder;

namespace {

QVector<QByteArray> describe(QVector<FrameDecoder::Frame> const& frames)
{
    QVector<QByteArray> described;
    for (FrameDecoder::Frame const& frame : frames)
        described.append(frame.header.bytes() + '|' + frame.data + '|' + QByteArray::number(frame.error));
    return described;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, std::size_t size)
{
    const Fuzzing::SplitInput input = Fuzzing::splitInput(data, size);
    for (auto direction : {FrameDecoder::FROM_INGUARD, FrameDecoder::TO_INGUARD}) {
        FrameDecoder whole(direction);
        const QVector<QByteArray> expected = describe(whole.feed(input.bytes));

        FrameDecoder pieces(direction);
        QVector<FrameDecoder::Frame> frames;
        int offset = 0;
        for (int length : input.pieces) {
            frames += pieces.feed(input.bytes.mid(offset, length));
            offset += length;
        }
        if (describe(frames) != expected)
            std::abort();
    }
    return 0;
}
