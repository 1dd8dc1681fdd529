#pragma once

#include "FunctionInput.h"
#include "TriggerModel.h"
#include "guardcrossing/FrameDecoder.h"
#include "guardcrossing/InGuardMessage.h"

#include <QByteArray>
#include <QHash>
#include <QSet>
#include <QVector>

#include <atomic>
#include <condition_variable>
#include <chrono>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>

namespace Kestrune::simulation {

// Plays the inguard processor on one end of a serial link (a pty master):
// acknowledges command lists, answers queries, confirms function and range
// changes and streams readings as its trigger settings let them through.
// After a list that selects the firmware update mode it plays the boot
// loader until FIRMWARE_UPDATE_FINISH. Runs on a thread of its own; every
// setter may be called from any thread while it runs.
class InguardSimulator
{
public:
    enum READING_KIND {
        SINGLE,      // SINGLE_READING
        DUAL,        // SCAN_MEASUREMENT_PACKET with both readings
        EXTENDED,    // EXTENDED_MEASUREMENT_PACKET
        TIMESTAMPED, // TIMESTAMPED_MEASUREMENT_PACKET
        BULK,        // BLOCK64_MEASUREMENT, one packet per READY_FOR_MORE
        BY_FUNCTION, // the packet of the selected function, as the inguard sends it
    };

    // What one firmware load brought: the word of its FIRMWARE_UPDATE_START
    // and every line whose check bytes held.
    struct FIRMWARE_LOAD
    {
        quint32 startWord;
        QVector<QByteArray> lines;
    };

    // Called on the simulator's thread, with its state locked, for a
    // received command (and its data packet, if any); what it returns is
    // sent back.
    using Handler = std::function<QByteArray(InGuardMessage const& command, QByteArray const& data)>;
    // Called on the simulator's thread at the end of each command list with
    // the list's commands; what it returns follows the list's answer.
    using ListHandler = std::function<QByteArray(QVector<InGuardMessage> const& commands)>;

    // The descriptor stays the caller's; it is switched to non-blocking.
    explicit InguardSimulator(int descriptor);
    ~InguardSimulator();

    InguardSimulator(InguardSimulator const&) = delete;
    InguardSimulator& operator=(InguardSimulator const&) = delete;

    void start();
    void stop();
    // Called once, on the simulator's thread, when the far end has opened the
    // line and closed it again (the master hangs up once nobody else holds
    // the slave). Set before start().
    void setPeerGoneHandler(std::function<void()> handler);

    void setModelNumber(quint16 modelNumber);
    void setVersions(quint32 inguardVersion, quint32 fpgaVersion);
    void setLineFrequency(quint16 hertz);
    void setTemperature(double celsius);

    void setReadingKind(READING_KIND kind);
    // The applied signal: the first value is what every function measures
    // (an overload past the range in use in BY_FUNCTION), the second the
    // second reading of the dual kinds. Without it, each function reads a
    // value inside its range.
    void setReadingValues(double first, double second);
    // Zero streams with no rate limit: as fast as the line takes the bytes.
    void setReadingInterval(std::chrono::microseconds interval);
    void setBulkRecords(int recordsPerPacket);
    void setStreaming(bool isStreaming);
    // Streams these first values once, in order, and then stops streaming.
    void streamSequence(QVector<double> const& values);

    // Misbehaviour on request.
    void dropAcknowledgements(int count);
    void corruptNextByte();
    void setSilent(bool isSilent);
    // While held, the answer to SEND_END_TOKEN (RESPONSE_END and what follows
    // it) waits; releasing sends it.
    void holdEndAcknowledgement(bool isHeld);
    // Sends the answer held so far and holds the next list's: two lists on
    // their way, the first one ending.
    void releaseHeldEndAcknowledgement();

    // Replaces (or adds) the answer to one command type.
    void setHandler(unsigned short type, Handler handler);
    // The simulator's own answer to a live trigger, for a handler that
    // replaces LIVE_TRIGGER's and adds to it; called with the state locked.
    QByteArray answerLiveTrigger(quint32 code);
    void setListHandler(ListHandler handler);

    // The status the boot loader acknowledges the load's start and each line
    // with (0, the default: accepted).
    void setBootLoaderStatus(quint16 status);
    // The boot loader acknowledges this many lines of an image and then goes
    // silent; negative (the default) for no limit.
    void setBootLoaderLineLimit(int lines);
    bool isBootLoader() const;
    QVector<FIRMWARE_LOAD> firmwareLoads() const;

