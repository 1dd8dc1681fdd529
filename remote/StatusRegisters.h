// The status data structures of the three command languages: status bytes
// with their service request, standard event status registers, the SCPI
// operation and questionable registers, the 4470 measurement event register
// and the 3458A error register. All of them are members of RemoteStatus and
// run under its mutex; they take no lock themselves.
#pragma once

#include "RemoteError.h"

class RemoteStatus;

// What can happen to a status byte.
enum STATUS_REGISTER_EVENTS {
    STB_NONE = 0, STB_REQUEST_FOR_SERVICE, STB_MASTER_SUMMARY, STB_MESSAGE_AVAILABLE,
    STB_EVENT_SUMMARY, STB_QUESTIONABLE_SUMMARY, STB_OPERATION_SUMMARY, STB_ERROR_AVAILABLE,
    STB_MEASUREMENT_SUMMARY, STB_SERVICE_REQUEST_COMMAND, STB_3458_BIT16, STB_3458_BIT8,
    STB_LIMIT_FAILED, STB_READING_COMPLETE
};

// Measurement conditions raised through the operation and questionable entries.
enum CONDITION_REGISTER_EVENTS {
    COND_NONE = 0, COND_TRIGGER_BIT9, COND_TRIGGER_BIT5, COND_OVER_RANGE, COND_UNDER_RANGE,
    COND_QUES_32, COND_QUES_16, COND_QUES_8, COND_QUES_2, COND_QUES_1, COND_OPER_2048,
    COND_VALUE_OUT_OF_RANGE, COND_MEASUREMENT_COMPLETE, COND_BLOCK_FULL, COND_TRIGGER_WAITING,
    COND_TRIGGER_IDLE, COND_NEW_MINIMUM, COND_NEW_MAXIMUM, COND_UPPER_LIMIT_FAILED,
    COND_LOWER_LIMIT_FAILED, COND_UNUSED_20, COND_REFERENCE_CLOCK_WARNING
};

enum : unsigned char { STB_RQS_BIT = 64 };

class StatusRegister
{
public:
    explicit StatusRegister(RemoteStatus& owner) : m_owner(owner) {}
    virtual ~StatusRegister() = default;

    virtual void clear();
    virtual void clearMask() { m_mask = 0; }
    virtual unsigned char status() const { return m_status; }
    virtual unsigned char mask() const { return m_mask; }
    // Bit 64 cannot be enabled; returns 0 or the failed save's code.
    virtual int setMask(unsigned char mask);
    virtual void setBit(STATUS_REGISTER_EVENTS event, bool on);
    // Hands the status byte to the bus of this language.
    virtual void requestForService();
    // The controller polled: bit 64 clears.
    virtual void respondToServiceRequest();
    virtual unsigned char mapBits(STATUS_REGISTER_EVENTS event) const = 0;

protected:
    // The request-for-service bit after a change: it stays until a poll or
    // until no enabled bit is set, and is raised when on sets an enabled bit.
    unsigned char withRequest(unsigned char status, unsigned char changed, bool on) const;
    // The port whose driver takes the status byte, or -1 for none.
    virtual int busPort() const;

    RemoteStatus& m_owner;
    unsigned char m_status = 0;
    unsigned char m_mask = 0;
};

class StatusRegisterForScpi : public StatusRegister
{
public:
    using StatusRegister::StatusRegister;
    unsigned char mapBits(STATUS_REGISTER_EVENTS event) const override;

protected:
    int busPort() const override;
};

class StatusRegisterFor4470 : public StatusRegister
{
public:
    using StatusRegister::StatusRegister;
    unsigned char mapBits(STATUS_REGISTER_EVENTS event) const override;
};

class StatusRegisterFor3458 : public StatusRegister
{
public:
    using StatusRegister::StatusRegister;
    void setBit(STATUS_REGISTER_EVENTS event, bool on) override;
    unsigned char mapBits(STATUS_REGISTER_EVENTS event) const override;
};

class EventStatusRegister
{
public:
    EventStatusRegister(RemoteStatus& owner, StatusRegister& summary)
        : m_summary(summary), m_owner(owner) {}
    virtual ~EventStatusRegister() = default;

