/*
 * Keeps the process-wide record of remote and lockout state, status registers and errors, and
 * picks the register set by the stored language at each call. Register and error calls run under
 * Locked, which holds a plain mutex; a register change ends in handStatusToBus, and a driver
 * failure met there is reported only after release. Remote changes follow a second path: the state
 * is queued, counted and signalled, a consumer takes the states and marks the count, and waiting
 * threads go on once the count they saw on entry is reached.
 */
#include "RemoteStatus.h"

#include "LanguageDispatcher.h"
#include "PortDriver.h"
#include "RemoteSettings.h"
#include "event.h"
#include "remmain.h"

namespace {

constexpr unsigned int EVENT_REMOTE_CHANGED = 0x200000;
constexpr std::size_t ERROR_QUEUE_SIZE = 16;
constexpr std::size_t COMMAND_TEXT_LIMIT = 10;
constexpr std::size_t POSTED_STATES_KEPT = 16;

// Set while a driver failure is being reported, so a driver that fails again
// on that report's own status change does not report without end.
thread_local bool t_reportingDriverFailure = false;

// Both enums read through here run from 0 to 2 and index three-entry tables, so a stored value
// outside that range must not get through. A stored 7 gives the fallback.
template <typename T>
T clampedSetting(nv::NV_ITEM item, T fallback)
{
    const int value = RemoteSettings::active().value(item);
    return value >= 0 && value <= 2 ? static_cast<T>(value) : fallback;
}

// Position of the lowest set bit: 8 gives 3. Zero is caught first because __builtin_ctz is
// undefined for it.
unsigned int bitNumber(unsigned int weight)
{
    return weight ? static_cast<unsigned int>(__builtin_ctz(weight)) : 0;
}

} // namespace

// Holds the mutex; on release reports the driver failure met meanwhile.
class RemoteStatus::Locked
{
public:
    explicit Locked(RemoteStatus& status) : m_status(status) { m_status.m_mutex.lock(); }
    // The failure is read and zeroed while the mutex is still held, since that field is guarded by
    // it. The report comes after the unlock because pushError locks again and a plain mutex would
    // deadlock. If the report's own status byte fails too, the inner Locked sees the flag and
    // drops that second failure.
    ~Locked()
    {
        const short failure = m_status.m_driverFailure;
        m_status.m_driverFailure = 0;
        m_status.m_mutex.unlock();
        if (failure < 0 && !t_reportingDriverFailure) {
            t_reportingDriverFailure = true;
            m_status.pushError(failure);
            t_reportingDriverFailure = false;
        }
    }

private:
    RemoteStatus& m_status;
};

RemoteStatus& RemoteStatus::instance()
{
    static RemoteStatus status;
    return status;
}

RemoteStatus::RemoteStatus() = default;

// The state is queued before the count goes up and the hub is signalled, so whoever reacts to the
// signal finds it. A state equal to the newest one is not queued twice, but its change still
// counts. With 16 states kept, a 17th pushes out the oldest.
void RemoteStatus::notifyRemoteChange()
{
    {
        std::lock_guard<std::mutex> lock(m_postedStatesMutex);
        const std::pair<bool, bool> state{m_remote, m_lockout};
        if (m_postedStates.empty() || m_postedStates.back() != state)
            m_postedStates.push_back(state);
        // Nobody has looked for long: the oldest go, the latest stay.
        if (m_postedStates.size() > POSTED_STATES_KEPT)
            m_postedStates.pop_front();
    }
    ++m_remoteChangesPosted;
    EVTnotifier.notify(0, EVENT_REMOTE_CHANGED).signal();
}

// Setting the present value again posts nothing. Leaving remote also ends lockout, and on a bus
// port the driver is told as well if it has a goToLocal hook.
void RemoteStatus::setRemote(bool on)
{
    if (on == m_remote)
        return;
    const ENUM_REMPORT port = remotePort();
    if (port == REMPORT_ETHERNET) {
        m_remote = on;
        if (!on)
            m_lockout = false;
    } else if (!on) {
        // GPIB and USBTMC go remote only from the bus; local is ours to give.
        m_remote = false;
        m_lockout = false;
        const PortDriver* driver = Iport_driver(port);
        if (driver && driver->goToLocal)
            driver->goToLocal(driver->context);
    }
    notifyRemoteChange();
}

