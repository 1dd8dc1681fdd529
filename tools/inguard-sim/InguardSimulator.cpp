/*
 * Plays the inguard on a file descriptor with one thread that polls it, decodes command frames,
 * answers them through a table of handlers and sends readings between lists. Function and range
 * commands inside a list only note what is asked; the end token applies them together and confirms
 * the range. What is sent goes through queue() into m_output, and flush() writes as much as the
 * line takes. Public methods change the shared state under the recursive m_mutex and wake the
 * thread where its wait has to be worked out again. A list that selects the update mode hands
 * later frames to the boot loader's answers.
 */
#include "InguardSimulator.h"

#include "InguardEncoder.h"
#include "guardcrossing/InGuardCommands.h"
#include "guardcrossing/InGuardReplies.h"
#include "MeasurementStatus.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace Kestrune::simulation {

namespace {

using Clock = std::chrono::steady_clock;
using Lock = std::lock_guard<std::recursive_mutex>;

// RESPONSE_END status words of the inguard.
constexpr quint16 STATUS_INVALID_COMMAND = 2;
constexpr quint16 STATUS_CORRUPTED_COMMUNICATION = 3;
// The boot loader's status for a line that failed its check bytes.
constexpr quint16 STATUS_DATA_FAILED_CHECKSUM = 5;

// The first version word of the boot loader's RESPONSE_BEGIN: 0xF0000000 or
// more tells it from the measuring firmware.
constexpr quint32 BOOT_LOADER_VERSION = 0xF0000100;

// Readings are made only while the line keeps up, so the output stays small.
constexpr int OUTPUT_LIMIT = 4096;

// INITIATE_CONTINUOUS and TIMESTAMP_CONTROL: 2 on.
constexpr quint32 ON_SELECTOR = 2;

// The live trigger code of a finished RF sensor reading.
constexpr quint32 RF_READING_EVENT = 14;

} // namespace

// The default handlers are in place before start(), so setHandler can replace any of them by type.
InguardSimulator::InguardSimulator(int descriptor)
    : m_descriptor(descriptor)
{
    installDefaultHandlers();
}

// The thread has to be joined before its std::thread member is destroyed, or the program would
// terminate. The descriptor stays open; it belongs to the caller.
InguardSimulator::~InguardSimulator()
{
    stop();
}

void InguardSimulator::start()
{
    if (m_running)
        return;
    ::fcntl(m_descriptor, F_SETFL, ::fcntl(m_descriptor, F_GETFL) | O_NONBLOCK);
    // Without the pipe there would be no way to end a wait, so no thread is started; m_running
    // stays false and stop() then does nothing.
    if (::pipe2(m_wakePipe, O_NONBLOCK | O_CLOEXEC) != 0)
        return;
    m_nextReading = Clock::now();
    // Set before the thread exists, because run() leaves its loop as soon as it finds this false.
    m_running = true;
    m_thread = std::thread(&InguardSimulator::run, this);
}

void InguardSimulator::stop()
{
    if (!m_running)
        return;
    m_running = false;
    // The thread may be in a poll without a time limit and would not notice the cleared flag by
    // itself.
    wake();
    m_thread.join();
    for (int& end : m_wakePipe) {
        ::close(end);
        // Tells wake() that there is no pipe, so a setter called after stop() does not write to a
        // closed descriptor.
        end = -1;
    }
}

void InguardSimulator::setPeerGoneHandler(std::function<void()> handler)
{
    // Stored without the mutex, and run() reads it without one too, so it has to be set before
    // start().
    m_peerGoneHandler = std::move(handler);
}

void InguardSimulator::wake()
{
    if (m_wakePipe[1] >= 0) {
        const char byte = 0;
        // The pipe does not block. When it is full the write fails, which does not matter: unread
        // bytes already wake the thread.
        [[maybe_unused]] ssize_t written = ::write(m_wakePipe[1], &byte, 1);
    }
}

void InguardSimulator::setModelNumber(quint16 modelNumber)
{
    Lock lock(m_mutex);
    m_modelNumber = modelNumber;
}

void InguardSimulator::setVersions(quint32 inguardVersion, quint32 fpgaVersion)
{
    Lock lock(m_mutex);
    m_inguardVersion = inguardVersion;
    m_fpgaVersion = fpgaVersion;
}

void InguardSimulator::setLineFrequency(quint16 hertz)
{
    Lock lock(m_mutex);
    m_lineFrequency = hertz;
}