    virtual void clear() { m_event = 0; m_mask = 0; }
    virtual void clearMask() { m_mask = 0; }
    // Reads and clears the event register.
    virtual unsigned char status();
    virtual unsigned char mask() const { return m_mask; }
    virtual int setMask(unsigned char mask);
    virtual void setBit(EVENT_REGISTER_EVENTS event, bool on);
    unsigned char event() const { return m_event; }

private:
    unsigned char m_event = 0;
    unsigned char m_mask = 0;
    StatusRegister& m_summary;
    RemoteStatus& m_owner;
};

// Condition, event and enable parts summarised into one status byte event.
class ConditionalStatusRegister
{
public:
    ConditionalStatusRegister(StatusRegister& summary, STATUS_REGISTER_EVENTS summaryEvent)
        : m_summary(summary), m_summaryEvent(summaryEvent) {}
    virtual ~ConditionalStatusRegister() = default;

    virtual void clear() { m_condition = 0; m_event = 0; m_mask = 0; }
    virtual void clearMask() { m_mask = 0; }
    virtual unsigned short condition() const { return m_condition; }
    // Reads and clears the event register.
    virtual unsigned short status() { return take(m_event); }
    virtual unsigned short mask() const { return m_mask; }
    virtual int setMask(unsigned short mask) { return setMaskOver(mask, m_event); }
    // Every call with on latches the event; clearing a condition leaves the
    // event and the summary.
    virtual void setBit(CONDITION_REGISTER_EVENTS condition, bool on);

protected:
    virtual unsigned short mapCondition(CONDITION_REGISTER_EVENTS condition) const = 0;
    void setSummary(bool on) { m_summary.setBit(m_summaryEvent, on); }
    // Reads and clears part; the summary falls.
    unsigned short take(unsigned short& part);
    // A new mask; the summary follows whether it enables a bit of part.
    int setMaskOver(unsigned short mask, unsigned short part);

    unsigned short m_condition = 0;
    unsigned short m_event = 0;
    unsigned short m_mask = 0;
    StatusRegister& m_summary;
    STATUS_REGISTER_EVENTS m_summaryEvent;
};

class OperationalStatusRegister : public ConditionalStatusRegister
{
public:
    explicit OperationalStatusRegister(StatusRegister& summary)
        : ConditionalStatusRegister(summary, STB_OPERATION_SUMMARY) {}

protected:
    unsigned short mapCondition(CONDITION_REGISTER_EVENTS condition) const override;
};

class QuestionableStatusRegister : public ConditionalStatusRegister
{
public:
    explicit QuestionableStatusRegister(StatusRegister& summary)
        : ConditionalStatusRegister(summary, STB_QUESTIONABLE_SUMMARY) {}

protected:
    unsigned short mapCondition(CONDITION_REGISTER_EVENTS condition) const override;
};

// The 3458A error register: a condition register with a mask (all ones after
// a clear) summarised into bit 32 of the 3458A status byte.
class ErrorRegister : public ConditionalStatusRegister
{
public:
    explicit ErrorRegister(StatusRegister& summary)
        : ConditionalStatusRegister(summary, STB_ERROR_AVAILABLE) { m_mask = 0xFFFF; }

    void clear() override { m_condition = 0; m_mask = 0xFFFF; }
    void clearMask() override { m_mask = 0xFFFF; }
    unsigned short status() override { return take(m_condition); }
    int setMask(unsigned short mask) override { return setMaskOver(mask, m_condition); }
    void setBit(CONDITION_REGISTER_EVENTS condition, bool on) override;
    virtual unsigned short mapBits(CONDITION_REGISTER_EVENTS condition) const;

    // An error's bit weight: the summary is set whatever the mask holds.
    void setBit(unsigned short bits);
    void resetBit(unsigned short bits) { m_condition &= ~bits; }
    void setRawBits(unsigned short bits);

protected:
    unsigned short mapCondition(CONDITION_REGISTER_EVENTS condition) const override
    {
        return mapBits(condition);
    }
};

class MeasurementEventStatusRegister
{
public:
    explicit MeasurementEventStatusRegister(StatusRegister& summary) : m_summary(summary) {}

    void clear() { m_event = 0; m_mask = 0; }
    void clearMask() { m_mask = 0; }
    unsigned char status();
    unsigned char mask() const { return m_mask; }
    int setMask(unsigned char mask);
    // Only on sets bits; nothing ever clears one but a read or a clear.
    void setBit(CONDITION_REGISTER_EVENTS condition, bool on);

private:
    unsigned char m_event = 0;
    unsigned char m_mask = 0;
    StatusRegister& m_summary;
};