// Copying and clearing under one lock means a state posted meanwhile is either in this result or
// left for the next call.
std::vector<std::pair<bool, bool>> RemoteStatus::takePostedRemoteStates()
{
    std::lock_guard<std::mutex> lock(m_postedStatesMutex);
    std::vector<std::pair<bool, bool>> states(m_postedStates.begin(), m_postedStates.end());
    m_postedStates.clear();
    return states;
}

// Only a later count moves the mark, so reports arriving out of order cannot set it back. With the
// mark at 5, a count of 4 gives -1 and is ignored; after a wrap, 0 against 0xFFFFFFFF gives 1 and
// is accepted.
void RemoteStatus::markRemoteChangesTakenOver(unsigned count)
{
    {
        std::lock_guard<std::mutex> lock(m_takeOverMutex);
        // Counts wrap: a later count is one less than half the range ahead.
        if (int(count - m_remoteChangesTakenOver) <= 0)
            return;
        m_remoteChangesTakenOver = count;
    }
    m_takenOver.notify_all();
}

void RemoteStatus::markAllRemoteChangesTakenOver()
{
    {
        std::lock_guard<std::mutex> lock(m_postedStatesMutex);
        m_postedStates.clear();
    }
    markRemoteChangesTakenOver(m_remoteChangesPosted);
}

bool RemoteStatus::waitUntilRemoteChangesTakenOver(std::chrono::milliseconds limit, bool* cleared)
{
    // Taken once on entry, so changes posted during the wait do not lengthen it.
    const unsigned posted = m_remoteChangesPosted;
    std::unique_lock<std::mutex> lock(m_takeOverMutex);
    // Remembering the number of ended waits lets a device clear end just the waits already begun;
    // a wait starting afterwards sees the new number as its own base.
    const unsigned ended = m_remoteChangeWaitsEnded;
    ++m_remoteChangeWaiters;
    // The predicate is also true after a device clear, so the count is tested again to tell the
    // two apart. With 5 posted and 4 taken over the difference is 1 and the thread sleeps; at 5 it
    // is 0 and the result is true.
    const bool takenOver = m_takenOver.wait_for(lock, limit, [&] {
        return int(posted - m_remoteChangesTakenOver) <= 0 || m_remoteChangeWaitsEnded != ended;
    }) && int(posted - m_remoteChangesTakenOver) <= 0;
    --m_remoteChangeWaiters;
    if (cleared)
        *cleared = m_remoteChangeWaitsEnded != ended;
    return takenOver;
}

// Raises a counter instead of setting a flag, so nothing has to be reset before the next wait. The
// waiters are counted under the same lock, before they wake and take themselves off the count.
int RemoteStatus::endRemoteChangeWaits()
{
    int waiters;
    {
        std::lock_guard<std::mutex> lock(m_takeOverMutex);
        ++m_remoteChangeWaitsEnded;
        waiters = m_remoteChangeWaiters;
    }
    m_takenOver.notify_all();
    return waiters;
}

void RemoteStatus::setLockout(bool on)
{
    if (on == m_lockout)
        return;
    m_lockout = on;
    notifyRemoteChange();
}

void RemoteStatus::refreshRemoteAndLockoutState(bool remote, bool lockout)
{
    m_remote = remote;
    m_lockout = lockout;
}

void RemoteStatus::reportRemoteAndLockoutState(bool remote, bool lockout)
{
    // The flags must be stored first, because notifyRemoteChange builds the queued state from
    // them.
    refreshRemoteAndLockoutState(remote, lockout);
    notifyRemoteChange();
}

ENUM_REMPORT RemoteStatus::remotePort() const
{
    return clampedSetting(nv::REM_PORT, REMPORT_GPIB);
}

void RemoteStatus::setRemotePort(ENUM_REMPORT port)
{
    RemoteSettings::active().setValue(nv::REM_PORT, port, true);
}