void InguardSimulator::setTemperature(double celsius)
{
    Lock lock(m_mutex);
    m_temperature = celsius;
}

void InguardSimulator::setReadingKind(READING_KIND kind)
{
    Lock lock(m_mutex);
    m_readingKind = kind;
    // Gives the first block of a bulk kind its credit, so it does not wait for a READY_FOR_MORE.
    m_bulkCredit = true;
    wake();
}

void InguardSimulator::setReadingValues(double first, double second)
{
    Lock lock(m_mutex);
    m_first = first;
    m_second = second;
    // From here on function readings follow the first value. The range is chosen again only when a
    // list ends, so until then a value past the present full scale reads as an overload.
    m_isSignalApplied = true;
}

void InguardSimulator::streamSequence(QVector<double> const& values)
{
    Lock lock(m_mutex);
    m_sequence = values;
    m_sequenceIndex = 0;
    m_isSignalApplied = true;
    // An empty sequence stops the readings; otherwise nextReading() clears this flag as it takes
    // the last value.
    m_streaming = !values.isEmpty();
    wake();
}

void InguardSimulator::setReadingInterval(std::chrono::microseconds interval)
{
    Lock lock(m_mutex);
    // A negative interval counts as 0, which means no rate limit. The next reading is made due
    // now, so that a long wait from the old interval is not served out first.
    m_interval = std::max(interval, std::chrono::microseconds(0));
    m_nextReading = Clock::now();
    wake();
}

void InguardSimulator::setBulkRecords(int recordsPerPacket)
{
    Lock lock(m_mutex);
    // The packet, with its check bytes, must fit the receive buffer.
    m_bulkRecords = std::clamp(recordsPerPacket, 1, int(MAXIMUM_PACKET_SIZE - 2) / 16);
}

void InguardSimulator::setStreaming(bool isStreaming)
{
    Lock lock(m_mutex);
    m_streaming = isStreaming;
    m_nextReading = Clock::now();
    wake();
}

void InguardSimulator::dropAcknowledgements(int count)
{
    Lock lock(m_mutex);
    // RESPONSE_BEGIN and RESPONSE_END each use up one, so a count of 2 swallows both answers of
    // one list.
    m_dropAcknowledgements = count;
}

void InguardSimulator::corruptNextByte()
{
    Lock lock(m_mutex);
    m_corruptNextByte = true;
}

void InguardSimulator::setSilent(bool isSilent)
{
    Lock lock(m_mutex);
    // Answers that fall due while silent are dropped by queue(), not kept for later. Commands are
    // still received, recorded and acted on.
    m_silent = isSilent;
    wake();
}

void InguardSimulator::holdEndAcknowledgement(bool isHeld)
{
    Lock lock(m_mutex);
    m_holdEnd = isHeld;
    if (!isHeld)
        sendHeldEnd();
    wake();
}

void InguardSimulator::releaseHeldEndAcknowledgement()
{
    Lock lock(m_mutex);
    sendHeldEnd();
    wake();
}

// Called with the mutex held. The list counts as closed only from here, so the first reading comes
// after the held RESPONSE_END and one interval later.
void InguardSimulator::sendHeldEnd()
{
    if (m_heldEnd.isEmpty())
        return;
    queue(m_heldEnd);
    m_heldEnd.clear();
    m_inList = false;
    m_nextReading = Clock::now() + m_interval;
}

void InguardSimulator::setHandler(unsigned short type, Handler handler)
{
    // Handlers run on the simulator's thread with this mutex held. It is recursive, so they may
    // call the simulator's own methods.
    Lock lock(m_mutex);
    m_handlers.insert(type, std::move(handler));
}

void InguardSimulator::setListHandler(ListHandler handler)
{
    Lock lock(m_mutex);
    m_listHandler = std::move(handler);
}

void InguardSimulator::setBootLoaderLineLimit(int lines)
{
    Lock lock(m_mutex);
    m_bootLoaderLineLimit = lines;
}

void InguardSimulator::setBootLoaderStatus(quint16 status)
{
    Lock lock(m_mutex);
    m_bootLoaderStatus = status;
}

bool InguardSimulator::isBootLoader() const
{
    Lock lock(m_mutex);
    return m_isBootLoader;
}

QVector<InguardSimulator::FIRMWARE_LOAD> InguardSimulator::firmwareLoads() const
{
    Lock lock(m_mutex);
    return m_firmwareLoads;
}

