// The handlers that start, fetch, stream and stop measurements through the
// remote measurement.
#include "MeasurementCommands.h"

#include "ConfigureCommands.h"
#include "native_dispatch.h"
#include "parser_errors.h"
#include "parser_extract.h"
#include "parser_query.h"

// After the parser's headers: Qt's keywords would rename their fields.
#include "RemoteManager.h"
#include "RemoteStatus.h"
#include "RemoteTriggerView.h"

namespace Parser {
namespace {

using Kestrune::RemoteManager;
using Kestrune::RemoteMeasurement;

enum : short {
    ERR_INVALID_IN_LOCAL = -32623,
    ERR_TRIGGER_DEADLOCK = -32626,
    ERR_INIT_IGNORED = -32628,
    ERR_SOURCE_OUT_OF_RANGE = -32642,
};

enum : unsigned { SOURCE_PRIMARY = 1, SOURCE_LAST = 5 };

// A query that cannot produce its readings still answers, so that a
// controller reading after it is not left waiting; the error is queued.
short answerInvalid(short error)
{
    returnInvalidValue();
    return error;
}

// The reading source of FETCh?, READ? and TALK?: primary unless given.
bool readingSource(strParam* params, unsigned& source)
{
    source = SOURCE_PRIMARY;
    return extractOptionalValue(params, &source, 0) == 0 && source >= SOURCE_PRIMARY && source <= SOURCE_LAST;
}

// The first steps of READ?, TALK? and the MEASure queries: they take
// readings only under remote control, and a refusal in local answers
// nothing that a script could take for a reading. Non-zero: the handler's
// result.
short remoteQueryPreamble(RemoteMeasurement*& pMeasurement)
{
    if (!RemoteStatus::instance().isRemote())
        return ERR_INVALID_IN_LOCAL;
    if (const short refused = queryPreamble())
        return refused;
    pMeasurement = RemoteManager::measurementConfiguration();
    if (pMeasurement == nullptr)
        return answerInvalid(PARSER_ERR_UNAVAILABLE);
    return 0;
}

// READ? and TALK?: remote control and a source selector from 1 to 5.
short remoteReadingPreamble(const NativeCall& call, RemoteMeasurement*& pMeasurement, unsigned& source)
{
    if (const short refused = remoteQueryPreamble(pMeasurement))
        return refused;
    return readingSource(call.params, source) ? short(0) : answerInvalid(ERR_SOURCE_OUT_OF_RANGE);
}

// A reading query holds the parser until its readings are stored, and the
// *TRG (or group execute trigger) a bus trigger waits for, or the immediate
// trigger a held layer waits for, queues behind it: a query whose readings
// wait for either is refused at once, on every port.
unsigned long long commandTriggersPerRun()
{
    Kestrune::RemoteTriggerView const* pTrigger = RemoteManager::triggerConfiguration();
    return pTrigger != nullptr ? pTrigger->commandTriggersPerRun() : 0;
}

// A query that initiates its own run: every trigger of it is still to come.
bool isTriggerDeadlock()
{
    return commandTriggersPerRun() > 0;
}

// FETCh? of a run initiated before: the triggers it has had may be all.
bool isTriggerDeadlock(RemoteMeasurement const& measurement)
{
    return measurement.isRunAwaited() && measurement.commandTriggers() < commandTriggersPerRun();
}

short command_handle_ABORT(const NativeCall&)
{
    if (RemoteMeasurement* pMeasurement = RemoteManager::measurementConfiguration())
        pMeasurement->abort();
    return 0;
}

short command_handle_INIT(const NativeCall&)
{
    RemoteMeasurement* pMeasurement = RemoteManager::measurementConfiguration();
    if (pMeasurement == nullptr)
        return PARSER_ERR_UNAVAILABLE;
    return pMeasurement->initiate() ? 0 : ERR_INIT_IGNORED;
}

// A FETCh? or FNOW? of readings an abort ended is refused before the
// exchange takes it for a query, so that nothing is sent, not even a line end.
bool fetchAfterAbort()
{
    RemoteMeasurement const* pMeasurement = RemoteManager::measurementConfiguration();
    return pMeasurement != nullptr && pMeasurement->isAborted();
}

short command_handle_FETCQRY(const NativeCall& call)
{
    if (fetchAfterAbort())
        return RemoteMeasurement::MR_ABORTED;
    if (const short refused = queryPreamble())
        return refused;
    RemoteMeasurement* pMeasurement = RemoteManager::measurementConfiguration();
    if (pMeasurement == nullptr)
        return answerInvalid(PARSER_ERR_UNAVAILABLE);
    unsigned source = SOURCE_PRIMARY;
    if (!readingSource(call.params, source))
        return answerInvalid(ERR_SOURCE_OUT_OF_RANGE);
    if (isTriggerDeadlock(*pMeasurement))
        return answerInvalid(ERR_TRIGGER_DEADLOCK);
    return pMeasurement->fetchMeasurementsAsynchronously(source);
}

short command_handle_FNOWQRY(const NativeCall& call)
{
    unsigned count = 0;
    if (const short error = extractValue(call.params, &count, 0))
        return error;
    if (fetchAfterAbort())
        return RemoteMeasurement::MR_ABORTED;
    if (const short refused = queryPreamble())
        return refused;
    RemoteMeasurement* pMeasurement = RemoteManager::measurementConfiguration();
    if (pMeasurement == nullptr)
        return answerInvalid(PARSER_ERR_UNAVAILABLE);
    return pMeasurement->fetchMeasurementsImmediately(count);
}

short command_handle_READQRY(const NativeCall& call)
{
    RemoteMeasurement* pMeasurement = nullptr;
    unsigned source = SOURCE_PRIMARY;
    if (const short refused = remoteReadingPreamble(call, pMeasurement, source))
        return refused;
    if (isTriggerDeadlock() || !pMeasurement->initiateRead())
        return answerInvalid(ERR_TRIGGER_DEADLOCK);
    pMeasurement->endIfLeftRemote();
    return pMeasurement->fetchMeasurementsAsynchronously(source);
}

short command_handle_TALKQRY(const NativeCall& call)
{
    RemoteMeasurement* pMeasurement = nullptr;
    unsigned source = SOURCE_PRIMARY;
    if (const short refused = remoteReadingPreamble(call, pMeasurement, source))
        return refused;
    if (isTriggerDeadlock())
        return answerInvalid(ERR_TRIGGER_DEADLOCK);
    return pMeasurement->fetchMeasurementsSynchronously(source);
}

// Configures the command's function as CONFigure does, then reads it.
short command_handle_MEAS(const NativeCall& call)
{
    RemoteMeasurement* pMeasurement = nullptr;
    if (const short refused = remoteQueryPreamble(pMeasurement))
        return refused;
    const short configured = reconfigure(call.params, static_cast<REMOTE_FUNCTION>(call.constant));
    if (configured < 0)
        return answerInvalid(configured);
    pMeasurement->abort();
    if (isTriggerDeadlock() || !pMeasurement->initiate())
        return answerInvalid(ERR_TRIGGER_DEADLOCK);
    pMeasurement->endIfLeftRemote();
    return pMeasurement->fetchMeasurementsAsynchronously(SOURCE_PRIMARY);
}

} // namespace
} // namespace Parser

namespace Kestrune {

void installMeasurementCommands()
{
    Parser::installNativeHandlers({
        {NH_ABORT, Parser::command_handle_ABORT},
        {NH_INIT, Parser::command_handle_INIT},
        {NH_FETCQRY, Parser::command_handle_FETCQRY},
        {NH_FNOWQRY, Parser::command_handle_FNOWQRY},
        {NH_READQRY, Parser::command_handle_READQRY},
        {NH_TALKQRY, Parser::command_handle_TALKQRY},
        {NH_MEAS, Parser::command_handle_MEAS},
    });
}

} // namespace Kestrune
