#include "scpi_keyword_index.h"

#include <cstring>
#include <unordered_map>

namespace {

// Trie symbols beyond the 256 byte values.
constexpr unsigned SYMBOL_SUFFIX = 256; // a numeric suffix place: any run of digits
constexpr unsigned SYMBOL_QUOTE = 257;  // a double quote of a choice: either quote matches
constexpr uint32_t NO_NODE = UINT32_MAX;

bool isLower(char c) { return c >= 'a' && c <= 'z'; }
bool isDigit(unsigned char c) { return c >= '0' && c <= '9'; }
unsigned char toUpper(unsigned char c) { return (c >= 'a' && c <= 'z') ? c - ('a' - 'A') : c; }

uint64_t edgeKey(uint32_t node, unsigned symbol) { return ((uint64_t(node) << 9) | symbol) + 1; }
uint64_t edgeSlot(uint64_t key) { return (key * 0x9E3779B97F4A7C15ull) >> 20; }

uint32_t edgeTarget(const SCPI_KeywordIndex* index, uint32_t node, unsigned symbol)
{
    const uint64_t key = edgeKey(node, symbol);
    for (uint64_t slot = edgeSlot(key) & index->edgeMask;; slot = (slot + 1) & index->edgeMask) {
        const uint64_t stored = index->edgeKeys[slot];
        if (stored == key)
            return index->edgeTargets[slot];
        if (stored == 0)
            return NO_NODE;
    }
}

// Inserts every spelling of one keyword into the trie while walking its notation.
class TrieBuilder {
public:
    TrieBuilder(enKeywordType type) : m_type(type), m_entries(1) {}

    void insert(const char* spec, unsigned length, uint16_t entry)
    {
        m_spec = spec;
        m_length = length;
        m_entry = entry;
        expand(0, 0, false);
    }

    void finish(SCPI_KeywordIndex* index)
    {
        index->type = m_type;
        index->entryBegin.assign(1, 0);
        for (const auto& list : m_entries) {
            index->entries.insert(index->entries.end(), list.begin(), list.end());
            index->entryBegin.push_back(uint32_t(index->entries.size()));
        }
        uint64_t size = 16;
        while (size < 2 * m_edges.size())
            size *= 2;
        index->edgeMask = size - 1;
        index->edgeKeys.assign(size, 0);
        index->edgeTargets.assign(size, 0);
        for (const auto& edge : m_edges) {
            uint64_t slot = edgeSlot(edge.first) & index->edgeMask;
            while (index->edgeKeys[slot] != 0)
                slot = (slot + 1) & index->edgeMask;
            index->edgeKeys[slot] = edge.first;
            index->edgeTargets[slot] = edge.second;
        }
    }

private:
    uint32_t child(uint32_t node, unsigned symbol)
    {
        auto found = m_edges.emplace(edgeKey(node, symbol), uint32_t(m_entries.size()));
        if (found.second)
            m_entries.emplace_back();
        return found.first->second;
    }

    unsigned closingBracket(unsigned pos) const
    {
        int depth = 0;
        for (; pos < m_length; ++pos) {
            if (m_spec[pos] == '[')
                ++depth;
            else if (m_spec[pos] == ']' && --depth == 0)
                return pos;
        }
        return m_length;
    }

    // `longForm`: a lower-case run of the current keyword was spelled out, so
    // every further run of that keyword must be too.
    void expand(unsigned pos, uint32_t node, bool longForm)
    {
        while (pos < m_length) {
            const char c = m_spec[pos];
            if (c == '[') {
                expand(closingBracket(pos) + 1, node, longForm); // the node left out
                ++pos;
                continue;
            }
            if (c == ']') {
                ++pos;
                continue;
            }
            if (isLower(c)) {
                unsigned end = pos;
                while (end < m_length && isLower(m_spec[end]))
                    ++end;
                if (!longForm)
                    expand(end, node, false); // the short form
                for (; pos < end; ++pos)
                    node = child(node, toUpper(m_spec[pos]));
                longForm = true;
                continue;
            }
            unsigned symbol = toUpper(static_cast<unsigned char>(c));
            if (c == '#')
                symbol = SYMBOL_SUFFIX;
            else if (c == '"' && m_type == KEYWORD_CHOICE)
                symbol = SYMBOL_QUOTE;
            node = child(node, symbol);
            if (c == ':')
                longForm = false;
            ++pos;
        }
        auto& list = m_entries[node];
        if (list.empty() || list.back() != m_entry)
            list.push_back(m_entry);
    }