QVector<InGuardMessage> InguardSimulator::receivedCommands() const
{
    Lock lock(m_mutex);
    // A copy of its own: a shared one would leave its last release by the
    // reader unordered against the simulator's next append in place.
    return QVector<InGuardMessage>(m_received.cbegin(), m_received.cend());
}

bool InguardSimulator::waitForCommands(int count, std::chrono::milliseconds deadline)
{
    std::unique_lock<std::recursive_mutex> lock(m_mutex);
    // The count is the total of commands recorded so far, not of new ones, and the result is false
    // when the deadline passes first. Must not be called from a handler: the thread that would
    // record the commands would be waiting for them.
    return m_commandReceived.wait_for(lock, deadline, [this, count] { return m_received.size() >= count; });
}

int InguardSimulator::refusedFrames() const
{
    Lock lock(m_mutex);
    return m_refused;
}

// Fills the table without the lock, as it runs in the constructor, before there is a thread.
void InguardSimulator::installDefaultHandlers()
{
    using namespace InguardEncoder;
    m_handlers.insert(SEND_BEGIN_TOKEN, [this](InGuardMessage const& command, QByteArray const&) {
        return onBeginToken(command);
    });
    m_handlers.insert(SEND_END_TOKEN, [this](InGuardMessage const&, QByteArray const&) { return onEndToken(); });
    m_handlers.insert(FUNCTION_CHANGE_TOKEN, [this](InGuardMessage const& command, QByteArray const&) {
        // Set even when the list names the function already in use, so the end of the list sends a
        // new time stamp start for it as well.
        m_functionChanged = true;
        // A range asked for one function means nothing to the next: a
        // function chosen without one (a thermocouple's) ranges by itself.
        if (command.payloadAsLong() != m_function && !m_isRangeRequested)
            m_requestedRange = 0;
        // Stored after the comparison above, which needs the previous function. Because
        // RANGE_CHANGE sets its own flag, a range given before the function in the same list is
        // kept too.
        m_function = command.payloadAsLong();
        m_isUpdateModeSelected = command.payloadAsLong() == InGuardCommands::FIRMWARE_UPDATE_MODE;
        return QByteArray();
    });
    // Range 0 asks the inguard to range by itself; the list's end settles
    // the range, once the function is known.
    m_handlers.insert(RANGE_CHANGE, [this](InGuardMessage const& command, QByteArray const&) {
        m_requestedRange = quint8(command.payloadAsWord());
        m_isRangeRequested = true;
        return QByteArray();
    });
    // Registers a handler that passes the payload to one setter of the trigger model. The setter
    // is captured by value, since this function's parameters are gone when the handler runs.
    const auto triggerSetting = [this](unsigned short type, void (TriggerModel::*setter)(quint32)) {
        m_handlers.insert(type, [this, setter](InGuardMessage const& command, QByteArray const&) {
            (m_trigger.*setter)(command.payloadAsLong());
            return QByteArray();
        });
    };
    triggerSetting(TRIGGER_LAYER_SELECT, &TriggerModel::selectLayer);
    triggerSetting(TRIGGER_EVENT_SOURCE, &TriggerModel::setEventSource);
    triggerSetting(TRIGGER_LAYER_COUNT, &TriggerModel::setCount);
    triggerSetting(TRIGGER_LAYER_EVENT_COUNT, &TriggerModel::setEventCount);
    m_handlers.insert(INITIATE_CONTINUOUS, [this](InGuardMessage const& command, QByteArray const&) {
        m_trigger.setContinuous(command.payloadAsLong() == ON_SELECTOR);
        return QByteArray();
    });
    m_handlers.insert(TIMESTAMP_CONTROL, [this](InGuardMessage const& command, QByteArray const&) {
        m_isTimestamped = command.payloadAsLong() == ON_SELECTOR;
        return QByteArray();
    });
    m_handlers.insert(ZERO_REQUEST, [this](InGuardMessage const& command, QByteArray const&) {
        onZeroRequest(command.payloadAsLong());
        return QByteArray();
    });
    m_handlers.insert(MODEL_NUMBER_QUERY, [this](InGuardMessage const&, QByteArray const&) {
        return word(MODEL_NUMBER_RESPONSE, m_modelNumber);
    });
    m_handlers.insert(INGUARD_TEMPERATURE_QUERY, [this](InGuardMessage const&, QByteArray const&) {
        return real(TEMPERATURE_RESPONSE, m_temperature);
    });
    m_handlers.insert(LINE_FREQUENCY_QUERY, [this](InGuardMessage const&, QByteArray const&) {
        return word(LINE_FREQUENCY_RESPONSE, m_lineFrequency);
    });
    // The measuring side reports the mains frequency after a new choice, so
    // that the controller takes up the frequency the choice gives.
    m_handlers.insert(LINE_FREQUENCY_SELECT, [this](InGuardMessage const&, QByteArray const&) {
        // Only noted here; the frequency is reported by onEndToken, behind RESPONSE_END.
        m_isLineFrequencyChosen = true;
        return QByteArray();
    });
    m_handlers.insert(LIVE_TRIGGER, [this](InGuardMessage const& command, QByteArray const&) {
        return answerLiveTrigger(command.payloadAsLong() & 0x7FFFu);
    });
    m_handlers.insert(READY_FOR_MORE, [this](InGuardMessage const&, QByteArray const&) {
        // Allows one more block; takeRecords() spends the credit again.
        m_bulkCredit = true;
        return QByteArray();
    });
}