    QVector<InGuardMessage> receivedCommands() const;
    // Waits until at least `count` commands have been received.
    bool waitForCommands(int count, std::chrono::milliseconds deadline);
    int refusedFrames() const;

private:
    void run();
    void receive();
    void flush();
    void handle(FrameDecoder::Frame const& frame);
    bool isReadingDue() const;
    void queue(QByteArray const& bytes);
    // Called with the state locked.
    void sendHeldEnd();
    QByteArray acknowledge(QByteArray const& bytes);
    QByteArray nextReading();
    std::optional<double> appliedSignal() const;
    QByteArray functionReading(quint32 time);
    QByteArray digitizedBlock(quint32 time);
    QByteArray bulkBlock(quint32 time);
    // Up to a packet of records the trigger model lets through, from `time`
    // on; `isCycleComplete` tells whether one of them ended a cycle.
    QVector<InGuardMessage::TIMESTAMPED_MEASUREMENT> takeRecords(quint32 time,
                                                                 std::function<double(quint32)> const& valueAt,
                                                                 bool& isCycleComplete);
    void installDefaultHandlers();
    void wake();

    QByteArray onBeginToken(InGuardMessage const& command);
    QByteArray onEndToken();
    void onZeroRequest(quint32 request);
    // The zero and the source of the range in force, as the range
    // confirmation reports them.
    void completeRangeStatus();
    QByteArray bootLoaderAnswer(FrameDecoder::Frame const& frame);
    QByteArray bootLoaderStatus(quint16 status) const;

    const int m_descriptor;
    int m_wakePipe[2] = {-1, -1};
    std::thread m_thread;
    std::atomic<bool> m_running{false};
    std::function<void()> m_peerGoneHandler;

    mutable std::recursive_mutex m_mutex;
    std::condition_variable_any m_commandReceived;
    FrameDecoder m_decoder{FrameDecoder::TO_INGUARD};
    QHash<unsigned short, Handler> m_handlers;
    ListHandler m_listHandler;
    int m_listStart = 0;
    QVector<InGuardMessage> m_received;
    QByteArray m_output;
    int m_refused = 0;

    quint16 m_modelNumber = 2;
    quint32 m_inguardVersion = 0x00010000;
    quint32 m_fpgaVersion = 0x00010000;
    quint16 m_lineFrequency = 60;
    double m_temperature = 35.0;

    bool m_inList = false;
    bool m_functionChanged = false;
    bool m_isLineFrequencyChosen = false;
    quint32 m_function = 0;
    bool m_isUpdateModeSelected = false;
    quint16 m_listStatus = 0;
    InGuardMessage::HARDWARE_RANGE_STATUS m_rangeStatus{};
    // The range asked for the function in force (0: ranging by itself).
    quint8 m_requestedRange = 0;
    bool m_isRangeRequested = false;
    FunctionInput m_input;
    bool m_isTimestamped = false;
    // Paces every reading: the sources, counts and initiation the
    // instrument set up, and a digitizing run's start.
    TriggerModel m_trigger;
    // Zeroed functions, and zeroed ranges as function << 8 | range.
    QSet<quint32> m_zeroedFunctions;
    QSet<quint32> m_zeroedRanges;

    READING_KIND m_readingKind = SINGLE;
    double m_first = 1.0;
    double m_second = 0.0;
    bool m_isSignalApplied = false;
    std::chrono::microseconds m_interval{100000};
    int m_bulkRecords = 4;
    bool m_streaming = false;
    bool m_bulkCredit = true;
    quint32 m_timeWord = 0;
    QVector<double> m_sequence;
    int m_sequenceIndex = 0;
    std::chrono::steady_clock::time_point m_nextReading;

    int m_dropAcknowledgements = 0;
    bool m_corruptNextByte = false;
    bool m_silent = false;
    bool m_holdEnd = false;
    QByteArray m_heldEnd;

    bool m_isBootLoader = false;
    quint16 m_bootLoaderStatus = 0;
    int m_bootLoaderLineLimit = -1;
    QVector<FIRMWARE_LOAD> m_firmwareLoads;
};

} // namespace Kestrune::simulation
