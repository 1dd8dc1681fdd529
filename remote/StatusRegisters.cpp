/*
 * Turns events and conditions into register bits and passes them upwards to the bus. The event,
 * condition and error registers record bits and set or drop a summary bit in their StatusRegister,
 * which works out the service request bit and hands the whole byte to RemoteStatus. No method here
 * takes a lock: the hand-over relies on the RemoteStatus mutex being held by the caller.
 */
#include "StatusRegisters.h"

#include "RemoteStatus.h"

namespace {

// An index outside the table gives 0, the same as an event the language has no bit for, and the
// setters return early on 0.
template <typename T, std::size_t N>
T lookup(const T (&table)[N], int index)
{
    return index >= 0 && static_cast<std::size_t>(index) < N ? table[index] : 0;
}

// Status byte bits by STATUS_REGISTER_EVENTS.
const unsigned char NATIVE_STB[] = {0, 64, 64, 16, 32, 8, 128, 4, 0, 0, 0, 0, 0, 0};
const unsigned char STB_4470[] = {0, 64, 64, 16, 32, 0, 0, 0, 1, 0, 0, 0, 0, 0};
const unsigned char STB_3458[] = {0, 64, 0, 128, 0, 0, 0, 32, 0, 4, 16, 8, 2, 128};

// Standard event status bits by EVENT_REGISTER_EVENTS, the same in every language.
const unsigned char ESR_BITS[] = {0, 128, 32, 16, 8, 4, 1};

// Register bits by CONDITION_REGISTER_EVENTS.
const unsigned short OPERATION_BITS[] = {
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2048, 0, 16, 0, 64, 32, 0, 0, 512, 256, 0, 1024};
const unsigned short QUESTIONABLE_BITS[] = {0, 4096, 2048, 1024, 512, 32, 16, 8, 2, 1};
const unsigned char MEASUREMENT_EVENT_BITS[] = {
    0, 0, 0, 16, 0, 0, 0, 0, 0, 0, 0, 32, 128, 64, 0, 0, 2, 1, 4, 8};
const unsigned short ERROR_REGISTER_BITS[] = {0, 0, 4};

constexpr unsigned char MAV_BIT = 16;
constexpr unsigned char SRQ_COMMAND_BIT_3458 = 4;
constexpr unsigned char MAV_BIT_3458 = 128;

} // namespace

// The zero byte is handed on as well, so the bus does not keep answering with the old one. The
// stored power-on mask is not rewritten.
void StatusRegister::clear()
{
    m_status = 0;
    m_mask = 0;
    requestForService();
}

// Decides the request bit after a change. It is dropped once no enabled bit is left, raised when
// an enabled bit is switched on, and otherwise left alone. With mask 32, switching on 32 raises it
// and switching on 16 does not. The request bit is excluded from the test so that it cannot keep
// itself alive.
unsigned char StatusRegister::withRequest(unsigned char status, unsigned char changed, bool on) const
{
    if ((status & m_mask & ~STB_RQS_BIT) == 0)
        return status & ~STB_RQS_BIT;
    if (on && (changed & m_mask))
        return status | STB_RQS_BIT;
    return status;
}

// A mask the store refuses as the power-on one is not taken either.
int StatusRegister::setMask(unsigned char mask)
{
    // The request bit is a result of the others and cannot be enabled by itself.
    mask &= ~STB_RQS_BIT;
    if (mask != m_mask) {
        if (const int refused = m_owner.refreshPscNvStores(nv::REM_SRE, mask))
            return refused;
    }
    // Looks for set bits that the old mask did not enable. With status 48 and the mask going from
    // 16 to 48, bit 32 is newly enabled and raises a request; writing 48 again raises none.
    if (m_status & mask & ~(m_status & m_mask))
        m_status |= STB_RQS_BIT;
    if ((m_status & mask & ~STB_RQS_BIT) == 0)
        m_status &= ~STB_RQS_BIT;
    m_mask = mask;
    requestForService();
    return 0;
}

void StatusRegister::setBit(STATUS_REGISTER_EVENTS event, bool on)
{
    const unsigned char bits = mapBits(event);
    if (bits == 0)
        return;
    // More output while a response waits raises no new service request.
    if ((m_status & MAV_BIT) && (bits & MAV_BIT) && on)
        return;
    unsigned char status = m_status & ~bits;
    if (on)
        status |= bits;
    m_status = withRequest(status, bits, on);
    requestForService();
}

void StatusRegister::requestForService()
{
    m_owner.handStatusToBus(busPort(), m_status, false);
}

// Only the request bit is taken back. The bits behind it stay, so a new request needs an enabled
// bit switched on again or a mask that newly enables a set one.
void StatusRegister::respondToServiceRequest()
{
    m_status &= ~STB_RQS_BIT;
    m_owner.handStatusToBus(busPort(), m_status, true);
}

int StatusRegister::busPort() const
{
    return REMPORT_GPIB;
}

unsigned char StatusRegisterForScpi::mapBits(STATUS_REGISTER_EVENTS event) const
{
    return lookup(NATIVE_STB, event);
}

int StatusRegisterForScpi::busPort() const
{
    const ENUM_REMPORT port = m_owner.remotePort();
    // Ethernet has no status byte to update, and -1 makes handStatusToBus return at once.
    return port == REMPORT_ETHERNET ? -1 : port;
}

unsigned char StatusRegisterFor4470::mapBits(STATUS_REGISTER_EVENTS event) const
{
    return lookup(STB_4470, event);
}

