/*
 * Sets and queries an RF power sensor through the remote function view and binds these handlers to
 * their native command ids. A setter first asks whether the instrument has the function and
 * returns the settings conflict before it looks at its parameter, then hands the parsed value to
 * one view method. A query makes the same check but still answers, with a placeholder chosen by
 * the kind of value the client expects. No state is held here; the settings live behind the view.
 */
#include "RfPowerCommands.h"

// The parser's headers come before any Qt header: a parser record has a
// field named as a Qt keyword.
#include "native_dispatch.h"
#include "parser_extract.h"
#include "parser_templates.h"
#include "scpi_params.h"

#include "FunctionCommandForms.h"
#include "RemoteFunctionView.h"

using Kestrune::RemoteFunctionView;

namespace Parser {
namespace {

bool isRfPowerAvailable()
{
    // Asked anew for each command, so the answer follows the view's present state and nothing is
    // cached.
    return functionView()->isFunctionAvailable(REMOTE_FN_RF_POWER);
}

// The first choice (AUTO, LREading) runs the preset member; a number goes to
// the value member as the converter reads it.
template <class Number, class Preset, class Value>
short setNumberOrChoice(strParam* params, short (*convert)(const strParam*, Number*), Preset setPreset,
                        Value setValue)
{
    // The parameter's type decides the path, so it is read before any conversion is tried.
    enParamType type = PARAM_ABSENT;
    unsigned char flags = 0;
    if (const short error = SCPI_ParamType(&params[0], &type, &flags))
        return error;
    if (type == PARAM_CHAR_DATA) {
        unsigned char index = 0;
        // Only position 0 of the command's choice list is accepted; a second choice added to a
        // command would be refused here as a wrong type until this test knows it.
        if (SCPI_ParamToCharDataItem(&params[0], &index) != SCPI_OK || index != 0)
            return SCPI_ERR_WRONG_TYPE;
        return setPreset();
    }
    // What is neither a choice nor a number is refused before the converter sees it.
    if (type != PARAM_NUMERIC)
        return SCPI_ERR_WRONG_TYPE;
    Number value{};
    // A failed conversion returns here, so the setter never runs with the zero the value starts
    // from.
    if (const short error = convert(&params[0], &value))
        return error;
    return setValue(value);
}

short queryText(std::string (RemoteFunctionView::*get)() const)
{
    // For settings that answer with a word the placeholder is the invalid mnemonic. refuseQuery
    // runs queryPreamble itself, so it must not be run before this call.
    if (!isRfPowerAvailable())
        return refuseQuery(Kestrune::RemoteHelpers::inValidProgramMnemonicString());
    return queryValueAsString(functionView(), get);
}

short queryNumber(std::string (RemoteFunctionView::*get)() const)
{
    // Differs from queryText only in the placeholder: a client that parses a number gets the
    // undefined value instead of a mnemonic.
    if (!isRfPowerAvailable())
        return refuseQuery(Kestrune::RemoteManager::undefinedValueAsString());
    return queryValueAsString(functionView(), get);
}

} // namespace

short command_handle_SENS_POW_AVER(const NativeCall& call)
{
    if (!isRfPowerAvailable())
        return Kestrune::MR_SETTINGS_CONFLICT;
    RemoteFunctionView* view = functionView();
    // The preset is sent as a count of 0, so the choice and a numeric 0 reach the view as the same
    // call, while 16 arrives as 16.
    return setNumberOrChoice<unsigned int>(
        call.params, SCPI_ParamToUnsignedInt, [view] { return view->setPowerSensorAveraging(0); },
        [view](unsigned int count) { return view->setPowerSensorAveraging(count); });
}

short command_handle_SENS_POW_AVERQRY(const NativeCall&)
{
    return queryText(&RemoteFunctionView::powerSensorAveragingAsString);
}

short command_handle_SENS_POW_FREQ(const NativeCall& call)
{
    if (!isRfPowerAvailable())
        return Kestrune::MR_SETTINGS_CONFLICT;
    return setRealValue(functionView(), &RemoteFunctionView::setPowerSensorFrequency, call.params);
}

short command_handle_SENS_POW_FREQQRY(const NativeCall&)
{
    return queryNumber(&RemoteFunctionView::powerSensorFrequencyAsString);
}

short command_handle_SENS_POW_REL(const NativeCall& call)
{
    if (!isRfPowerAvailable())
        return Kestrune::MR_SETTINGS_CONFLICT;
    return setEnumeratedState(functionView(), &RemoteFunctionView::setPowerSensorMeasurementMode, call.params);
}

short command_handle_SENS_POW_RELQRY(const NativeCall&)
{
    return queryText(&RemoteFunctionView::powerSensorMeasurementModeAsString);
}

short command_handle_SENS_POW_REF(const NativeCall& call)
{
    if (!isRfPowerAvailable())
        return Kestrune::MR_SETTINGS_CONFLICT;
    RemoteFunctionView* view = functionView();
    // The choice carries no level: it calls a separate view method without an argument, whereas a
    // number is passed on as a double.
    return setNumberOrChoice<double>(
        call.params, SCPI_ParamToDouble, [view] { return view->setPowerSensorReferenceFromReading(); },
        [view](double level) { return view->setPowerSensorReference(level); });
}

short command_handle_SENS_POW_REFQRY(const NativeCall&)
{
    return queryNumber(&RemoteFunctionView::powerSensorReferenceAsString);
}

short command_handle_SENS_POW_UNIT(const NativeCall& call)
{
    if (!isRfPowerAvailable())
        return Kestrune::MR_SETTINGS_CONFLICT;
    return setEnumeratedState(functionView(), &RemoteFunctionView::setPowerSensorMeasurementUnit, call.params);
}

short command_handle_SENS_POW_UNITQRY(const NativeCall&)
{
    return queryText(&RemoteFunctionView::powerSensorMeasurementUnitAsString);
}

short command_handle_SENS_POW_IDENQRY(const NativeCall&)
{
    // Query only: the table below holds no setter for the identity.
    return queryText(&RemoteFunctionView::powerSensorIdentityAsString);
}

} // namespace Parser

namespace Kestrune {

void installRfPowerCommands()
{
    using namespace Parser;
    // The handlers share one signature, so a setter paired with the wrong id would still compile;
    // check the pairs by eye.
    installNativeHandlers({
        {NH_SENS_POW_AVER, command_handle_SENS_POW_AVER},
        {NH_SENS_POW_AVERQRY, command_handle_SENS_POW_AVERQRY},
        {NH_SENS_POW_FREQ, command_handle_SENS_POW_FREQ},
        {NH_SENS_POW_FREQQRY, command_handle_SENS_POW_FREQQRY},
        {NH_SENS_POW_REL, command_handle_SENS_POW_REL},
        {NH_SENS_POW_RELQRY, command_handle_SENS_POW_RELQRY},
        {NH_SENS_POW_REF, command_handle_SENS_POW_REF},
        {NH_SENS_POW_REFQRY, command_handle_SENS_POW_REFQRY},
        {NH_SENS_POW_UNIT, command_handle_SENS_POW_UNIT},
        {NH_SENS_POW_UNITQRY, command_handle_SENS_POW_UNITQRY},
        {NH_SENS_POW_IDENQRY, command_handle_SENS_POW_IDENQRY},
    });
}

} // namespace Kestrune