ENUM_REMLANG RemoteStatus::emulationLanguage() const
{
    return clampedSetting(nv::REM_LANG, REMLANG_NATIVE);
}

bool RemoteStatus::isPscEnabled() const
{
    return RemoteSettings::active().value(nv::REM_PSC) != 0;
}

void RemoteStatus::setPsc(bool on)
{
    RemoteSettings::active().setValue(nv::REM_PSC, on ? 1 : 0, true);
}

// With power-on status clear enabled nothing is written and 0 is returned, so the mask setters
// that call this go on as after a successful save. A nonzero result makes them keep their old
// mask.
int RemoteStatus::refreshPscNvStores(nv::NV_ITEM item, unsigned char value)
{
    if (isPscEnabled())
        return 0;
    return RemoteSettings::active().setValue(item, value, true) ? 0 : UERR_SAVE_FAILED;
}

bool RemoteStatus::isVerboseModeActive(ENUM_REMPORT port) const
{
    return port == REMPORT_ETHERNET && RemoteSettings::active().value(nv::REM_ENET_VERBOSE) != 0;
}

// False means either that the port has no verbose mode or that the store refused the value.
bool RemoteStatus::setVerboseMode(ENUM_REMPORT port, bool on)
{
    if (port != REMPORT_ETHERNET)
        return false;
    return RemoteSettings::active().setValue(nv::REM_ENET_VERBOSE, on ? 1 : 0, true);
}

// Two bits of the port's control setting choose the ending: 0x2000 gives CR LF, 0 gives CR, and
// 0x1000 or 0x3000 gives LF. GPIB consults its setting only in the 3458 language; the remaining
// cases use LF.
const char* RemoteStatus::eol(ENUM_REMPORT port) const
{
    int bits;
    if (port == REMPORT_ETHERNET)
        bits = RemoteSettings::active().value(nv::ENET_CONTROL) & 0x3000;
    else if (port == REMPORT_GPIB && emulationLanguage() == REMLANG_3458)
        bits = RemoteSettings::active().value(nv::PORT_CONTROL) & 0x3000;
    else
        return "\n";
    if (bits == 0x2000)
        return "\r\n";
    return bits == 0 ? "\r" : "\n";
}

void RemoteStatus::enableGpibHardware(bool on)
{
    const PortDriver* driver = Iport_driver(REMPORT_GPIB);
    if (driver && driver->enableHardware)
        driver->enableHardware(driver->context, on);
}

// Runs with the mutex held, so a failure is only noted here and left for Locked to report; a later
// failure under the same lock replaces an earlier one. A negative port means there is no bus to
// inform. Only GPIB has a separate poll answer, so a poll on another port goes out as an ordinary
// status byte.
void RemoteStatus::handStatusToBus(int port, unsigned char status, bool poll)
{
    if (port < 0)
        return;
    const PortDriver* driver = Iport_driver(static_cast<ENUM_REMPORT>(port));
    if (!driver)
        return;
    int result = 0;
    if (poll && port == REMPORT_GPIB) {
        if (driver->respondToServiceRequest)
            result = driver->respondToServiceRequest(driver->context, status);
    } else if (driver->setStatusByte) {
        result = driver->setStatusByte(driver->context, status);
    }
    if (result < 0)
        m_driverFailure = static_cast<short>(result);
}

void RemoteStatus::setStatusBit(STATUS_REGISTER_EVENTS event, bool on)
{
    Locked lock(*this);
    // The language is the table index, which is why emulationLanguage must stay within 0 to 2. The
    // register passes its new byte on to the bus before the mutex is released.
    m_statusTable[emulationLanguage()]->setBit(event, on);
}

void RemoteStatus::setEventBit(EVENT_REGISTER_EVENTS event, bool on)
{
    Locked lock(*this);
    m_eventTable[emulationLanguage()]->setBit(event, on);
}