QByteArray InguardSimulator::answerLiveTrigger(quint32 code)
{
    // Takes the lock although the default handler already holds it, because this method is also
    // open to callers from outside.
    Lock lock(m_mutex);
    using namespace InguardEncoder;
    QByteArray answer = word(TRIGGER_LIVE_RESPONSE, code);
    // In RF power a finished sensor reading asks for the next one.
    if (code == RF_READING_EVENT && m_function == InGuardCommands::RF_POWER)
        answer += message(TRIGGER_RF_MEASUREMENT);
    // Readings that this event allows are made later by run(), so they follow the answer on the
    // line.
    m_trigger.onLiveTrigger(code);
    return answer;
}

QByteArray InguardSimulator::onBeginToken(InGuardMessage const&)
{
    // Holds back readings until the list has ended, so none falls between its answers.
    m_inList = true;
    // handle() has already appended the begin token, so this is the index of the first command
    // after it.
    m_listStart = m_received.size();
    m_functionChanged = false;
    // Only the flag is reset. The requested range itself stays, so a list without RANGE_CHANGE
    // that keeps the function also keeps the earlier request.
    m_isRangeRequested = false;
    m_isLineFrequencyChosen = false;
    m_isUpdateModeSelected = false;
    m_listStatus = 0;
    return acknowledge(InguardEncoder::message(RESPONSE_BEGIN,
                                               InGuardMessage::payloadFromWords(m_inguardVersion, m_fpgaVersion)));
}

// 1 zeroes the range, 2 the function; 3 and 4 clear them.
void InguardSimulator::onZeroRequest(quint32 request)
{
    // Function and range share one key, the range in the low 8 bits: function 3 on range 2 gives
    // 0x302. Shifting right by 8 gives the function back.
    const quint32 range = m_function << 8 | m_rangeStatus.rangeIndex;
    switch (request) {
    case 1:
        m_zeroedRanges.insert(range);
        break;
    case 2:
        m_zeroedFunctions.insert(m_function);
        break;
    case 3:
        m_zeroedRanges.remove(range);
        break;
    // Clearing the function also clears the zeros of its single ranges; left in the set, they
    // would still mark those ranges as zeroed.
    case 4:
        m_zeroedFunctions.remove(m_function);
        for (auto zeroed = m_zeroedRanges.begin(); zeroed != m_zeroedRanges.end();)
            zeroed = *zeroed >> 8 == m_function ? m_zeroedRanges.erase(zeroed) : std::next(zeroed);
        break;
    default:
        break;
    }
}

// Resistance is measured with less current the higher its range (200 mV
// full scale on the lowest three, 2 V above), capacitance with more; the
// indexes are those of the status line's lists.
void InguardSimulator::completeRangeStatus()
{
    // Works on the range and function just settled, so onEndToken calls it after chooseRange and
    // before the status is packed.
    const quint8 range = m_rangeStatus.rangeIndex;
    const bool isZeroed =
        m_zeroedFunctions.contains(m_function) || m_zeroedRanges.contains(m_function << 8 | range);
    m_rangeStatus.zeroStatus = isZeroed ? 1 : 0;
    const auto within = [](int index) { return quint8(std::clamp(index, 1, 8)); };
    switch (m_function) {
    case InGuardCommands::RESISTANCE_NORMAL:
    case InGuardCommands::RESISTANCE_TRUE_OHMS:
    case InGuardCommands::RESISTANCE_HIGH_VOLTAGE:
        // Range 1 gives index 8 and range 8 gives 1; the clamp keeps a range of 9 or more at 1.
        m_rangeStatus.stimulusCurrentIndex = within(9 - range);
        m_rangeStatus.fullScaleVoltageIndex = range <= 3 ? 2 : 3;
        break;
    case InGuardCommands::CAPACITANCE:
        m_rangeStatus.stimulusCurrentIndex = within(range);
        m_rangeStatus.fullScaleVoltageIndex = 3;
        break;
    default:
        // Clears what a resistance or capacitance function left behind.
        m_rangeStatus.stimulusCurrentIndex = 0;
        m_rangeStatus.fullScaleVoltageIndex = 0;
        break;
    }
}

