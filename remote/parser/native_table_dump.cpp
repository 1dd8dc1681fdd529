#include "native_table_dump.h"

#include "native_table.h"

#include <string>

namespace Parser {
namespace {

const char* recordName(const void* attributes)
{
    for (const SCPI_RecordName* r = SCPI_NativeRecordNames; r->name; ++r)
        if (r->attributes == attributes)
            return r->name;
    return "?";
}

std::string slotText(const strSpecSlot& slot)
{
    static const char* const kinds[] = {"", "num", "bool", "choice", "qstr", "str", "block"};
    std::string text = kinds[slot.type];
    if (slot.attributes)
        text += std::string(" ") + recordName(slot.attributes);
    return (slot.optional & 1) ? "[" + text + "]" : text;
}

std::string slotsText(const strSpecCommand& command)
{
    std::string text;
    for (const strSpecSlot& slot : command.slots) {
        if (slot.type == PARAM_ABSENT)
            break;
        text += (text.empty() ? "" : ", ") + slotText(slot);
    }
    return text;
}

std::string handlerText(NativeHandlerId handler)
{
    if (handler == NH_NONE)
        return "(none: returns 0)";
    return std::string("`Parser::") + NativeHandlerNames[handler] + "`";
}

std::string passesText(const NativeDispatchEntry& entry)
{
    switch (entry.pass) {
    case PASS_SUFFIXES:
        return "suffixes";
    case PASS_FUNCTION: {
        const char* name = RemoteFunctionName(entry.constant);
        return name ? name : "?";
    }
    case PASS_LANGUAGE:
        return "language " + std::to_string(entry.constant);
    case PASS_NOTHING:
        break;
    }
    return "";
}

} // namespace

void dumpNativeTable(std::ostream& out)
{
    out << "| Index | Header | Slots | Handler | Case passes |\n|---|---|---|---|---|\n";
    for (unsigned i = 0; i < SCPI_NativeTable.count; ++i) {
        const NativeDispatchEntry& entry = sDispatchKestrune[i];
        out << "| " << i << " | " << SSpecCmdKeywordsKestrune[i] << " | " << slotsText(sSpecCommandKestrune[i])
            << " | " << handlerText(entry.handler) << " | " << passesText(entry) << " |\n";
    }
}

} // namespace Parser