// Conditions are dropped while the instrument is local, clearing ones included. The 4470 language
// has no questionable register here and records them as measurement events; the 3458 language
// records nothing.
void RemoteStatus::setQuestionableConditionBit(CONDITION_REGISTER_EVENTS condition, bool on)
{
    if (!m_remote)
        return;
    Locked lock(*this);
    switch (emulationLanguage()) {
    case REMLANG_NATIVE: m_questionable.setBit(condition, on); break;
    case REMLANG_4470: m_measurementEvents.setBit(condition, on); break;
    case REMLANG_3458: break;
    }
}

void RemoteStatus::setOperationalConditionBit(CONDITION_REGISTER_EVENTS condition, bool on)
{
    if (!m_remote)
        return;
    Locked lock(*this);
    switch (emulationLanguage()) {
    case REMLANG_NATIVE:
        m_operation.setBit(condition, on);
        break;
    case REMLANG_3458:
        // The 3458 language has no operation register, so these conditions go straight into its
        // status byte, with the upper and lower limits sharing one event.
        if (condition == COND_MEASUREMENT_COMPLETE)
            m_3458Status.setBit(STB_READING_COMPLETE, on);
        else if (condition == COND_UPPER_LIMIT_FAILED || condition == COND_LOWER_LIMIT_FAILED)
            m_3458Status.setBit(STB_LIMIT_FAILED, on);
        break;
    case REMLANG_4470:
        m_measurementEvents.setBit(condition, on);
        break;
    }
}

void RemoteStatus::respondToServiceRequest()
{
    Locked lock(*this);
    m_statusTable[emulationLanguage()]->respondToServiceRequest();
}

unsigned char RemoteStatus::stb()
{
    Locked lock(*this);
    return m_statusTable[emulationLanguage()]->status();
}

unsigned char RemoteStatus::sre()
{
    Locked lock(*this);
    return m_statusTable[emulationLanguage()]->mask();
}

int RemoteStatus::setSre(unsigned char mask)
{
    Locked lock(*this);
    return m_statusTable[emulationLanguage()]->setMask(mask);
}

// Reading empties the register and drops its summary in the status byte, so a second read returns
// only what came in between.
unsigned char RemoteStatus::esr()
{
    Locked lock(*this);
    return m_eventTable[emulationLanguage()]->status();
}

unsigned char RemoteStatus::ese()
{
    Locked lock(*this);
    return m_eventTable[emulationLanguage()]->mask();
}

int RemoteStatus::setEse(unsigned char mask)
{
    Locked lock(*this);
    return m_eventTable[emulationLanguage()]->setMask(mask);
}

// The measurement registers are reached whatever language is active, but their summary goes into
// the 4470 status byte. Reading empties the event bits.
unsigned char RemoteStatus::mesr()
{
    Locked lock(*this);
    return m_measurementEvents.status();
}

unsigned char RemoteStatus::mese()
{
    Locked lock(*this);
    return m_measurementEvents.mask();
}

int RemoteStatus::setMese(unsigned char mask)
{
    Locked lock(*this);
    return m_measurementEvents.setMask(mask);
}

unsigned short RemoteStatus::qsc()
{
    Locked lock(*this);
    return m_questionable.condition();
}

unsigned short RemoteStatus::qsr()
{
    Locked lock(*this);
    return m_questionable.status();
}

unsigned short RemoteStatus::qse()
{
    Locked lock(*this);
    return m_questionable.mask();
}

int RemoteStatus::setQse(unsigned short mask)
{
    Locked lock(*this);
    return m_questionable.setMask(mask);
}

unsigned short RemoteStatus::osc()
{
    Locked lock(*this);
    return m_operation.condition();
}

unsigned short RemoteStatus::osr()
{
    Locked lock(*this);
    return m_operation.status();
}

unsigned short RemoteStatus::ose()
{
    Locked lock(*this);
    return m_operation.mask();
}

int RemoteStatus::setOse(unsigned short mask)
{
    Locked lock(*this);
    return m_operation.setMask(mask);
}

unsigned short RemoteStatus::errorFor3458()
{
    Locked lock(*this);
    return m_errorRegister.status();
}

unsigned short RemoteStatus::errorMaskFor3458()
{
    Locked lock(*this);
    return m_errorRegister.mask();
}

