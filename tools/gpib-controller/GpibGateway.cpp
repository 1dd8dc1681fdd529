#include "GpibGateway.h"

#include "GpibBus.h"
#include "umsgx.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace {

// Waits on the bus are cut into slices so that a client that has gone is
// seen.
constexpr unsigned int SLICE_MS = 20;
constexpr unsigned int READ_CHUNK = 4096;
// The longest line the gateway keeps: one character past the instrument's
// limit, so that the instrument still refuses the line as too long.
constexpr std::size_t LINE_BOUND = ULINE_LIMIT + 1;

bool sendAll(int fd, const std::string& bytes)
{
    std::size_t sent = 0;
    while (sent < bytes.size()) {
        const ssize_t n = ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        sent += static_cast<std::size_t>(n);
    }
    return true;
}

std::string upper(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return text;
}

std::string trimmed(const std::string& text)
{
    const auto first = text.find_first_not_of(" \t\r");
    if (first == std::string::npos)
        return std::string();
    return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

} // namespace

GpibGateway::GpibGateway(gpibio::GpibController& bus, unsigned short port, const char* address)
    : m_bus(bus)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const int on = 1;
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_port = htons(port);
    socklen_t size = sizeof local;
    if (fd < 0 || ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on) < 0
        || ::inet_pton(AF_INET, address, &local.sin_addr) != 1
        || ::bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local) < 0 || ::listen(fd, SOMAXCONN) < 0
        || ::getsockname(fd, reinterpret_cast<sockaddr*>(&local), &size) < 0 || ::pipe(m_wake) < 0) {
        std::perror("gpib-controller listen");
        if (fd >= 0)
            ::close(fd);
        return;
    }
    m_listener = fd;
    m_port = ntohs(local.sin_port);
}

GpibGateway::~GpibGateway()
{
    if (m_listener < 0)
        return;
    ::close(m_listener);
    ::close(m_wake[0]);
    ::close(m_wake[1]);
}

void GpibGateway::stop()
{
    m_stop = true;
    const char byte = 1;
    if (m_wake[1] >= 0)
        (void)!::write(m_wake[1], &byte, 1);
}

void GpibGateway::run()
{
    while (listening() && !m_stop && gpibio::waitForInput(m_listener, m_wake[0])) {
        const int client = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0)
            continue;
        serve(client);
        ::close(client);
    }
}

void GpibGateway::serve(int client)
{
    m_isAutoRead = false;
    m_readTimeoutMs = DEFAULT_READ_TIMEOUT_MS;
    m_isAnswerOpen = false;
    m_isLineOpen = false;
    m_hasClientEnded = false;
    m_hasReadUnqueried = false;
    m_isLineSinceRead = false;
    m_pending.clear();
    m_handled = 0;
    m_address = gpibio::GpibController::BOARD_DEVICE;
    m_bus.setAddress(m_address);
    while (!m_stop) {
        std::size_t newline;
        while ((newline = nextLineEnd(m_handled)) != std::string::npos) {
            const bool blank = isBlank(m_handled, newline);
            // The lines of a client that has gone are not sent. A blank line
            // sends nothing and costs no look at the client: a flood of them
            // is passed over at the speed of its bytes.
            if (!blank && clientGone(client))
                return leaveInstrumentFree();
            const std::string line = m_pending.substr(m_handled, newline - m_handled);
            m_handled = newline + 1;
            if (!blank && !handleLine(client, line))
                return leaveInstrumentFree();
        }
        // Handled lines go all at once, never one by one from the front.
        m_pending.erase(0, m_handled);
        m_handled = 0;
        if (m_hasClientEnded || !gpibio::waitForInput(client, m_wake[0]) || !receive(client, 0))
            return leaveInstrumentFree();
    }
}

std::size_t GpibGateway::nextLineEnd(std::size_t from) const
{
    return m_pending.find('\n', from);
}

bool GpibGateway::isBlank(std::size_t begin, std::size_t end) const
{
    const std::size_t text = m_pending.find_first_not_of(" \t\r", begin);
    return text == std::string::npos || text >= end;
}

bool GpibGateway::hasLineToSend() const
{
    for (std::size_t begin = m_handled, end; (end = nextLineEnd(begin)) != std::string::npos; begin = end + 1)
        if (!isBlank(begin, end))
            return true;
    return false;
}

bool GpibGateway::receive(int client, int flags)
{
    char bytes[READ_CHUNK];
    ssize_t n;
    do
        n = ::recv(client, bytes, sizeof bytes, flags);
    while (n < 0 && errno == EINTR);
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
        return false;
    if (n <= 0) {
        m_hasClientEnded = true;
        return false;
    }
    keep(bytes, static_cast<std::size_t>(n));
    return true;
}

