/*
 * Handles the remote commands that edit, select and query the external shunts and the AC-DC
 * difference points of the selected one. Each handler first checks that the shunt function is
 * available, then turns the parser's parameters into plain values or a ShuntData record and passes
 * them to the RemoteFunctionView, whose status code goes back to the parser. Setters refuse with a
 * settings conflict, queries with a placeholder answer suited to the kind of value asked for. No
 * state is kept here between calls; the list and the selection are reached through the view.
 */
#include "ShuntCommands.h"

// The parser's headers come before any Qt header: a parser record has a
// field named as a Qt keyword.
#include "native_dispatch.h"
#include "parser_extract.h"
#include "parser_templates.h"
#include "scpi_params.h"

#include "FunctionCommandForms.h"
#include "RemoteFunctionView.h"
#include "setup/Capabilities.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>

using Kestrune::AcDcDifferenceInfo;
using Kestrune::RemoteFunctionView;
using Kestrune::ShuntData;

namespace Parser {
namespace {

// Together these fix the parameter layout: texts at 0 to 3, numbers at 4 to 6 and the coefficient
// at 4 + 3 = 7. They also size the pointer tables in extractShuntData, so a count and its table
// must change together.
constexpr unsigned char TEXT_FIELDS = 4;
constexpr unsigned char NUMERIC_FIELDS = 3;
// The coefficient and the AC-DC difference are kept in millionths.
constexpr double MILLIONTHS = 1e6;

bool isShuntFunctionAvailable()
{
    // The null test comes first, so a missing capabilities object counts as no shunt support
    // instead of being dereferenced.
    const Kestrune::Capabilities* capabilities = Kestrune::Capabilities::instance();
    return capabilities != nullptr && capabilities->is6170A();
}

// Leaves the field untouched when the parser's code is negative. Other codes are passed on as they
// are, so the caller tests for less than zero rather than for non-zero.
short extractShuntDescriptionParameter(QString& field, strParam* param)
{
    char* text = nullptr;
    unsigned short length = 0;
    char delimiter = 0;
    const short code = SCPI_ParamToString(param, &text, &length, &delimiter);
    if (code < 0)
        return code;
    // The parser gives a pointer and a length, so strnlen bounds the read and also stops at an
    // embedded zero byte: a length of 6 over "AB", a zero and three more bytes yields "AB". A
    // length of zero becomes an empty QString without the text being read.
    field = length == 0 ? QString() : QString::fromUtf8(text, int(strnlen(text, length)));
    return code;
}

// The eight record fields from params[0]: four quoted texts, the resistance,
// maximum current and power reference level (each kept when not numeric),
// and the power coefficient, stored in whole millionths.
short extractShuntData(ShuntData& record, strParam* params)
{
    // The order of the entries is the order of the command's parameters, since the loops below
    // pair them by position.
    QString* const texts[TEXT_FIELDS] = {&record.AssetNumber, &record.Manufacturer, &record.Model,
                                         &record.SerialNumber};
    double* const numbers[NUMERIC_FIELDS] = {&record.ResistanceValue, &record.MaximumCurrent,
                                             &record.PowerRefLevel};
    enParamType type = PARAM_ABSENT;
    unsigned char flags = 0;
    for (unsigned char i = 0; i < TEXT_FIELDS; ++i) {
        if (const short error = SCPI_ParamType(&params[i], &type, &flags))
            return error;
        if (type != PARAM_QUOTED_STRING)
            return SCPI_ERR_WRONG_TYPE;
        const short code = extractShuntDescriptionParameter(*texts[i], &params[i]);
        if (code < 0)
            return code;
    }
    for (unsigned char i = 0; i < NUMERIC_FIELDS; ++i) {
        strParam* param = &params[TEXT_FIELDS + i];
        if (const short error = SCPI_ParamType(param, &type, &flags))
            return error;
        if (type == PARAM_NUMERIC)
            SCPI_ParamToDouble(param, numbers[i]);
    }
    strParam* coefficient = &params[TEXT_FIELDS + NUMERIC_FIELDS];
    if (const short error = SCPI_ParamType(coefficient, &type, &flags))
        return error;
    if (type != PARAM_NUMERIC)
        return SCPI_ERR_WRONG_TYPE;
    double value = 0;
    if (const short error = SCPI_ParamToDouble(coefficient, &value))
        return error;
    // Rounds to the nearest whole number, so 0.0000036 becomes 3.6 and is stored as 4. The AC-DC
    // difference is truncated instead, so the two conversions are not interchangeable.
    record.PowerCoefficient = std::round(value * MILLIONTHS);
    return 0;
}

// Whole millionths, cut toward zero and held within a signed 32-bit number.
double differenceInMillionths(double difference)
{
    // For example, 0.0000127 gives 12.7 and is kept as 12, and -0.0000127 as -12. An input of 3000
    // gives 3,000,000,000, which the clamp brings down to 2147483647.
    const double millionths = std::trunc(difference * MILLIONTHS);
    return std::clamp(millionths, double(INT_MIN), double(INT_MAX));
}

// A whole, non-negative index handed to the view.
short setIndex(strParam* params, short (RemoteFunctionView::*set)(unsigned int))
{
    unsigned int index = 0;
    if (const short error = extractValue(params, &index, 0))
        return error;
    return (functionView()->*set)(index);
}

// Serves queries whose normal answer is a number; those answered with text use refuseTextQuery. A
// new query must pick the one that fits its answer.
short refuseNumberQuery()
{
    return refuseQuery(Kestrune::RemoteManager::undefinedValueAsString());
}

short refuseTextQuery()
{
    return refuseQuery(Kestrune::RemoteHelpers::inValidProgramMnemonicString());
}

short queryNumber(std::string (RemoteFunctionView::*get)() const)
{
    if (!isShuntFunctionAvailable())
        return refuseNumberQuery();
    return queryValueAsString(functionView(), get);
}

} // namespace

short command_handle_SENS_XCUR_SHUN_ADD(const NativeCall& call)
{
    if (!isShuntFunctionAvailable())
        return Kestrune::MR_SETTINGS_CONFLICT;
    ShuntData record;
    const short extracted = extractShuntData(record, call.params);
    // A negative code returns before the view is called, so a malformed record adds nothing to the
    // list.
    if (extracted < 0)
        return extracted;
    return functionView()->addShunt(record);
}

short command_handle_SENS_XCUR_SHUN_MOD(const NativeCall& call)
{
    if (!isShuntFunctionAvailable())
        return Kestrune::MR_SETTINGS_CONFLICT;
    unsigned int index = 0;
    if (const short error = extractValue(call.params, &index, 0))
        return error;
    ShuntData record;
    // The index takes params[0], so the record starts one further on and its eight fields are
    // params[1] to params[8].
    const short extracted = extractShuntData(record, call.params + 1);
    if (extracted < 0)
        return extracted;
    // Index 0 marks the record as immediate, while 3, for instance, leaves the flag false. The
    // index itself is passed on unchanged in both cases.
    record.IsImmediate = index == 0;
    return functionView()->modifyShunt(record, index);
}

short command_handle_SENS_XCUR_SHUN_REM(const NativeCall& call)
{
    if (!isShuntFunctionAvailable())
        return Kestrune::MR_SETTINGS_CONFLICT;
    // The index must be given as a number. Anything else, absence included, is refused here, so
    // the initial 0 below never stands in for a missing index.
    if (call.params[0].type != PARAM_NUMERIC)
        return SCPI_ERR_WRONG_TYPE;
    unsigned int index = 0;
    if (const short error = SCPI_ParamToUnsignedInt(&call.params[0], &index))
        return error;
    return functionView()->removeShunt(index);
}

short command_handle_SENS_XCUR_SHUN_PICK(const NativeCall& call)
{
    if (!isShuntFunctionAvailable())
        return Kestrune::MR_SETTINGS_CONFLICT;
    return setIndex(call.params, &RemoteFunctionView::selectShunt);
}

short command_handle_SENS_XCUR_SHUN_SORT(const NativeCall& call)
{
    if (!isShuntFunctionAvailable())
        return Kestrune::MR_SETTINGS_CONFLICT;
    return setEnumeratedState(functionView(), &RemoteFunctionView::setShuntListOrder, call.params);
}

short command_handle_SENS_XCUR_SHUN_DIFF_ADD(const NativeCall& call)
{
    if (!isShuntFunctionAvailable())
        return Kestrune::MR_SETTINGS_CONFLICT;
    // Both types are checked before either value is converted, so half a pair never adds a point.
    if (call.params[0].type != PARAM_NUMERIC || call.params[1].type != PARAM_NUMERIC)
        return SCPI_ERR_WRONG_TYPE;
    double frequency = 0;
    double difference = 0;
    SCPI_ParamToDouble(&call.params[0], &frequency);
    SCPI_ParamToDouble(&call.params[1], &difference);
    return functionView()->addShuntAcDcDifference(AcDcDifferenceInfo{frequency, differenceInMillionths(difference)});
}

short command_handle_SENS_XCUR_SHUN_DIFF_REM(const NativeCall& call)
{
    if (!isShuntFunctionAvailable())
        return Kestrune::MR_SETTINGS_CONFLICT;
    return setIndex(call.params, &RemoteFunctionView::removeShuntAcDcDifference);
}

// The selected shunt, or the one the index names ("NONE" past the list).
short command_handle_SENS_XCUR_SHUNQRY(const NativeCall& call)
{
    if (!isShuntFunctionAvailable())
        return refuseTextQuery();
    if (const short refused = queryPreamble())
        return refused;
    RemoteFunctionView* view = functionView();
    std::string answer;
    enParamType type = PARAM_ABSENT;
    unsigned char flags = 0;
    short result = SCPI_ParamType(&call.params[0], &type, &flags);
    if (result >= 0) {
        if (type == PARAM_ABSENT) {
            answer = view->shuntDescriptionAsString();
        } else if (type == PARAM_NUMERIC) {
            unsigned int index = 0;
            result = extractValue(call.params, &index, 0);
            if (result >= 0)
                result = view->indexedShuntDescriptionAsString(answer, index);
        } else {
            answer = Kestrune::RemoteHelpers::inValidProgramMnemonicString();
            result = SCPI_ERR_WRONG_TYPE;
        }
    }
    // Each branch above ends here, so the query sends one response unit even when result holds an
    // error, and that code still reaches the caller.
    Uprintfast_response(answer.c_str());
    return result;
}

// One response unit per shunt.
short command_handle_SENS_XCUR_SHUN_LISTQRY(const NativeCall&)
{
    if (!isShuntFunctionAvailable())
        return refuseTextQuery();
    if (const short refused = queryPreamble())
        return refused;
    RemoteFunctionView* view = functionView();
    const unsigned int count = view->shuntCount();
    for (unsigned int index = 0; index < count; ++index) {
        ShuntData record;
        const short result = view->indexedShuntDescription(record, index);
        if (result < 0) {
            // Units for earlier shunts have already been sent, so a failure at index 2 leaves two
            // good units followed by this placeholder, and the error code ends the list.
            Uprintfast_response(Kestrune::RemoteHelpers::inValidProgramMnemonicString().c_str());
            return result;
        }
        Uprintfast_response(view->formatShuntList(record, index).c_str());
    }
    return 0;
}

// One response unit per point of the selected shunt; "NONE" without points.
short command_handle_SENS_XCUR_SHUN_DIFFQRY(const NativeCall&)
{
    if (!isShuntFunctionAvailable())
        return refuseTextQuery();
    if (const short refused = queryPreamble())
        return refused;
    RemoteFunctionView* view = functionView();
    const unsigned int count = view->shuntAcDcDifferenceCount();
    if (count == 0)
        Uprintfast_response(Kestrune::RemoteHelpers::inValidProgramMnemonicString().c_str());
    for (unsigned int index = 0; index < count; ++index)
        Uprintfast_response(view->formatShuntAcDcDifferenceAsString(index).c_str());
    return 0;
}

short command_handle_SENS_XCUR_SHUN_COUNQRY(const NativeCall&)
{
    return queryNumber(&RemoteFunctionView::shuntCountAsString);
}

short command_handle_SENS_XCUR_SHUN_PICKQRY(const NativeCall&)
{
    return queryNumber(&RemoteFunctionView::selectedShuntAsString);
}

short command_handle_SENS_XCUR_SHUN_DIFF_COUNQRY(const NativeCall&)
{
    return queryNumber(&RemoteFunctionView::shuntAcDcDifferenceCountAsString);
}

short command_handle_SENS_XCUR_SHUN_SORTQRY(const NativeCall&)
{
    // The order is answered as text, so this query does not go through queryNumber, whose refusal
    // is the numeric one.
    if (!isShuntFunctionAvailable())
        return refuseTextQuery();
    return queryValueAsString(functionView(), &RemoteFunctionView::shuntlistOrderAsString);
}

} // namespace Parser