int RemoteStatus::setErrorMaskFor3458(unsigned short mask)
{
    Locked lock(*this);
    return m_errorRegister.setMask(mask);
}

void RemoteStatus::pushError(short internalCode)
{
    if (internalCode >= 0)
        return;
    const ENUM_REMLANG language = emulationLanguage();
    if (language == REMLANG_3458) {
        // The dispatcher is asked before the mutex is taken, so a callback that enters a locking
        // method here cannot deadlock.
        const LanguageDispatcher* dispatcher = Ulanguage_dispatcher(REMLANG_3458);
        const std::string command =
            dispatcher && dispatcher->lastCommand ? dispatcher->lastCommand(dispatcher->context)
                                                  : std::string();
        Locked lock(*this);
        pushEmulated3458Error(internalCode, language, command);
    } else if (language == REMLANG_4470) {
        Locked lock(*this);
        pushEmulated4470Error(internalCode, language);
    } else {
        Locked lock(*this);
        pushScpiError(internalCode, language);
    }
}

// The flag test and the append share one lock with releaseStartupErrors, so a code is either held
// in time for the release or reported directly, never left behind in the list.
void RemoteStatus::pushStartupError(short internalCode)
{
    {
        std::lock_guard<std::mutex> lock(m_startupMutex);
        if (!m_isStartupOver) {
            m_startupErrors.push_back(internalCode);
            return;
        }
    }
    pushError(internalCode);
}

void RemoteStatus::releaseStartupErrors()
{
    // The codes are swapped out and reported after the startup mutex is released, in the order
    // they came. That keeps the startup mutex from being held while pushError takes the main one.
    std::vector<short> held;
    {
        std::lock_guard<std::mutex> lock(m_startupMutex);
        m_isStartupOver = true;
        held.swap(m_startupErrors);
    }
    for (const short code : held)
        pushError(code);
}

// Needs the mutex held. The last of the 16 places is kept for the overflow entry: with 15 errors
// queued the next becomes UERR_QUEUE_OVERFLOW, and its event bits are raised in place of the
// original's. Further errors are dropped until one is popped.
void RemoteStatus::pushScpiError(short code, ENUM_REMLANG language)
{
    const std::size_t queued = m_errors.size();
    if (queued >= ERROR_QUEUE_SIZE)
        return;
    const RemoteError error = RemoteError::findItem(
        queued == ERROR_QUEUE_SIZE - 1 ? static_cast<short>(UERR_QUEUE_OVERFLOW) : code, language);
    m_errors.push_back(error);
    m_scpiStatus.setBit(STB_ERROR_AVAILABLE, true);
    m_scpiEvents.setBit(error.eventBits(), true);
}

// Needs the mutex held. Event bits are raised even for an internal code that maps to error 0,
// which is not queued. Unlike the native queue, a full one gives up its oldest entry, so the 17th
// error pushes out the first.
void RemoteStatus::pushEmulated4470Error(short code, ENUM_REMLANG language)
{
    const RemoteError error = RemoteError::findItem(code, language);
    m_4470Events.setBit(error.eventBits(), true);
    if (error.code() == 0)
        return;
    if (m_errors.size() >= ERROR_QUEUE_SIZE)
        m_errors.pop_front();
    m_errors.push_back(error);
}

// Needs the mutex held. This language keeps no queue: the error's code is itself a bit weight, and
// its text is stored in the slot of that bit.
void RemoteStatus::pushEmulated3458Error(short code, ENUM_REMLANG language,
                                         const std::string& lastCommand)
{
    RemoteError error = RemoteError::findItem(code, language);
    if (error.code() == 0)
        return;
    std::string text = error.text();
    const std::size_t mark = text.find('%');
    if (mark != std::string::npos) {
        std::string command = lastCommand;
        // find gives npos, the largest value, when there is no space, so this catches a first word
        // longer than 10 characters. ABCDEFGHIJKLMN is cut to its first 11, ABCDEFGHIJK, while a
        // long command with a space at index 4 stays whole.
        if (command.size() > COMMAND_TEXT_LIMIT
            && command.find(' ') > COMMAND_TEXT_LIMIT) {
            error = RemoteError::findItem(-32662, language);
            text = error.text();
            command.resize(COMMAND_TEXT_LIMIT + 1);
        }
        text.replace(text.find('%'), 1, command);
        error.setText(text);
    }
    const unsigned short weight = static_cast<unsigned short>(error.code());
    m_errorRegister.setBit(weight);
    // Weight 8 goes to slot 3. A repeated error overwrites its slot, so the latest text is the one
    // reported. Sixteen slots cover each bit of the 16-bit weight.
    m_3458Errors[bitNumber(weight)] = error;
}