unsigned char StatusRegisterFor3458::mapBits(STATUS_REGISTER_EVENTS event) const
{
    return lookup(STB_3458, event);
}

// Overrides the common version because this language has its message-available bit elsewhere and
// sets a second bit along with the request. With mask 32, switching on 32 sets both; switching off
// another bit then removes the 4 but keeps the request while 32 is still set.
void StatusRegisterFor3458::setBit(STATUS_REGISTER_EVENTS event, bool on)
{
    const unsigned char bits = mapBits(event);
    if (bits == 0)
        return;
    if ((m_status & MAV_BIT_3458) && (bits & MAV_BIT_3458) && on)
        return;
    // Every change takes back the service request command's bit, so a
    // request the controller has dealt with is not raised again.
    unsigned char status = m_status & ~(bits | SRQ_COMMAND_BIT_3458);
    if (on)
        status |= bits;
    if ((status & m_mask) == 0)
        status &= ~STB_RQS_BIT;
    else if (on && (bits & m_mask))
        status |= STB_RQS_BIT | SRQ_COMMAND_BIT_3458;
    m_status = status;
    requestForService();
}

unsigned char EventStatusRegister::status()
{
    const unsigned char event = m_event;
    m_event = 0;
    m_summary.setBit(STB_EVENT_SUMMARY, false);
    return event;
}

int EventStatusRegister::setMask(unsigned char mask)
{
    // The store comes first, so a refusal leaves both the old mask and the summary untouched.
    if (const int refused = m_owner.refreshPscNvStores(nv::REM_ESE, mask))
        return refused;
    m_mask = mask;
    // Events already recorded count at once: with 32 recorded, mask 32 raises the summary and mask
    // 16 drops it.
    m_summary.setBit(STB_EVENT_SUMMARY, (mask & m_event) != 0);
    return 0;
}

void EventStatusRegister::setBit(EVENT_REGISTER_EVENTS event, bool on)
{
    const unsigned char bits = lookup(ESR_BITS, event);
    if (bits == 0)
        return;
    // Recorded even when the mask does not enable it, so that a later setMask can still raise the
    // summary.
    m_event = (m_event & ~bits) | (on ? bits : 0);
    if (bits & m_mask)
        m_summary.setBit(STB_EVENT_SUMMARY, on);
}

// Reads and empties the part passed by reference, then drops the summary that stood for it.
unsigned short ConditionalStatusRegister::take(unsigned short& part)
{
    const unsigned short value = part;
    part = 0;
    setSummary(false);
    return value;
}

// The caller chooses which bits the new mask is held against. Nothing is saved, so this cannot be
// refused.
int ConditionalStatusRegister::setMaskOver(unsigned short mask, unsigned short part)
{
    m_mask = mask;
    setSummary((mask & part) != 0);
    return 0;
}

// The condition follows the present state while the event bit latches. Bit 16 switched on and off
// again leaves the condition without it but the event still showing it.
void ConditionalStatusRegister::setBit(CONDITION_REGISTER_EVENTS condition, bool on)
{
    const unsigned short bits = mapCondition(condition);
    if (bits == 0)
        return;
    m_condition &= ~bits;
    if (!on)
        return;
    m_condition |= bits;
    m_event |= bits;
    if (bits & m_mask)
        setSummary(true);
}

unsigned short OperationalStatusRegister::mapCondition(CONDITION_REGISTER_EVENTS condition) const
{
    return lookup(OPERATION_BITS, condition);
}

unsigned short QuestionableStatusRegister::mapCondition(CONDITION_REGISTER_EVENTS condition) const
{
    return lookup(QUESTIONABLE_BITS, condition);
}

void ErrorRegister::setBit(CONDITION_REGISTER_EVENTS condition, bool on)
{
    const unsigned short bits = mapBits(condition);
    if (bits == 0)
        return;
    m_condition = (m_condition & ~bits) | (on ? bits : 0);
    if (bits & m_mask)
        setSummary(on);
}

unsigned short ErrorRegister::mapBits(CONDITION_REGISTER_EVENTS condition) const
{
    return lookup(ERROR_REGISTER_BITS, condition);
}

// Takes a ready-made bit weight instead of a condition, and raises the summary whatever the mask.
void ErrorRegister::setBit(unsigned short bits)
{
    if (bits == 0)
        return;
    m_condition |= bits;
    setSummary(true);
}

// Used when an error is popped: the summary stays up while other errors remain, so going from 10
// to 8 keeps it and going to 0 drops it.
void ErrorRegister::setRawBits(unsigned short bits)
{
    m_condition = bits;
    setSummary(bits != 0);
}

unsigned char MeasurementEventStatusRegister::status()
{
    const unsigned char event = m_event;
    m_event = 0;
    m_summary.setBit(STB_MEASUREMENT_SUMMARY, false);
    return event;
}

int MeasurementEventStatusRegister::setMask(unsigned char mask)
{
    m_mask = mask;
    m_summary.setBit(STB_MEASUREMENT_SUMMARY, (mask & m_event) != 0);
    return 0;
}

// These bits only latch. Switching a condition off is ignored, and the event stays until it is
// read or the register is cleared.
void MeasurementEventStatusRegister::setBit(CONDITION_REGISTER_EVENTS condition, bool on)
{
    if (!on)
        return;
    const unsigned char bits = lookup(MEASUREMENT_EVENT_BITS, condition);
    if (bits == 0)
        return;
    m_event |= bits;
    if (bits & m_mask)
        m_summary.setBit(STB_MEASUREMENT_SUMMARY, true);
}
