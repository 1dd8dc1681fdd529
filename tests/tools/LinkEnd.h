#pragma once

#include "guardcrossing/FrameDecoder.h"

#include <QByteArray>

#include <chrono>
#include <deque>
#include <optional>

namespace Testing {

// The instrument's end of a simulated guard-crossing link: writes commands
// and waits, with a deadline, for the frames that come back.
class LinkEnd
{
public:
    explicit LinkEnd(int descriptor);

    bool write(QByteArray const& bytes);
    // The next frame, or nothing when none arrives before the deadline.
    std::optional<Kestrune::FrameDecoder::Frame> next(std::chrono::milliseconds deadline = std::chrono::seconds(5));
    // Skips frames until one of `type` arrives.
    std::optional<Kestrune::FrameDecoder::Frame> nextOf(unsigned short type,
                                                        std::chrono::milliseconds deadline = std::chrono::seconds(5));

private:
    int m_descriptor;
    Kestrune::FrameDecoder m_decoder{Kestrune::FrameDecoder::FROM_INGUARD};
    std::deque<Kestrune::FrameDecoder::Frame> m_frames;
};

} // namespace Testing