RemoteError RemoteStatus::popError()
{
    const ENUM_REMLANG language = emulationLanguage();
    Locked lock(*this);
    if (language == REMLANG_3458)
        return pop3458Locked();
    if (m_errors.empty())
        return RemoteError::findItem(0, language);
    const RemoteError error = m_errors.front();
    m_errors.pop_front();
    // The error-available bit follows the native queue and drops with its last entry; the 4470
    // path never sets it.
    if (language == REMLANG_NATIVE && m_errors.empty())
        m_scpiStatus.setBit(STB_ERROR_AVAILABLE, false);
    return error;
}

RemoteError RemoteStatus::popEmulated3458Error()
{
    Locked lock(*this);
    return pop3458Locked();
}

// Needs the mutex held. Errors come out by weight, lowest first, not by arrival. ANDing with the
// negated value isolates the lowest bit: from 10 it takes 2, returns slot 1 and leaves 8, which
// keeps the summary up for the next call.
RemoteError RemoteStatus::pop3458Locked()
{
    const unsigned short condition = m_errorRegister.condition();
    if (condition == 0)
        return RemoteError::findItem(0, REMLANG_3458);
    const unsigned short lowest = condition & static_cast<unsigned short>(-condition);
    m_errorRegister.setRawBits(condition & ~lowest);
    return m_3458Errors[bitNumber(lowest)];
}

// Takes no lock itself; clear calls it with the mutex held. Native and 4470 share one queue, so
// clearing in either empties it for both.
void RemoteStatus::clearErrors()
{
    if (emulationLanguage() == REMLANG_3458)
        m_errorRegister.clear();
    else
        m_errors.clear();
    REMclearErrorFlags();
}

void RemoteStatus::clear()
{
    Locked lock(*this);
    clearErrors();
    m_operation.clear();
    m_questionable.clear();
    m_measurementEvents.clear();
    const ENUM_REMLANG language = emulationLanguage();
    m_eventTable[language]->clear();
    // The status byte goes last, so it ends at 0 whatever the registers cleared before it did to
    // their summary bits.
    m_statusTable[language]->clear();
}

void RemoteStatus::reset()
{
    {
        Locked lock(*this);
        m_errors.clear();
        m_errorRegister.clear();
        for (RemoteError& error : m_3458Errors)
            error = RemoteError();
        m_operation.clear();
        m_questionable.clear();
        m_measurementEvents.clear();
        for (int language = REMLANG_NATIVE; language <= REMLANG_3458; ++language) {
            m_eventTable[language]->clear();
            m_statusTable[language]->clear();
        }
    }
    REMclearErrorFlags();
    // The flags are dropped without posting a change. Marking the posted changes as taken over at
    // the end then releases threads still waiting for them.
    refreshRemoteAndLockoutState(false, false);
    m_indefinite = false;
    markAllRemoteChangesTakenOver();
}

// Touches only the active language's two masks; the operation, questionable and measurement masks
// stay as they are.
void RemoteStatus::clearMasks()
{
    Locked lock(*this);
    const ENUM_REMLANG language = emulationLanguage();
    m_statusTable[language]->clearMask();
    m_eventTable[language]->clearMask();
}

StatusRegister* RemoteStatus::activeStatusRegister()
{
    return m_statusTable[emulationLanguage()];
}

EventStatusRegister* RemoteStatus::activeEventRegister()
{
    return m_eventTable[emulationLanguage()];
}
