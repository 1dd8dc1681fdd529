// The 3458A's real-time math and its reading memory. Only the memory's off
// state is emulated; the memory queries report the measurement queue.
#include "Emulation3458Handlers.h"
#include "parser_extract.h"

#include "Remote4470FunctionView.h"
#include "RemoteMeasurement.h"
#include "queue/QueryResponse.h"

#include <algorithm>
#include <limits>

namespace Kestrune::Em3458 {
namespace {

enum : short { NO_READING = -32626 };

constexpr int MATH_NULL = 9;
constexpr int MATH_LAST = 23;
constexpr int REGISTER_LAST = 15;

// The math map's 3458A numbers in position order: 2, 7 and 15 name nothing.
constexpr int MATH_NUMBERS[] = {0, 1, 3, 4, 5, 6, 8, 9, 10, 11, 12, 13, 14, 16, 17, 18, 19, 20, 21, 22, 23};

// The position of a 3458A math number in the math map, or -1.
int mathPosition(int number)
{
    const auto* found = std::find(std::begin(MATH_NUMBERS), std::end(MATH_NUMBERS), number);
    return found != std::end(MATH_NUMBERS) ? int(found - std::begin(MATH_NUMBERS)) : -1;
}

// One reading taken now, for the operations that work on the present input.
// While a trigger layer holds, no reading would come: none is waited for.
short fetchLastReading(View& view, double& value)
{
    RemoteMeasurement* pMeasurement = RemoteManager::measurementConfiguration();
    if (pMeasurement == nullptr || view.isTriggerHeld() || !pMeasurement->initiateRead())
        return NO_READING;
    value = pMeasurement->synchronousReading();
    return 0;
}

// A math operation parameter: its position in the math map, checked before
// anything changes; absent is OFF.
short operationOf(const strParam& param, int& position)
{
    const Choice choice = choiceOf(param);
    if (choice.isAbsent()) {
        position = 0;
        return 0;
    }
    if (!choice.isWordOrNumber())
        return WRONG_TYPE;
    position = choice.isWithin(0, MATH_LAST) ? mathPosition(choice.value()) : -1;
    return position < 0 ? short(INVALID_VALUE) : short(0);
}

// MATH [A][,B]: NULL takes the present reading as its constant.
short math(View& view, strParam* params)
{
    int first = 0;
    int second = 0;
    if (const short refused = operationOf(params[0], first))
        return refused;
    if (params[1].type != PARAM_ABSENT)
        if (const short refused = operationOf(params[1], second))
            return refused;
    const int nullPosition = mathPosition(MATH_NULL);
    double value = 0.0;
    if (first != nullPosition || fetchLastReading(view, value) == 0)
        view.setMathFirstOperation(uint8_t(first), value);
    if (params[1].type == PARAM_ABSENT)
        return 0;
    value = 0.0;
    if (second == nullPosition)
        if (const short failed = fetchLastReading(view, value))
            return failed;
    return view.setMathSecondOperation(uint8_t(second), value);
}

short mathQuery(View& view, strParam*)
{
    return answer("MATH", [&view] {
        Parser::Uprint_3458_txtval(view.mathOperationAAsQueryIndex(), view.mathOperationAAsString());
        Parser::Uprint_3458_txtval(view.mathOperationBAsQueryIndex(), view.mathOperationBAsString());
    });
}

// SMATH register[,value]: without a value the present reading is stored.
short storeMath(View& view, strParam* params)
{
    const Choice reg = choiceOf(params[0]);
    if (!reg.isWordOrNumber())
        return reg.isAbsent() ? short(INVALID_VALUE) : short(WRONG_TYPE);
    if (!reg.isWithin(1, REGISTER_LAST))
        return INVALID_VALUE;
    const Choice given = choiceOf(params[1]);
    double value = given.number;
    if (given.isAbsent()) {
        if (const short failed = fetchLastReading(view, value))
            return failed;
    } else if (!given.isNumber()) {
        return WRONG_TYPE;
    }
    return view.storeMathParameters(uint8_t(reg.value() - 1), value);
}

// The registers counted from 0 as RMATH's word list has them.
enum Register { DEGREE, LOWER, MAX, MEAN, MIN, NSAMP, OFFSET, PERC, REF, RES, SCALE, SDEV, UPPER, HIRES, PFAILNUM };

const std::string QUOTED_BLANK = "\" \"";

// The limits, the math constants, the dB reference and the extremes read as
// the 4470A answers them; the mean, the count and the deviation with the
// 3458A's digits.
std::string recallRMathValue(View& view, int reg)
{
    switch (reg) {
    case DEGREE:
    case HIRES:
    case PFAILNUM:
        return QUOTED_BLANK;
    case MEAN:
        return view.statisticsMeanAsString();
    case NSAMP:
        return view.statsNumberSamplesAsString();
    case SDEV:
        return view.statsStdDeviationAsString();
    case PERC:
        return QueryResponse::toNR3(100.0, 3);
    default:
        break;
    }
    Remote4470FunctionView const* p4470 = RemoteManager::quarl4470Configuration();
    if (p4470 == nullptr)
        return std::string();
    switch (reg) {
    case LOWER:
        return p4470->lowLimitAsString();
    case UPPER:
        return p4470->highLimitAsString();
    case MAX:
        return p4470->statisticsMaxAsString();
    case MIN:
        return p4470->statisticsMinAsString();
    case OFFSET:
    case SCALE:
        return p4470->mathSubConstAsString();
    case REF:
        return p4470->mathDivConstAsString();
    case RES:
        return p4470->mathDbReferenceAsString();
    default:
        return std::string();
    }
}

// RMATH? [register]: the register's text, or an empty one for a number that
// names none.
short recallMath(View& view, strParam* params)
{
    if (const short refused = Parser::queryPreamble())
        return refused;
    const Choice reg = choiceOf(params[0]);
    std::string text;
    if (reg.isAbsent())
        text = QUOTED_BLANK;
    else if (reg.isWord())
        text = recallRMathValue(view, reg.value());
    else if (reg.isWithin(1, REGISTER_LAST))
        text = recallRMathValue(view, reg.value() - 1);
    Ustart_response();
    Parser::Uprint_3458_header("RMATH");
    Parser::Uprint_3458_noquotes(text);
    Uend_response();
    return reg.kind == Choice::OTHER ? short(WRONG_TYPE) : short(0);
}

short memoryMath(View& view, strParam*)
{
    return view.memoryMath(0);
}

short memoryMathQuery(const NativeCall&)
{
    return answer("MMATH", [] {
        Parser::Uprint_3458_txtval(0, "OFF");
        Parser::Uprint_3458_txtval(0, "OFF");
    });
}

constexpr int MEMORY_FIFO = 2;
constexpr int MEMORY_MODES = 4;

short memory(View& view, strParam* params)
{
    const Choice mode = choiceOf(params[0]);
    if (mode.isAbsent())
        return view.readingMemoryState(MEMORY_FIFO);
    if (!mode.isWordOrNumber())
        return WRONG_TYPE;
    if (!mode.isWithin(0, MEMORY_MODES - 1))
        return 0;
    return view.readingMemoryState(uint8_t(mode.value()));
}

short memoryQuery(const NativeCall&)
{
    return answer("MEM", [] { Parser::Uprint_3458_txtval(0, "OFF"); });
}

short memoryFormat(const NativeCall& call)
{
    return acceptWordOrNumber(call.params[0]);
}

short memoryFormatQuery(View& view, strParam*)
{
    return answer("MFORMAT",
                  [&view] { Parser::Uprint_3458_txtval(view.dataFormatAsNumericIndex(), view.dataFormatAsString()); });
}

short memoryCountQuery(const NativeCall&)
{
    RemoteMeasurement* pMeasurement = RemoteManager::measurementConfiguration();
    const unsigned count = pMeasurement != nullptr ? pMeasurement->measurementsQueued() : 0;
    return answer("MCOUNT", [count] { Parser::Uprint_3458(count); });
}

short memorySize(const NativeCall& call)
{
    const Choice first = choiceOf(call.params[0]);
    return first.isAbsent() || first.isNumber() ? short(0) : short(WRONG_TYPE);
}

unsigned limited(uint64_t bytes)
{
    return unsigned(std::min<uint64_t>(bytes, std::numeric_limits<uint32_t>::max()));
}

short memorySizeQuery(const NativeCall&)
{
    RemoteMeasurement* pMeasurement = RemoteManager::measurementConfiguration();
    uint64_t used = 0;
    uint64_t unused = 0;
    if (pMeasurement != nullptr) {
        used = uint64_t(pMeasurement->measurementItemSize()) * pMeasurement->measurementsQueued();
        unused = pMeasurement->unusedMemory();
    }
    return answer("MSIZE", [used, unused] {
        Parser::Uprint_3458(limited(used));
        Parser::Uprint_3458(limited(unused));
    });
}

short recallMemory(View& view, strParam*)
{
    return view.recallMath();
}

} // namespace

void installMathHandlers()
{
    Parser::install3458Handlers({
        {H3458_MATH, withView<math>},
        {H3458_MATHQRY, withView<mathQuery>},
        {H3458_SMATH, withView<storeMath>},
        {H3458_RMATH, withView<recallMath>},
        {H3458_MMATH, withView<memoryMath>},
        {H3458_MMATHQRY, memoryMathQuery},
        {H3458_MEM, withView<memory>},
        {H3458_MEMQRY, memoryQuery},
        {H3458_MFORMAT, memoryFormat},
        {H3458_MFORMATQRY, withView<memoryFormatQuery>},
        {H3458_MCOUNTQRY, memoryCountQuery},
        {H3458_MSIZE, memorySize},
        {H3458_MSIZEQRY, memorySizeQuery},
        {H3458_RMEM, withView<recallMemory>},
    });
}

} // namespace Kestrune::Em3458