// Answers the end of a list in a fixed order: RESPONSE_END, the range, the time stamp start, the
// sensor trigger, the line frequency and then whatever the list handler adds. All of it is held
// back together while the end is held.
QByteArray InguardSimulator::onEndToken()
{
    using namespace InguardEncoder;
    // A held answer keeps the list open: no readings before RESPONSE_END.
    m_inList = m_holdEnd;
    m_nextReading = Clock::now() + m_interval;
    m_bulkCredit = true;
    // Dropping the acknowledgement takes away RESPONSE_END alone; what is added below is still
    // sent.
    QByteArray answer = acknowledge(word(RESPONSE_END, m_listStatus));
    if (m_isUpdateModeSelected) {
        // The boot loader takes over: no range confirmation, no time stamps.
        m_isBootLoader = true;
    } else {
        // Comes before chooseRange() and packet(), which work from the function set here.
        m_input.setFunction(m_function);
        m_rangeStatus.rangeIndex = m_input.chooseRange(m_requestedRange, m_rangeStatus.rangeIndex, appliedSignal());
        const bool isDigitizing = m_input.packet() == FunctionInput::DIGITIZED;
        m_trigger.setRepeating(!isDigitizing);
        m_trigger.restart();
        completeRangeStatus();
        answer += word(CHANGE_RANGE, InGuardReplies::packRangeStatus(m_rangeStatus));
        // Raw samples are read with the scale of the range they were taken on.
        if (m_functionChanged || isDigitizing)
            answer += real(TIMESTAMP_START, isDigitizing ? m_input.sampleScale(m_rangeStatus.rangeIndex) : 1.0);
        // Entering RF power starts the sensor's first reading.
        if (m_functionChanged && m_function == InGuardCommands::RF_POWER)
            answer += message(TRIGGER_RF_MEASUREMENT);
        if (m_isLineFrequencyChosen)
            answer += word(LINE_FREQUENCY_RESPONSE, m_lineFrequency);
        // Hands over the commands between the two tokens. With the begin token at index 4, two
        // commands and the end token, m_listStart is 5 and the size 8, so 8 - 1 - 5 = 2 commands
        // are passed on.
        if (m_listHandler)
            answer += m_listHandler(m_received.mid(m_listStart, m_received.size() - 1 - m_listStart));
    }
    if (m_holdEnd) {
        // Appended, so the end of a second list that comes while the first is held keeps its place
        // behind it.
        m_heldEnd += answer;
        return {};
    }
    return answer;
}

QByteArray InguardSimulator::acknowledge(QByteArray const& bytes)
{
    if (m_dropAcknowledgements > 0) {
        --m_dropAcknowledgements;
        return {};
    }
    return bytes;
}