void GpibGateway::keep(const char* bytes, std::size_t count)
{
    while (count > 0) {
        const char* newline = static_cast<const char*>(std::memchr(bytes, '\n', count));
        const std::size_t text = newline != nullptr ? static_cast<std::size_t>(newline - bytes) : count;
        const std::size_t lineStart = m_pending.rfind('\n');
        const std::size_t begun = m_pending.size() - (lineStart == std::string::npos ? 0 : lineStart + 1);
        m_pending.append(bytes, std::min(text, LINE_BOUND - std::min(begun, LINE_BOUND)));
        if (newline == nullptr)
            return;
        m_pending += '\n';
        bytes += text + 1;
        count -= text + 1;
    }
}

// Lines queued before the wait began (a script sent in one piece) wait for
// its end; a line the client starts sending after it shows that the client
// no longer reads the answer: it has given up, as a client on the bus
// itself would, and sends its next message.
bool GpibGateway::clientMovedOn(int client, std::size_t queuedBefore)
{
    if (!receive(client, MSG_DONTWAIT))
        return false;
    // A line begun before the wait is not a new one.
    std::size_t newLines = queuedBefore;
    if (queuedBefore > 0 && m_pending[queuedBefore - 1] != '\n') {
        newLines = m_pending.find('\n', queuedBefore);
        if (newLines == std::string::npos)
            return false;
        ++newLines;
    }
    return m_pending.find('\n', newLines) != std::string::npos;
}

// An answer the client left before its end, a line the instrument has not
// taken whole, or lines not yet sent, whose forerunners may still wait in the
// instrument, would hold it up: it is still busy with the client's messages.
// Readings the client armed and left unread would go to the next client's
// reads. The next client finds it cleared. A client whose last line went out
// after its last read is not cleared for its readings alone: the clear would
// drop that line if the instrument had not taken it in yet.
void GpibGateway::leaveInstrumentFree()
{
    const bool isReadingLeft = m_hasReadUnqueried && !m_isLineSinceRead;
    if (m_isAnswerOpen || m_isLineOpen || hasLineToSend() || isReadingLeft)
        m_bus.clear();
    m_isAnswerOpen = false;
    m_isLineOpen = false;
    // What the client left unhandled is not kept for the next one.
    std::string().swap(m_pending);
    m_handled = 0;
}

bool GpibGateway::handleLine(int client, const std::string& rawLine)
{
    std::string line = rawLine;
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    if (line.compare(0, 2, "++") == 0)
        return gatewayCommand(client, trimmed(line.substr(2)));
    // The gateway is the system controller: remote enable stays asserted,
    // also on a bus that came up after the client did.
    m_bus.setRen(true);
    if (!writeLine(client, line))
        return false;
    if (line.find('?') != std::string::npos)
        return passAnswer(client, AnswerEnd::END_OR_LINE_END, readWaitMs);
    if (m_isAutoRead) {
        m_hasReadUnqueried = true;
        return passAnswer(client, AnswerEnd::END_OR_LINE_END, m_readTimeoutMs);
    }
    return true;
}

// What the instrument has not taken when a slice ends is sent again in the
// next, up to the write wait.
bool GpibGateway::writeLine(int client, const std::string& line)
{
    m_isLineOpen = true;
    m_isLineSinceRead = true;
    std::string rest = line + "\n";
    for (unsigned int waited = 0; waited < writeWaitMs; waited += SLICE_MS) {
        const long taken = m_bus.write(rest, true, std::min(SLICE_MS, writeWaitMs - waited));
        // No bus: the line goes nowhere.
        rest.erase(0, taken < 0 ? rest.size() : static_cast<std::size_t>(taken));
        if (rest.empty()) {
            m_isLineOpen = false;
            return true;
        }
        if (clientGone(client))
            return false;
    }
    return true;
}

