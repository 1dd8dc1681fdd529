/*
 * Builds a trie from keywords in SCPI notation and matches text against it character by character.
 * A builder lays down the spellings in a hash map and per-node lists, then flattens them into the
 * sorted arrays that matching reads. A walk holds the live positions: start it, step it once per
 * character, finish it, and only then list the candidates. The index must be built before the
 * first step; matching doesn't change it, so several walks can share it. Ambiguous places, such as
 * a numeric suffix that may be left out, fork a state.
 */
#include "scpi_keyword_index.h"

#include <algorithm>
#include <cstddef>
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

// The binary search needs a node's edges sorted by symbol, as TrieBuilder leaves them. A node
// without edges gives NO_NODE.
uint32_t edgeTarget(const SCPI_KeywordIndex* index, uint32_t node, unsigned symbol)
{
    const SCPI_IndexNode& n = index->nodes[node];
    const SCPI_IndexEdge* begin = index->edges.data() + n.firstEdge;
    const SCPI_IndexEdge* end = begin + n.edgeCount;
    const SCPI_IndexEdge* found = n.edgeCount == 1
        ? begin // most nodes lie inside one keyword and have a single edge
        : std::lower_bound(begin, end, symbol, [](const SCPI_IndexEdge& e, unsigned s) { return e.symbol < s; });
    return found != end && found->symbol == symbol ? found->target : NO_NODE;
}

// Inserts every spelling of one keyword into the trie while walking its notation.
class TrieBuilder {
public:
    explicit TrieBuilder(enKeywordType type) : m_type(type), m_entries(1) {}

    // Entries must come in ascending order: the duplicate test in expand and the merge in
    // SCPI_IndexCandidatesNext depend on it.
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
        // Gets one bound more than there are nodes, so entryBegin[n + 1] exists for the last node
        // too. Lists {}, {0}, {0, 2} give 0, 0, 1, 3.
        index->entryBegin.assign(1, 0);
        for (const auto& list : m_entries) {
            index->entries.insert(index->entries.end(), list.begin(), list.end());
            index->entryBegin.push_back(uint32_t(index->entries.size()));
        }
        std::vector<std::pair<uint64_t, uint32_t>> edges(m_edges.begin(), m_edges.end());
        std::sort(edges.begin(), edges.end()); // by node, then symbol
        index->nodes.assign(m_entries.size(), SCPI_IndexNode{0, 0, 0});
        index->edges.clear();
        for (const auto& edge : edges) {
            const uint32_t node = uint32_t(edge.first >> 9);
            const unsigned symbol = unsigned(edge.first & 0x1FF);
            SCPI_IndexNode& n = index->nodes[node];
            if (n.edgeCount == 0)
                n.firstEdge = uint32_t(index->edges.size());
            ++n.edgeCount;
            if (symbol == SYMBOL_SUFFIX)
                n.hasSuffixEdge = 1;
            index->edges.push_back(SCPI_IndexEdge{uint16_t(symbol), edge.second});
        }
    }

private:
    uint32_t child(uint32_t node, unsigned symbol)
    {
        // The node sits above 9 bits of symbol, enough for 257: node 3 with symbol 65 gives 1601.
        // An existing edge keeps its target, which lets spellings share a prefix.
        auto found = m_edges.emplace((uint64_t(node) << 9) | symbol, uint32_t(m_entries.size()));
        if (found.second)
            m_entries.emplace_back();
        return found.first->second;
    }

    // Counts depth so that nested optional nodes are skipped as a whole: from the first bracket of
    // [A[B]] it returns 5. Without a match it returns the length, which ends the caller's
    // expansion.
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
        // At a choice, one branch recurses and the other goes on in the loop, so each spelling
        // runs to the end of the text. VOLTage[:DC] yields VOLT, VOLT:DC, VOLTAGE and VOLTAGE:DC.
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
        // Two spellings of one keyword can end at the same node, as X:A does twice for X[:A][:A].
        // Comparing with the last entry is enough, since a keyword is inserted completely before
        // the next.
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

// Copies a state with only the suffixes in use: most states carry none.
void copyState(SCPI_IndexState* to, const SCPI_IndexState& from)
{
    // One more than the closed suffixes, because an open suffix is already being built at
    // suffixes[suffixCount]. Slots beyond that aren't copied.
    const unsigned used = std::min<unsigned>(from.suffixCount + 1u, SCPI_MAX_SUFFIXES);
    memcpy(to, &from, offsetof(SCPI_IndexState, suffixes) + used * sizeof(uint32_t));
}