namespace Kestrune {

void installShuntCommands()
{
    using namespace Parser;
    // Setters and queries have separate ids, so a command with both forms needs two rows, as PICK
    // and PICKQRY show.
    installNativeHandlers({
        {NH_SENS_XCUR_SHUN_ADD, command_handle_SENS_XCUR_SHUN_ADD},
        {NH_SENS_XCUR_SHUN_MOD, command_handle_SENS_XCUR_SHUN_MOD},
        {NH_SENS_XCUR_SHUN_REM, command_handle_SENS_XCUR_SHUN_REM},
        {NH_SENS_XCUR_SHUN_PICK, command_handle_SENS_XCUR_SHUN_PICK},
        {NH_SENS_XCUR_SHUN_SORT, command_handle_SENS_XCUR_SHUN_SORT},
        {NH_SENS_XCUR_SHUN_DIFF_ADD, command_handle_SENS_XCUR_SHUN_DIFF_ADD},
        {NH_SENS_XCUR_SHUN_DIFF_REM, command_handle_SENS_XCUR_SHUN_DIFF_REM},
        {NH_SENS_XCUR_SHUNQRY, command_handle_SENS_XCUR_SHUNQRY},
        {NH_SENS_XCUR_SHUN_LISTQRY, command_handle_SENS_XCUR_SHUN_LISTQRY},
        {NH_SENS_XCUR_SHUN_DIFFQRY, command_handle_SENS_XCUR_SHUN_DIFFQRY},
        {NH_SENS_XCUR_SHUN_COUNQRY, command_handle_SENS_XCUR_SHUN_COUNQRY},
        {NH_SENS_XCUR_SHUN_PICKQRY, command_handle_SENS_XCUR_SHUN_PICKQRY},
        {NH_SENS_XCUR_SHUN_SORTQRY, command_handle_SENS_XCUR_SHUN_SORTQRY},
        {NH_SENS_XCUR_SHUN_DIFF_COUNQRY, command_handle_SENS_XCUR_SHUN_DIFF_COUNQRY},
    });
}

} // namespace Kestrune