bool GpibGateway::gatewayCommand(int client, const std::string& command)
{
    const std::string word = upper(command);
    if (word == "READ" || word == "READ EOI") {
        m_hasReadUnqueried = true;
        return passAnswer(client, word == "READ EOI" ? AnswerEnd::END : AnswerEnd::END_OR_LINE_END, m_readTimeoutMs);
    }
    if (word == "READ_TMO_MS")
        return sendAll(client, std::to_string(m_readTimeoutMs) + "\n");
    if (word == "AUTO")
        return sendAll(client, m_isAutoRead ? "1\n" : "0\n");
    if (word == "SPOLL")
        return answerNumber(client, m_bus.serialPoll());
    if (word == "ADDR")
        return answerNumber(client, m_address == gpibio::GpibController::BOARD_DEVICE ? m_bus.deviceAddress() : m_address);
    if (word.compare(0, 12, "READ_TMO_MS ") == 0)
        setReadTimeout(trimmed(word.substr(12)));
    else if (word.compare(0, 5, "ADDR ") == 0)
        setAddress(trimmed(word.substr(5)));
    else if (word == "AUTO 0" || word == "AUTO 1")
        m_isAutoRead = word.back() == '1';
    else if (word == "CLR")
        m_bus.clear();
    else if (word == "TRG")
        m_bus.trigger();
    else if (word == "IFC")
        m_bus.interfaceClear();
    else if (word == "LOC")
        m_bus.goToLocal();
    else if (word == "LLO")
        m_bus.localLockout();
    return true;
}

// The client's next line goes to the instrument only once this answer has
// ended, waitMs has run out, or the client has sent a line since the wait
// began: a line sent meanwhile interrupts the answer. Everything the client
// had sent when the read began is queued first, so that only what comes
// later counts as sent after it. The wait looks at the client between
// slices.
bool GpibGateway::passAnswer(int client, AnswerEnd end, unsigned int waitMs)
{
    m_isAnswerOpen = true;
    m_isLineSinceRead = false;
    while (receive(client, MSG_DONTWAIT))
        continue;
    const std::size_t queuedBefore = m_pending.size();
    bool isAnswerBegun = false;
    unsigned int silent = 0;
    while (!m_stop && silent < waitMs) {
        const unsigned int slice = std::min(SLICE_MS, waitMs - silent);
        const gpibio::BusRead part = m_bus.read(READ_CHUNK, slice);
        if (!part.bytes.empty()) {
            silent = 0;
            isAnswerBegun = true;
            if (!sendAll(client, part.bytes))
                return false;
        }
        if (part.end || (end == AnswerEnd::END_OR_LINE_END && !part.bytes.empty() && part.bytes.back() == '\n')) {
            m_isAnswerOpen = false;
            return true;
        }
        if (part.timedOut) {
            silent += slice;
            if (clientGone(client))
                return false;
            if (clientMovedOn(client, queuedBefore))
                break;
        }
    }
    // An answer left before its end gets a line end of its own: the next
    // answer the client reads never runs on from it. A read up to END only
    // passes bytes as they are.
    return !isAnswerBegun || end == AnswerEnd::END || sendAll(client, "\n");
}

// A broken link, or a client that has ended its side (socat does once it has
// sent), whatever it sent before, while another client waits to be served:
// nobody waits for the answer or for the lines still to go out.
bool GpibGateway::clientGone(int client) const
{
    pollfd link{client, POLLRDHUP, 0};
    if (::poll(&link, 1, 0) < 0)
        return errno != EINTR;
    if (link.revents & (POLLERR | POLLHUP | POLLNVAL))
        return true;
    if (!(link.revents & POLLRDHUP))
        return false;
    pollfd newcomer{m_listener, POLLIN, 0};
    return ::poll(&newcomer, 1, 0) > 0;
}

namespace {

// A decimal count from first to last, or -1.
long long countIn(const std::string& value, unsigned long long first, unsigned long long last)
{
    char* end = nullptr;
    errno = 0;
    const unsigned long long count = std::strtoull(value.c_str(), &end, 10);
    if (value.empty() || !std::isdigit(static_cast<unsigned char>(value[0])) || *end != '\0' || errno != 0
        || count < first || count > last)
        return -1;
    return static_cast<long long>(count);
}

} // namespace

// N milliseconds, 1 or more; anything else leaves the time-out as it was.
void GpibGateway::setReadTimeout(const std::string& value)
{
    const long long ms = countIn(value, 1, std::numeric_limits<unsigned int>::max());
    if (ms > 0)
        m_readTimeoutMs = static_cast<unsigned int>(ms);
}

// A primary address, 0 to 30; anything else leaves the address as it was.
void GpibGateway::setAddress(const std::string& value)
{
    const long long address = countIn(value, 0, MAX_ADDRESS);
    if (address < 0)
        return;
    m_address = static_cast<int>(address);
    m_bus.setAddress(m_address);
}

// A number the bus gave; nothing when it gave none (no device answered).
bool GpibGateway::answerNumber(int client, int number)
{
    return number < 0 || sendAll(client, std::to_string(number) + "\n");
}
