// A LAN/GPIB gateway on the fake board's controller side: one TCP client at
// a time on 127.0.0.1, the others waiting their turn in the listener's
// backlog. Each line the client writes goes to the instrument as one write
// with EOI. After a query (a line holding '?') the gateway addresses the
// instrument to talk and passes on what it says, as it comes,
// up to END or a line end; in auto mode it does so after every line. A read
// also ends when the instrument stays silent for the read wait (after a
// query) or for the client's read time-out (any other read), or once the
// client sends a line after the read began: it no longer reads that answer,
// and what it got of it ends at a line end of the gateway's, so that every
// answer the client reads ends at its own line end. Lines the client had
// sent before the read began (all that waited for the gateway then, however
// many receives they take) wait for its end, so a script sent in one piece
// gets every answer. Blank lines are dropped. Between reads the gateway
// takes nothing from the instrument. A line is kept up to the instrument's
// line limit and one character more, the rest of it dropped: the instrument
// refuses it as too long, as it would the whole line, and a client that
// never ends its line holds no memory.
// A client that leaves before an answer's end, or before all its lines went
// out, leaves the instrument cleared for the next one. Lines starting with
// "++" are the gateway's own: ++read [eoi] (one read, up to a line end or
// END; with eoi up to END only; for what the instrument says without a
// query), ++read_tmo_ms N (the read time-out; ++read_tmo_ms alone answers
// it), ++auto 0|1 (auto mode off or on; ++auto alone answers it), ++addr N
// (the primary address, 0-30, that lines, reads, ++spoll, ++clr, ++trg and
// ++loc go to; ++addr alone answers it), ++spoll (answers the serial-poll
// byte in decimal; nothing when no device answers), ++clr, ++trg, ++ifc,
// ++loc, ++llo. Every client starts with auto mode off, whatever the
// instrument's language, with the default read time-out, and addressing the
// instrument at its own address: a line that is not a query brings nothing
// back.
#pragma once

#include "GpibController.h"

#include <atomic>
#include <string>

class GpibGateway
{
public:
    static constexpr unsigned short DEFAULT_PORT = 1234;
    // A client's read time-out until it sets one: short of the time-outs
    // clients commonly give up after, so that a read that finds nothing has
    // ended when the client sends its next line.
    static constexpr unsigned int DEFAULT_READ_TIMEOUT_MS = 1000;
    static constexpr int MAX_ADDRESS = 30;

    // Listens on address:port (port 0: any free one).
    GpibGateway(gpibio::GpibController& bus, unsigned short port, const char* address = "127.0.0.1");
    ~GpibGateway();
    GpibGateway(const GpibGateway&) = delete;
    GpibGateway& operator=(const GpibGateway&) = delete;

    bool listening() const { return m_listener >= 0; }
    unsigned short port() const { return m_port; }

    // Serves clients until stop().
    void run();
    void stop();

    // How long the read after a query waits for the instrument's next byte
    // (10 s) and a write for the instrument to take a line (10 s).
    std::atomic<unsigned int> readWaitMs{10000};
    std::atomic<unsigned int> writeWaitMs{10000};

private:
    void serve(int client);
    // Where the next line of m_pending from `from` on ends; npos when none
    // has ended yet.
    std::size_t nextLineEnd(std::size_t from) const;
    // Whether m_pending holds nothing but blanks from begin to end.
    bool isBlank(std::size_t begin, std::size_t end) const;
    // A line not yet handled would go to the instrument.
    bool hasLineToSend() const;
    // False when the client has gone.
    bool handleLine(int client, const std::string& line);
    bool gatewayCommand(int client, const std::string& command);
    // False when the client has gone before the instrument took the line.
    bool writeLine(int client, const std::string& line);
    // What ends an answer: END alone (++read eoi), or END or a line end.
    enum class AnswerEnd { END, END_OR_LINE_END };
    bool passAnswer(int client, AnswerEnd end, unsigned int waitMs);
    bool clientGone(int client) const;
    // One receive of what the client sent into m_pending (flags: those of
    // recv); false when nothing waited (MSG_DONTWAIT), or the client has
    // ended its side or gone.
    bool receive(int client, int flags);
    // Appends bytes to m_pending, the line in progress bounded.
    void keep(const char* bytes, std::size_t count);
    // True when the client has sent a line that was not queued (queuedBefore
    // bytes of m_pending) when a read began.
    bool clientMovedOn(int client, std::size_t queuedBefore);
    void leaveInstrumentFree();
    void setReadTimeout(const std::string& value);
    void setAddress(const std::string& value);
    bool answerNumber(int client, int number);

    gpibio::GpibController& m_bus;
    int m_listener = -1;
    int m_wake[2] = {-1, -1};
    unsigned short m_port = 0;
    std::atomic<bool> m_stop{false};
    // The client's own ++auto and ++read_tmo_ms choices.
    bool m_isAutoRead = false;
    unsigned int m_readTimeoutMs = DEFAULT_READ_TIMEOUT_MS;
    // The client's ++addr choice; until it makes one, the instrument on the
    // bus whatever its address.
    int m_address = gpibio::GpibController::BOARD_DEVICE;
    // A read for the client ended short of its answer's end.
    bool m_isAnswerOpen = false;
    // The instrument has not taken all of the client's last line.
    bool m_isLineOpen = false;
    // The client read output it had not asked for (++read, ++auto): readings
    // it armed and did not read may be left in the instrument.
    bool m_hasReadUnqueried = false;
    // A line went out since the client last waited for the instrument's
    // output: it may not have been taken in yet.
    bool m_isLineSinceRead = false;
    // What the client sent, each line bounded, from m_handled on not yet
    // handled.
    std::string m_pending;
    std::size_t m_handled = 0;
    // The client has ended its side: nothing more comes from it.
    bool m_hasClientEnded = false;
};