// Each pass works out how long to wait, polls without the lock, and then under the lock receives
// commands, makes the readings that are due and writes the output. Setters can thus get in while
// the thread waits.
void InguardSimulator::run()
{
    bool hungUp = false;
    bool isPeerSeen = false;
    while (m_running) {
        int timeout = -1;
        // poll() skips a negative descriptor. After a hang-up the line is therefore left out of
        // one pass, which lasts at most 20 ms, and is looked at again in the next.
        pollfd descriptors[2] = {{m_wakePipe[0], POLLIN, 0}, {hungUp ? -1 : m_descriptor, POLLIN, 0}};
        {
            Lock lock(m_mutex);
            // Room to write is asked for only when there is output; an idle line is nearly always
            // writable and poll() would return at once each time.
            if (!m_output.isEmpty())
                descriptors[1].events |= POLLOUT;
            if (isReadingDue()) {
                // Rounded up: 0.4 ms left would otherwise become a wait of 0, and the loop would
                // spin until the reading is due.
                const auto wait = std::chrono::ceil<std::chrono::milliseconds>(m_nextReading - Clock::now());
                // A reading that is overdue gives a negative wait, which poll() would take as no
                // time limit.
                timeout = std::max(0, int(wait.count()));
            }
            if (hungUp)
                timeout = timeout < 0 ? 20 : std::min(timeout, 20);
        }
        ::poll(descriptors, 2, timeout);
        if (descriptors[1].fd >= 0) {
            // A line that stops hanging up has been opened; one that hangs
            // up again has been left for good.
            const bool isHangUp = (descriptors[1].revents & POLLHUP) != 0;
            if (!isHangUp) {
                isPeerSeen = true;
            } else if (isPeerSeen && m_peerGoneHandler) {
                // Runs on this thread without the mutex. It must not call stop(), which would have
                // the thread join itself.
                m_peerGoneHandler();
                isPeerSeen = false;
            }
        }
        if (descriptors[0].revents & POLLIN) {
            char drain[64];
            // Empties the pipe, which ends the loop by failing once nothing is left. A byte left
            // in it would make the next poll return at once.
            while (::read(m_wakePipe[0], drain, sizeof drain) > 0) {
            }
        }
        // With no reader on the other end the master reports a hang-up at
        // once; back off instead of spinning until one opens it.
        hungUp = (descriptors[1].revents & POLLHUP) && !(descriptors[1].revents & POLLIN);

        Lock lock(m_mutex);
        // Commands come before readings, so a begin token that has just arrived already stops the
        // reading due in this pass.
        if (descriptors[1].revents & POLLIN)
            receive();
        // With no rate limit the output is topped up to its limit at once.
        while (isReadingDue() && Clock::now() >= m_nextReading) {
            queue(nextReading());
            // Missed readings are not made up in a burst. With an interval of 1 ms, a reading due
            // at 10.0 and made at 10.3 puts the next at 11.0; made at 15.0, it puts the next at
            // 15.0.
            m_nextReading = std::max(m_nextReading + m_interval, Clock::now());
            if (m_interval.count() != 0)
                break;
        }
        if (!m_output.isEmpty())
            flush();
    }
}

bool InguardSimulator::isReadingDue() const
{
    // Blocks, whether of the bulk kind or digitized, also need a credit from the controller. A
    // fixed reading kind is sent whatever the function, while BY_FUNCTION is quiet in functions
    // without readings.
    const bool isDigitizing = m_readingKind == BY_FUNCTION && m_input.packet() == FunctionInput::DIGITIZED;
    const bool hasReading = m_readingKind != BY_FUNCTION || m_input.packet() != FunctionInput::NO_READINGS;
    return m_streaming && !m_inList && !m_isBootLoader && !m_silent && m_output.size() < OUTPUT_LIMIT
        && ((m_readingKind != BULK && !isDigitizing) || m_bulkCredit) && hasReading && m_trigger.isReadingAllowed();
}

void InguardSimulator::receive()
{
    char bytes[4096];
    const ssize_t count = ::read(m_descriptor, bytes, sizeof bytes);
    // The descriptor does not block, so a failed read is taken as no input for now.
    if (count <= 0)
        return;
    // One read may end in the middle of a frame or hold several, so the decoder is a member and
    // lives on between reads.
    for (FrameDecoder::Frame const& frame : m_decoder.feed(QByteArray(bytes, int(count))))
        handle(frame);
}

void InguardSimulator::handle(FrameDecoder::Frame const& frame)
{
    // The boot loader also answers frames that failed, whereas the measuring firmware only counts
    // them and reports the error at the end of the list.
    if (m_isBootLoader) {
        if (frame.error != 0)
            ++m_refused;
        else
            m_received.append(frame.header);
        m_commandReceived.notify_all();
        queue(bootLoaderAnswer(frame));
        return;
    }
    if (frame.error != 0) {
        ++m_refused;
        // The last bad frame of a list decides its status. Outside a list there is no answer that
        // could carry one.
        if (m_inList)
            m_listStatus = frame.error == InGuardReplies::UNHANDLED_MESSAGE ? STATUS_INVALID_COMMAND
                                                                            : STATUS_CORRUPTED_COMMUNICATION;
        return;
    }
    // Appended before the handler runs, because the begin and end tokens work out the bounds of
    // the list with themselves already counted.
    m_received.append(frame.header);
    m_commandReceived.notify_all();
    auto handler = m_handlers.constFind(frame.header.type());
    // A command without a handler is recorded and gets no answer.
    if (handler != m_handlers.constEnd())
        queue((*handler)(frame.header, frame.data));
}

