#ifndef DISPATCH_HANDLERS_H
#define DISPATCH_HANDLERS_H

// The handler of each id of one language's dispatch. Every id starts out
// refused with command_handle_unavailable, except id 0, the entries that are
// accepted and do nothing; the handlers built with the parser are set when
// the slots are made, the groups above it install theirs later.

#include "native_dispatch.h"

#include <array>
#include <cstddef>
#include <initializer_list>

namespace Parser {

short command_accept(const NativeCall& call);

template <typename Id, std::size_t Count>
class HandlerSlots
{
public:
    HandlerSlots()
    {
        m_slots.fill(command_handle_unavailable);
        m_slots[0] = command_accept;
    }

    NativeHandler& operator[](Id id) { return m_slots[id]; }

    NativeHandler at(unsigned id) const { return id < Count ? m_slots[id] : command_handle_unavailable; }

    // Ids past the table and null handlers are ignored.
    template <typename Binding>
    void install(std::initializer_list<Binding> bindings)
    {
        for (const Binding& binding : bindings) {
            if (binding.id < Count && binding.handler)
                m_slots[binding.id] = binding.handler;
        }
    }

private:
    std::array<NativeHandler, Count> m_slots;
};

} // namespace Parser

#endif
