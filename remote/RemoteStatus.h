// The one remote-status object: remote and lockout state, the status
// registers and error storage of the three languages, the indefinite-response
// mark, and the front for the remote settings (port, language, power-on
// status clear, verbose mode, line end).
//
// One plain mutex guards every register and the error storage. A driver
// failure met while it is held (handing the status byte to the bus) is kept
// and reported through pushError once the mutex is released.
#pragma once

#include "NvItems.h"
#include "RemoteError.h"
#include "RemoteTypes.h"
#include "StatusRegisters.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <utility>
#include <vector>

class RemoteStatus
{
public:
    static RemoteStatus& instance();

    bool isRemote() const { return m_remote; }
    bool isLockedOut() const { return m_lockout; }
    void setRemote(bool on);
    void setLockout(bool on);
    std::pair<bool, bool> remoteAndLockoutState() const { return {m_remote, m_lockout}; }
    // Stores both flags without notifying.
    void refreshRemoteAndLockoutState(bool remote, bool lockout);
    // Stores both flags and posts the change to the hub (a port's own state).
    void reportRemoteAndLockoutState(bool remote, bool lockout);

    // The remote and lockout changes are counted as they are posted to the
    // hub. Whoever carries them into the instrument marks them taken over; a
    // remote thread waits until every change posted before it is, so that its
    // commands find the instrument as the change left it. False when the
    // limit passed first, or a device clear ended the wait (*cleared set).
    unsigned remoteChangesPosted() const { return m_remoteChangesPosted; }
    // The states posted since the last call, oldest first: a change undone
    // before the hub looked is still among them.
    std::vector<std::pair<bool, bool>> takePostedRemoteStates();
    void markRemoteChangesTakenOver(unsigned count);
    // Every change posted so far, its state with it, is nobody's to carry.
    void markAllRemoteChangesTakenOver();
    bool waitUntilRemoteChangesTakenOver(std::chrono::milliseconds limit, bool* cleared = nullptr);
    // A device clear: every wait above ends; how many there were.
    int endRemoteChangeWaits();

    // An arbitrary ASCII response was sent in the current program message.
    bool indefiniteResponseSent() const { return m_indefinite; }
    void setIndefiniteResponseSent(bool sent) { m_indefinite = sent; }

    // Stored settings; a port or language outside 0-2 reads as 0.
    ENUM_REMPORT remotePort() const;
    void setRemotePort(ENUM_REMPORT port);
    ENUM_REMLANG emulationLanguage() const;
    bool isPscEnabled() const;
    void setPsc(bool on);
    // Stores an enable mask as its power-on value while power-on status clear
    // is off. 0, or -26672 when the store refused.
    int refreshPscNvStores(nv::NV_ITEM item, unsigned char value);
    bool isVerboseModeActive(ENUM_REMPORT port) const;
    bool setVerboseMode(ENUM_REMPORT port, bool on);
    // The response message terminator of port (of the active port).
    const char* eol(ENUM_REMPORT port) const;
    const char* eol() const { return eol(remotePort()); }
    void enableGpibHardware(bool on);

    void setStatusBit(STATUS_REGISTER_EVENTS event, bool on);
    void setEventBit(EVENT_REGISTER_EVENTS event, bool on);
    void setQuestionableConditionBit(CONDITION_REGISTER_EVENTS condition, bool on);
    void setOperationalConditionBit(CONDITION_REGISTER_EVENTS condition, bool on);
    void respondToServiceRequest();

    unsigned char stb();
    unsigned char sre();
    int setSre(unsigned char mask);
    unsigned char esr();
    unsigned char ese();
    int setEse(unsigned char mask);
    unsigned char mesr();
    unsigned char mese();
    int setMese(unsigned char mask);
    unsigned short qsc();
    unsigned short qsr();
    unsigned short qse();
    int setQse(unsigned short mask);
    unsigned short osc();
    unsigned short osr();
    unsigned short ose();
    int setOse(unsigned short mask);
    unsigned short errorFor3458();
    unsigned short errorMaskFor3458();
    int setErrorMaskFor3458(unsigned short mask);

    // Reports an internal error in the active language; codes of 0 or more
    // are ignored.
    void pushError(short internalCode);
    // A fault met while the instrument's stored files were read. Power-on
    // clears the errors, so one found before it is held until it has run.
    void pushStartupError(short internalCode);
    // Power-on has cleared the errors: the held ones are queued, later ones
    // at once.
    void releaseStartupErrors();

    // The next error of the active language ({0, "No error"} when none).
    RemoteError popError();
    RemoteError popEmulated3458Error();

    // *CLS: errors, the condition registers, and the active language's
    // standard event status register and status byte, masks included.
    void clear();
    void clearMasks();
    // Every language's registers, masks and errors, the remote state and the
    // indefinite-response mark as at power on (an engine started again in
    // the same process).
    void reset();

    StatusRegister* activeStatusRegister();
    EventStatusRegister* activeEventRegister();

    // Used by the registers (mutex held): hands status to port's driver as a
    // new status byte, or as a poll answer.
    void handStatusToBus(int port, unsigned char status, bool poll);

private:
    RemoteStatus();
    class Locked;

    void pushScpiError(short code, ENUM_REMLANG language);
    void pushEmulated4470Error(short code, ENUM_REMLANG language);
    void pushEmulated3458Error(short code, ENUM_REMLANG language, const std::string& lastCommand);
    RemoteError pop3458Locked();
    void clearErrors();
    void notifyRemoteChange();

    std::mutex m_startupMutex;
    std::vector<short> m_startupErrors;
    bool m_isStartupOver = false;

    std::atomic<bool> m_remote{false};
    std::atomic<bool> m_lockout{false};
    std::atomic<bool> m_indefinite{false};
    std::atomic<unsigned> m_remoteChangesPosted{0};
    std::mutex m_postedStatesMutex;
    std::deque<std::pair<bool, bool>> m_postedStates;
    unsigned m_remoteChangesTakenOver = 0;
    unsigned m_remoteChangeWaitsEnded = 0;
    int m_remoteChangeWaiters = 0;
    std::mutex m_takeOverMutex;
    std::condition_variable m_takenOver;

    StatusRegisterForScpi m_scpiStatus{*this};
    StatusRegisterFor4470 m_4470Status{*this};
    StatusRegisterFor3458 m_3458Status{*this};
    StatusRegister* const m_statusTable[3] = {&m_scpiStatus, &m_4470Status, &m_3458Status};
    EventStatusRegister m_scpiEvents{*this, m_scpiStatus};
    EventStatusRegister m_4470Events{*this, m_4470Status};
    EventStatusRegister m_3458Events{*this, m_3458Status};
    EventStatusRegister* const m_eventTable[3] = {&m_scpiEvents, &m_4470Events, &m_3458Events};
    OperationalStatusRegister m_operation{m_scpiStatus};
    QuestionableStatusRegister m_questionable{m_scpiStatus};
    MeasurementEventStatusRegister m_measurementEvents{m_4470Status};
    ErrorRegister m_errorRegister{m_3458Status};

    std::deque<RemoteError> m_errors;
    RemoteError m_3458Errors[16];

    std::mutex m_mutex;
    short m_driverFailure = 0;
};