QByteArray InguardSimulator::bootLoaderAnswer(FrameDecoder::Frame const& frame)
{
    if (frame.error != 0) {
        // A line header that passed its check: its data did not.
        const bool isLineData =
            frame.header.type() == FIRMWARE_LINE && InGuardMessage::isValidMessage(frame.header.buffer());
        return bootLoaderStatus(isLineData ? STATUS_DATA_FAILED_CHECKSUM : STATUS_CORRUPTED_COMMUNICATION);
    }
    switch (frame.header.type()) {
    case SEND_BEGIN_TOKEN:
        return acknowledge(InguardEncoder::message(
            RESPONSE_BEGIN, InGuardMessage::payloadFromWords(BOOT_LOADER_VERSION, m_fpgaVersion)));
    case FIRMWARE_UPDATE_START:
        // Each start opens a new record, and the lines that follow go to the latest one.
        m_firmwareLoads.append(FIRMWARE_LOAD{frame.header.payloadAsLong(), {}});
        return bootLoaderStatus(m_bootLoaderStatus);
    case FIRMWARE_LINE:
        // A line that comes before any start is answered but stored nowhere.
        if (!m_firmwareLoads.isEmpty())
            m_firmwareLoads.last().lines.append(frame.data);
        // With a limit of 2, the first two lines are answered and the third is stored without an
        // answer. A negative limit means none.
        if (m_bootLoaderLineLimit >= 0 && !m_firmwareLoads.isEmpty()
            && m_firmwareLoads.last().lines.size() > m_bootLoaderLineLimit)
            return {};
        return bootLoaderStatus(m_bootLoaderStatus);
    case FIRMWARE_UPDATE_FINISH:
        // The measuring side takes over with the next frame; the finish itself is not answered.
        m_isBootLoader = false;
        return {};
    default:
        return {};
    }
}

QByteArray InguardSimulator::bootLoaderStatus(quint16 status) const
{
    return InguardEncoder::word(RESPONSE_END, status);
}

void InguardSimulator::queue(QByteArray const& bytes)
{
    if (m_silent || bytes.isEmpty())
        return;
    QByteArray out = bytes;
    // Spent on the next bytes that really go out, as silent or empty ones have returned above.
    // Flipping the lowest bit turns 0x41 into 0x40.
    if (m_corruptNextByte) {
        m_corruptNextByte = false;
        out[0] = char(out[0] ^ 0x01);
    }
    m_output += out;
}

void InguardSimulator::flush()
{
    // The line may take only part of the output. The rest, or all of it after a failed write,
    // stays queued for a later pass.
    const ssize_t written = ::write(m_descriptor, m_output.constData(), std::size_t(m_output.size()));
    if (written > 0)
        m_output.remove(0, int(written));
}

QByteArray InguardSimulator::nextReading()
{
    using namespace InguardEncoder;
    // Counts readings and not time; at the end of its 32 bits it starts again from 0.
    const quint32 time = m_timeWord++;
    const quint8 range = m_rangeStatus.rangeIndex;
    // Each call takes one value, so a block uses the same value for its whole length. Taking the
    // last one ends the stream, but this reading is still sent, and m_first keeps that value.
    if (m_sequenceIndex < m_sequence.size()) {
        m_first = m_sequence.at(m_sequenceIndex++);
        m_streaming = m_sequenceIndex < m_sequence.size();
    }
    // Blocks count each of their records; every other packet is one reading.
    if (m_readingKind == BULK)
        return bulkBlock(time);
    if (m_readingKind == BY_FUNCTION && m_input.packet() == FunctionInput::DIGITIZED)
        return digitizedBlock(time);
    // Counted here for single packets only; blocks have returned above and count record by record
    // in takeRecords().
    m_trigger.takeReading();
    switch (m_readingKind) {
    case BY_FUNCTION:
        return functionReading(time);
    case SINGLE:
        return real(SINGLE_READING, m_first);
    case DUAL:
        return packet(SCAN_MEASUREMENT_PACKET, InGuardMessage::SCAN_MEASUREMENT{m_first, m_second, time, range, range});
    case EXTENDED:
        // The first value is the rms and the second stands in the frequency's place; the peaks are
        // those of a sine.
        return packet(EXTENDED_MEASUREMENT_PACKET,
                      InGuardMessage::EXTENDED_MEASUREMENT{m_first, m_second, m_first * M_SQRT2, -m_first * M_SQRT2, time});
    case TIMESTAMPED:
        return packet(TIMESTAMPED_MEASUREMENT_PACKET, InGuardMessage::TIMESTAMPED_MEASUREMENT{m_first, time});
    case BULK: // sent above
        break;
    }
    return {};
}

