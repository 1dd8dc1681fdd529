#include "LinkEnd.h"

#include <poll.h>
#include <unistd.h>

namespace Testing {

using Clock = std::chrono::steady_clock;

LinkEnd::LinkEnd(int descriptor)
    : m_descriptor(descriptor)
{
}

bool LinkEnd::write(QByteArray const& bytes)
{
    return ::write(m_descriptor, bytes.constData(), std::size_t(bytes.size())) == bytes.size();
}

std::optional<Kestrune::FrameDecoder::Frame> LinkEnd::next(std::chrono::milliseconds deadline)
{
    const Clock::time_point end = Clock::now() + deadline;
    while (m_frames.empty()) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now());
        pollfd descriptor{m_descriptor, POLLIN, 0};
        if (left.count() <= 0 || ::poll(&descriptor, 1, int(left.count())) <= 0)
            return std::nullopt;
        char bytes[4096];
        const ssize_t count = ::read(m_descriptor, bytes, sizeof bytes);
        if (count <= 0)
            return std::nullopt;
        for (auto const& frame : m_decoder.feed(QByteArray(bytes, int(count))))
            m_frames.push_back(frame);
    }
    Kestrune::FrameDecoder::Frame frame = m_frames.front();
    m_frames.pop_front();
    return frame;
}

std::optional<Kestrune::FrameDecoder::Frame> LinkEnd::nextOf(unsigned short type, std::chrono::milliseconds deadline)
{
    const Clock::time_point end = Clock::now() + deadline;
    while (Clock::now() < end) {
        auto frame = next(std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()));
        if (!frame || (frame->error == 0 && frame->header.type() == type))
            return frame;
    }
    return std::nullopt;
}

} // namespace Testing
