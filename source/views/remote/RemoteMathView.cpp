/*
 * Carries the remote side's math, limit and statistics commands to the instrument's model and
 * turns the model's answers into reply values or text. Math settings go to MathOperation and
 * limits to GlobalSetupOperation: each call is wrapped in a lambda and passed, together with the
 * manager, to the set, request or query helpers. Statistics take another path, straight to the
 * IoManager on the calling thread, so initialize() has to run before they are used. The view keeps
 * no copy of any setting, so a query reports what the model holds at that moment.
 */
#include "RemoteMathView.h"

#include "IoManager.h"
#include "MathOperation.h"
#include "RemoteHelpers.h"
#include "RemoteModelCalls.h"
#include "queue/QueryResponse.h"
#include "setup/GlobalSetupOperation.h"

namespace Kestrune {

namespace {

// Factors and limits answer with eight digits after the point.
constexpr uint8_t VALUE_DIGITS = 8;

// Called only inside the lambdas, so the instance is looked up when the model call runs, not when
// the command is packaged.
MathOperation* math()
{
    return MathOperation::instance();
}

GlobalSetupOperation* global()
{
    return GlobalSetupOperation::instance();
}

} // namespace

using namespace RemoteModelCalls;

// RemoteManager passes itself in while it is still being constructed, with members such as its
// trigger view not built yet. The pointer may only be stored here, not called through.
RemoteMathView::RemoteMathView(RemoteManager* pManager)
    : m_pManager(pManager)
{
}

RemoteMathView::~RemoteMathView() = default;

// RemoteManager::initialize() calls this before it starts the hub, so the pointer is set by the
// time hub commands arrive. It is fetched once: if no IoManager exists at this point, the
// statistics methods go on answering as if there were none.
void RemoteMathView::initialize()
{
    m_pIoManager = IoManager::m_pInstance;
}

short RemoteMathView::setMathState(bool on)
{
    return set(m_pManager, [on] { return math()->setRemoteActivation(on); });
}

// Passes on the switch alone; the factor's value travels separately through setFactorM(). The C
// and Z factors are split the same way.
short RemoteMathView::setFactorMState(bool on)
{
    return set(m_pManager, [on] { return math()->setParameterMActivation(on); });
}

short RemoteMathView::setFactorCState(bool on)
{
    return set(m_pManager, [on] { return math()->setParameterCActivation(on); });
}

short RemoteMathView::setFactorZState(bool on)
{
    return set(m_pManager, [on] { return math()->setParameterZActivation(on); });
}

short RemoteMathView::setUnitOverrideState(bool on)
{
    return set(m_pManager, [on] { return math()->setUnitActivation(on); });
}

short RemoteMathView::setAveragingState(bool on)
{
    return set(m_pManager, [on] { return math()->setAveragingActivation(on); });
}

short RemoteMathView::setUnit(unsigned char index)
{
    // The index is translated before the lambda is built, so the lambda carries a finished model
    // value by copy and depends on nothing in this stack frame.
    const auto reference = static_cast<MathOperation::MATH_REFERENCE_TYPE>(RemoteHelpers::mapIndexToMathUnits(index));
    return set(m_pManager, [reference] { return math()->setMathReference(reference); });
}

short RemoteMathView::setAveragingType(unsigned char index)
{
    const auto type = static_cast<MathOperation::MATH_AVERAGE_TYPE>(RemoteHelpers::mapIndexToMathAveragingType(index));
    return set(m_pManager, [type] { return math()->setMathAverageType(type); });
}

short RemoteMathView::resetMathFactors()
{
    return set(m_pManager, [] { return math()->resetFactors(true); });
}

short RemoteMathView::setFactorM(double value)
{
    return request(m_pManager, [value] { return math()->setParameterMValue(value); });
}

short RemoteMathView::setFactorC(double value)
{
    return request(m_pManager, [value] { return math()->setParameterCValue(value); });
}

short RemoteMathView::setFactorCFromReading()
{
    // The reading is taken here, on the calling thread, before the request is made. The factor is
    // therefore fixed at that value, even if another reading is stored before the model applies
    // it.
    return setFactorC(RemoteHelpers::lastReading());
}

short RemoteMathView::setFactorZ(double value)
{
    return request(m_pManager, [value] { return math()->setParameterZValue(value); });
}

short RemoteMathView::setFactorZFromReading()
{
    return setFactorZ(RemoteHelpers::lastReading());
}

short RemoteMathView::setAveragingCount(unsigned count)
{
    return request(m_pManager, [count] { return math()->setAveragingCount(count); });
}

// One of three separate switches: this one covers limits as a whole, the next two the upper and
// lower side. Setting one here sends no change for the others.
short RemoteMathView::setLimitsState(bool on)
{
    return set(m_pManager, [on] { return global()->setLimitsEnabled(on); });
}

short RemoteMathView::setUpperLimitState(bool on)
{
    return set(m_pManager, [on] { return global()->setPrimaryUpperLimitEnabled(on); });
}

short RemoteMathView::setLowerLimitState(bool on)
{
    return set(m_pManager, [on] { return global()->setPrimaryLowerLimitEnabled(on); });
}

short RemoteMathView::setUpperLimit(double value)
{
    return request(m_pManager, [value] { return global()->setPrimaryUpperLimit(value); });
}

short RemoteMathView::setLowerLimit(double value)
{
    return request(m_pManager, [value] { return global()->setPrimaryLowerLimit(value); });
}

short RemoteMathView::clearLimits()
{
    return set(m_pManager, [] { return global()->remoteClearLimits(); });
}

// Bypasses the manager's actions: the switch is made directly before this returns, not queued
// behind model calls. Without an IoManager nothing is switched and the answer is still MR_OK.
short RemoteMathView::setStatisticsState(bool on)
{
    if (m_pIoManager)
        m_pIoManager->enableStatistics(on);
    return MR_OK;
}

bool RemoteMathView::isMathEnabled() const
{
    return query<bool>(m_pManager, [] { return math()->isActivated(); });
}

bool RemoteMathView::isFactorMEnabled() const
{
    return query<bool>(m_pManager, [] { return math()->isParameterMActivated(); });
}

bool RemoteMathView::isFactorCEnabled() const
{
    return query<bool>(m_pManager, [] { return math()->isParameterCActivated(); });
}

bool RemoteMathView::isFactorZEnabled() const
{
    return query<bool>(m_pManager, [] { return math()->isParameterZActivated(); });
}

bool RemoteMathView::isUnitOverrideEnabled() const
{
    return query<bool>(m_pManager, [] { return math()->isParameterUnitActivated(); });
}

bool RemoteMathView::isAveragingEnabled() const
{
    return query<bool>(m_pManager, [] { return math()->isAveragingActivated(); });
}

std::string RemoteMathView::unitAsString() const
{
    // The -1 handed to query beside the call does not come from the model. Whatever query returns
    // is put into words by the mapper, so the reply text is chosen there.
    return RemoteHelpers::mapMathUnitsToString(query<MathOperation::MATH_REFERENCE_TYPE>(
        m_pManager, [] { return math()->mathReference(); }, MathOperation::MATH_REFERENCE_TYPE(-1)));
}

std::string RemoteMathView::averagingTypeString() const
{
    return RemoteHelpers::mapAveragingTypeToString(query<MathOperation::MATH_AVERAGE_TYPE>(
        m_pManager, [] { return math()->mathAverageType(); }, MathOperation::MATH_AVERAGE_TYPE(-1)));
}

std::string RemoteMathView::averagingCountString() const
{
    // Answers as a plain whole number, so a count of 10 reads "10", unlike the factors and limits,
    // which go through toNR3.
    return std::to_string(query<unsigned>(m_pManager, [] { return math()->averageCount(); }));
}

std::string RemoteMathView::factorMAsString() const
{
    return QueryResponse::toNR3(query<double>(m_pManager, [] { return math()->parameterMValue(); }), VALUE_DIGITS);
}

std::string RemoteMathView::factorCAsString() const
{
    return QueryResponse::toNR3(query<double>(m_pManager, [] { return math()->parameterCValue(); }), VALUE_DIGITS);
}

std::string RemoteMathView::factorZAsString() const
{
    return QueryResponse::toNR3(query<double>(m_pManager, [] { return math()->parameterZValue(); }), VALUE_DIGITS);
}

bool RemoteMathView::isLimitsEnabled() const
{
    return query<bool>(m_pManager, [] { return global()->areLimitsEnabled(); });
}

bool RemoteMathView::isUpperLimitEnabled() const
{
    return query<bool>(m_pManager, [] { return global()->isPrimaryUpperLimitEnabled(); });
}

bool RemoteMathView::isLowerLimitEnabled() const
{
    return query<bool>(m_pManager, [] { return global()->isPrimaryLowerLimitEnabled(); });
}

bool RemoteMathView::limitsFailed() const
{
    return query<bool>(m_pManager, [] { return global()->isLimitAlarmTripped(); });
}

// Reads the stored limit whether or not it is switched on; isUpperLimitEnabled() tells that.
std::string RemoteMathView::upperLimitAsString() const
{
    return QueryResponse::toNR3(query<double>(m_pManager, [] { return global()->primaryUpperLimit(); }),
                                VALUE_DIGITS);
}

std::string RemoteMathView::lowerLimitAsString() const
{
    return QueryResponse::toNR3(query<double>(m_pManager, [] { return global()->primaryLowerLimit(); }),
                                VALUE_DIGITS);
}

bool RemoteMathView::isStatisticsEnabled() const
{
    // The null check comes first, so a missing IoManager reads as statistics switched off.
    return m_pIoManager && m_pIoManager->isStatisticsEnabled();
}

std::string RemoteMathView::statisticsCountAsString() const
{
    // Without an IoManager the count is 0 and the reply "0", whereas the other statistics replies
    // are then empty text.
    return std::to_string(m_pIoManager ? m_pIoManager->getStatsSummary(false).count : 0u);
}

// Shared by the mean, maximum, minimum and span: the caller names the IoManager method by member
// pointer, and that method fills the string passed to it. The string starts empty and stays so
// when there is no IoManager.
std::string RemoteMathView::statisticsText(StatisticsText text) const
{
    std::string answer;
    if (m_pIoManager)
        (m_pIoManager->*text)(answer);
    return answer;
}

std::string RemoteMathView::statisticsMeanAsString() const
{
    return statisticsText(&IoManager::statisticsMeanAsString);
}

// Repeats the pattern of statisticsText() because the additional ppm argument does not fit that
// helper's one-argument member pointer.
std::string RemoteMathView::statisticsStandardDeviationAsString(bool ppm) const
{
    std::string answer;
    if (m_pIoManager)
        m_pIoManager->statisticsStandardDeviationAsString(answer, ppm);
    return answer;
}

std::string RemoteMathView::statisticsMaximumAsString() const
{
    return statisticsText(&IoManager::statisticsMaximumAsString);
}

std::string RemoteMathView::statisticsMinimumAsString() const
{
    return statisticsText(&IoManager::statisticsMinimumAsString);
}

std::string RemoteMathView::statisticsSpanAsString() const
{
    return statisticsText(&IoManager::statisticsSpanAsString);
}

} // namespace Kestrune