QVector<InGuardMessage::TIMESTAMPED_MEASUREMENT> InguardSimulator::takeRecords(
    quint32 time, std::function<double(quint32)> const& valueAt, bool& isCycleComplete)
{
    QVector<InGuardMessage::TIMESTAMPED_MEASUREMENT> records;
    isCycleComplete = false;
    // A block ends early when the trigger model allows no further reading, so it can hold fewer
    // than m_bulkRecords.
    while (records.size() < m_bulkRecords && m_trigger.isReadingAllowed()) {
        const quint32 sample = time + quint32(records.size());
        records.append({valueAt(sample), sample});
        // takeReading() stands on the left so that it runs for each record; behind a true
        // isCycleComplete it would be skipped and the reading not counted.
        isCycleComplete = m_trigger.takeReading() || isCycleComplete;
    }
    // Replaces the single step that nextReading() made: five records from time 100 are stamped 100
    // to 104, and the next packet starts at 105.
    m_timeWord = time + quint32(records.size());
    m_bulkCredit = false;
    return records;
}

QByteArray InguardSimulator::bulkBlock(quint32 time)
{
    bool isCycleComplete = false;
    return InguardEncoder::bulk64(takeRecords(time, [this](quint32) { return m_first; }, isCycleComplete));
}

std::optional<double> InguardSimulator::appliedSignal() const
{
    // Without a signal FunctionInput ranges and reads by its own values.
    return m_isSignalApplied ? std::optional<double>(m_first) : std::nullopt;
}

QByteArray InguardSimulator::functionReading(quint32 time)
{
    using namespace InguardEncoder;
    const double value = m_input.reading(m_rangeStatus.rangeIndex, appliedSignal());
    if (m_input.packet() != FunctionInput::EXTENDED)
        return real(SINGLE_READING, value);
    // A sine: its peaks are the rms times the square root of two.
    const double peak = MeasurementStatus::isNotInfinite(value) ? value * M_SQRT2 : value;
    // An overload is passed on as its peaks without the factor, so that they keep the over-range
    // value.
    return packet(EXTENDED_MEASUREMENT_PACKET,
                  InGuardMessage::EXTENDED_MEASUREMENT{value, FunctionInput::SIGNAL_HERTZ, peak, -peak, time});
}

// One acquisition: its start, blocks of raw samples of a sine (one for each
// READY_FOR_MORE), its progress, and the end of its data.
QByteArray InguardSimulator::digitizedBlock(quint32 time)
{
    using namespace InguardEncoder;
    constexpr int SAMPLES_PER_PERIOD = 50;
    QByteArray bytes;
    // Asked before takeRecords(), whose readings move the trigger model on from the start of the
    // cycle.
    if (m_trigger.isCycleStart())
        bytes += message(DIGITIZE_START);
    const double amplitude = m_input.reading(m_rangeStatus.rangeIndex, appliedSignal());
    const auto sineAt = [amplitude](quint32 sample) {
        // The remainder keeps the phase within one period however far the time word has run.
        // Sample 0 gives 0, sample 12 about 0.998 of the amplitude, and sample 25 is back at 0.
        const double phase = 2.0 * M_PI * (sample % SAMPLES_PER_PERIOD) / SAMPLES_PER_PERIOD;
        // An overloaded amplitude makes each sample an overload, which bulk32 turns into the
        // largest sample of that sign.
        return MeasurementStatus::isNotInfinite(amplitude) ? amplitude * std::sin(phase) : amplitude;
    };
    bool isComplete = false;
    // Samples are divided by the same scale that onEndToken sent with TIMESTAMP_START, so the
    // controller can turn them back into values.
    bytes += bulk32(takeRecords(time, sineAt, isComplete), m_input.sampleScale(m_rangeStatus.rangeIndex),
                    m_isTimestamped);
    // The end of its data ends the transfer: the controller sends no
    // READY_FOR_MORE after it, so the next acquisition starts without one.
    if (isComplete) {
        bytes += real(DIGITIZE_PROGRESS, 1.0) + message(NO_MORE_DIGITIZED_DATA);
        m_bulkCredit = true;
    }
    return bytes;
}

} // namespace Kestrune::simulation