    enKeywordType m_type;
    std::vector<std::vector<uint16_t>> m_entries; // per node
    std::unordered_map<uint64_t, uint32_t> m_edges;
    const char* m_spec = nullptr;
    unsigned m_length = 0;
    uint16_t m_entry = 0;
};

void addState(SCPI_IndexWalk* walk, const SCPI_IndexState& state)
{
    for (unsigned i = 0; i < walk->count; ++i) {
        if (walk->states[i].node == state.node && walk->states[i].inSuffix == state.inSuffix)
            return; // same place, same text read: the same suffixes
    }
    if (walk->count < SCPI_MAX_INDEX_STATES)
        walk->states[walk->count++] = state;
}

void closeSuffix(SCPI_IndexState& state)
{
    if (state.suffixCount < SCPI_MAX_SUFFIXES && !state.suffixHasDigits)
        state.suffixes[state.suffixCount] = 1;
    ++state.suffixCount;
    state.inSuffix = false;
}

void openSuffix(SCPI_IndexState& state, uint32_t node)
{
    state.node = node;
    state.inSuffix = true;
    state.suffixHasDigits = false;
    if (state.suffixCount < SCPI_MAX_SUFFIXES)
        state.suffixes[state.suffixCount] = 0;
}

void appendDigit(SCPI_IndexState& state, unsigned char c)
{
    state.suffixHasDigits = true;
    if (state.suffixCount >= SCPI_MAX_SUFFIXES)
        return;
    const uint64_t value = uint64_t(state.suffixes[state.suffixCount]) * 10 + (c - '0');
    if (value > UINT32_MAX)
        state.suffixOverflow = true;
    else
        state.suffixes[state.suffixCount] = uint32_t(value);
}

void step(const SCPI_KeywordIndex* index, SCPI_IndexState state, unsigned char c, SCPI_IndexWalk* out)
{
    if (state.inSuffix) {
        if (isDigit(c)) {
            appendDigit(state, c);
            addState(out, state);
            return;
        }
        closeSuffix(state);
    }
    const unsigned upper = toUpper(c);
    uint32_t target = NO_NODE;
    if (index->type == KEYWORD_CHOICE && (c == '"' || c == '\'')) {
        target = edgeTarget(index, state.node, SYMBOL_QUOTE);
        if (target != NO_NODE) {
            SCPI_IndexState next = state;
            next.node = target;
            addState(out, next);
        }
        target = c == '\'' ? edgeTarget(index, state.node, upper) : NO_NODE;
    } else {
        target = edgeTarget(index, state.node, upper);
    }
    if (target != NO_NODE) {
        SCPI_IndexState next = state;
        next.node = target;
        addState(out, next);
    }
    const uint32_t suffixNode = edgeTarget(index, state.node, SYMBOL_SUFFIX);
    if (suffixNode != NO_NODE) {
        openSuffix(state, suffixNode);
        step(index, state, c, out);
    }
}

void finish(const SCPI_KeywordIndex* index, SCPI_IndexState state, SCPI_IndexWalk* out)
{
    if (state.inSuffix)
        closeSuffix(state);
    addState(out, state);
    const uint32_t suffixNode = edgeTarget(index, state.node, SYMBOL_SUFFIX);
    if (suffixNode != NO_NODE) {
        openSuffix(state, suffixNode);
        finish(index, state, out);
    }
}

} // namespace

void SCPI_IndexBuildHeaders(SCPI_KeywordIndex* index, const char* const* keywords, unsigned count)
{
    std::call_once(index->built, [&] {
        TrieBuilder builder(KEYWORD_HEADER);
        for (unsigned i = 0; i < count; ++i)
            builder.insert(keywords[i], unsigned(strlen(keywords[i])), uint16_t(i));
        builder.finish(index);
    });
}

void SCPI_IndexBuildChoices(SCPI_KeywordIndex* index, const char* choices)
{
    std::call_once(index->built, [&] {
        TrieBuilder builder(KEYWORD_CHOICE);
        uint16_t number = 0;
        for (const char* alternative = choices;; ++number) {
            const char* end = strchr(alternative, '|');
            const unsigned length = unsigned(end ? end - alternative : strlen(alternative));
            // "~" only holds a place in the numbering; nothing matches it.
            if (!(length == 1 && alternative[0] == '~'))
                builder.insert(alternative, length, number);
            if (!end)
                break;
            alternative = end + 1;
        }
        builder.finish(index);
    });
}

void SCPI_IndexStart(SCPI_IndexWalk* walk)
{
    walk->count = 1;
    walk->states[0] = SCPI_IndexState{};
}

void SCPI_IndexStep(const SCPI_KeywordIndex* index, SCPI_IndexWalk* walk, unsigned char c)
{
    SCPI_IndexWalk next;
    next.count = 0;
    for (unsigned i = 0; i < walk->count; ++i)
        step(index, walk->states[i], c, &next);
    *walk = next;
}

void SCPI_IndexFinish(const SCPI_KeywordIndex* index, SCPI_IndexWalk* walk)
{
    SCPI_IndexWalk next;
    next.count = 0;
    for (unsigned i = 0; i < walk->count; ++i)
        finish(index, walk->states[i], &next);
    *walk = next;
}

void SCPI_IndexCandidatesBegin(SCPI_IndexCandidates* candidates, const SCPI_KeywordIndex* index,
                               const SCPI_IndexWalk* walk)
{
    candidates->index = index;
    candidates->walk = walk;
    candidates->last = -1;
    for (unsigned i = 0; i < walk->count; ++i)
        candidates->cursor[i] = index->entryBegin[walk->states[i].node];
}

bool SCPI_IndexCandidatesNext(SCPI_IndexCandidates* candidates, unsigned short* entry,
                              const SCPI_IndexState** state)
{
    const SCPI_KeywordIndex* index = candidates->index;
    const SCPI_IndexWalk* walk = candidates->walk;
    int best = -1;
    unsigned bestState = 0;
    for (unsigned i = 0; i < walk->count; ++i) {
        uint32_t& cursor = candidates->cursor[i];
        const uint32_t end = index->entryBegin[walk->states[i].node + 1];
        while (cursor < end && int(index->entries[cursor]) <= candidates->last)
            ++cursor;
        if (cursor < end && (best < 0 || int(index->entries[cursor]) < best)) {
            best = index->entries[cursor];
            bestState = i;
        }
    }
    if (best < 0)
        return false;
    candidates->last = best;
    *entry = uint16_t(best);
    *state = &walk->states[bestState];
    return true;
}