// Adds `state` moved to `node`, unless a state already stands there: the same
// place reached over the same text carries the same suffixes.
void addState(SCPI_IndexWalk* walk, const SCPI_IndexState& state, uint32_t node)
{
    for (unsigned i = 0; i < walk->count; ++i) {
        if (walk->states[i].node == node && walk->states[i].inSuffix == state.inSuffix)
            return;
    }
    // Keeps the write below within the array; a further state is dropped.
    if (walk->count == SCPI_MAX_INDEX_STATES)
        return;
    SCPI_IndexState& added = walk->states[walk->count++];
    copyState(&added, state);
    added.node = node;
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
    // The 64-bit product can't wrap. At 429496729, a further 6 gives 4294967296, one above the
    // limit: the flag is set and the stored value stays as it was.
    const uint64_t value = uint64_t(state.suffixes[state.suffixCount]) * 10 + (c - '0');
    if (value > UINT32_MAX)
        state.suffixOverflow = true;
    else
        state.suffixes[state.suffixCount] = uint32_t(value);
}

// Takes the state by value, since opening or closing a suffix changes it. For CH#:X, the text
// CH2:X opens a suffix at the 2 and closes it at the colon; CH:X opens and closes it on the colon
// itself, giving 1.
void step(const SCPI_KeywordIndex* index, SCPI_IndexState state, unsigned char c, SCPI_IndexWalk* out)
{
    if (state.inSuffix) {
        if (isDigit(c)) {
            appendDigit(state, c);
            addState(out, state, state.node);
            return;
        }
        closeSuffix(state);
    }
    const unsigned upper = toUpper(c);
    uint32_t target = NO_NODE;
    if (index->type == KEYWORD_CHOICE && (c == '"' || c == '\'')) {
        target = edgeTarget(index, state.node, SYMBOL_QUOTE);
        if (target != NO_NODE)
            addState(out, state, target);
        // A double quote of the list exists only as SYMBOL_QUOTE, but a single quote is also a
        // symbol of its own, so just that one needs a second lookup.
        target = c == '\'' ? edgeTarget(index, state.node, upper) : NO_NODE;
    } else {
        target = edgeTarget(index, state.node, upper);
    }
    if (target != NO_NODE)
        addState(out, state, target);
    if (index->nodes[state.node].hasSuffixEdge) {
        openSuffix(state, edgeTarget(index, state.node, SYMBOL_SUFFIX));
        step(index, state, c, out);
    }
}

void finish(const SCPI_KeywordIndex* index, SCPI_IndexState state, SCPI_IndexWalk* out)
{
    if (state.inSuffix)
        closeSuffix(state);
    // The text may end before a suffix place or behind it with the default 1, so both ends are
    // kept: the text CH can match CH as well as CH#.
    addState(out, state, state.node);
    if (index->nodes[state.node].hasSuffixEdge) {
        openSuffix(state, edgeTarget(index, state.node, SYMBOL_SUFFIX));
        finish(index, state, out);
    }
}

} // namespace

// Entry numbers are the positions in keywords. Once the index is built the arguments are ignored,
// so an index belongs to one list.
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
        // The number rises for the placeholder as well: in A|~|B, A is 0 and B is 2.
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

void SCPI_IndexCopy(SCPI_IndexWalk* to, const SCPI_IndexWalk* from)
{
    to->count = from->count;
    for (unsigned i = 0; i < from->count; ++i)
        copyState(&to->states[i], from->states[i]);
}

void SCPI_IndexStep(const SCPI_KeywordIndex* index, SCPI_IndexWalk* walk, unsigned char c)
{
    if (walk->count == 1) {
        // One plain state, as for nearly every character: move it in place.
        SCPI_IndexState& state = walk->states[0];
        const bool quote = index->type == KEYWORD_CHOICE && (c == '"' || c == '\'');
        // Under these conditions a character leads to at most one place. Without an edge the count
        // becomes 0, and the walk stays empty in later steps.
        if (!state.inSuffix && !index->nodes[state.node].hasSuffixEdge && !quote) {
            const uint32_t target = edgeTarget(index, state.node, toUpper(c));
            state.node = target;
            walk->count = target != NO_NODE ? 1 : 0;
            return;
        }
    }
    // The new states go to a separate walk, because one state can fork and would overwrite others
    // not yet read.
    SCPI_IndexWalk next;
    next.count = 0;
    for (unsigned i = 0; i < walk->count; ++i)
        step(index, walk->states[i], c, &next);
    SCPI_IndexCopy(walk, &next);
}

void SCPI_IndexFinish(const SCPI_KeywordIndex* index, SCPI_IndexWalk* walk)
{
    if (walk->count == 1 && !walk->states[0].inSuffix && !index->nodes[walk->states[0].node].hasSuffixEdge)
        return; // nothing left open
    SCPI_IndexWalk next;
    next.count = 0;
    for (unsigned i = 0; i < walk->count; ++i)
        finish(index, walk->states[i], &next);
    SCPI_IndexCopy(walk, &next);
}

void SCPI_IndexCandidatesBegin(SCPI_IndexCandidates* candidates, const SCPI_KeywordIndex* index,
                               const SCPI_IndexWalk* walk)
{
    // Only pointers are kept, so index and walk must stay alive and unchanged while candidates are
    // drawn.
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
    // Merges the ascending lists of the live states. Lists 1, 4 and 1, 2 yield 1, 2, 4: entries up
    // to last are skipped, so a keyword reached twice comes out once, through the earlier state.
    // When nothing is left, entry and state aren't written.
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
