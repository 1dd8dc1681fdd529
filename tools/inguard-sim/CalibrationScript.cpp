/*
 * Answers the calibration and self-test commands of a simulated inguard from tables that the
 * setters fill. The constructor registers callbacks with the simulator: queries are answered one
 * by one, while commands that come inside a list are answered together by afterList when the list
 * ends. A self-test step selected in a list is remembered and decides which result follows a later
 * measurement trigger. The callbacks run on the simulator's thread and the setters on their
 * caller's, so both sides take m_mutex.
 */
#include "CalibrationScript.h"

#include "InguardEncoder.h"

namespace Kestrune::simulation {

using Lock = std::lock_guard<std::mutex>;
using namespace InguardEncoder;

// The callbacks keep this object's address, so it has to live for as long as the simulator may
// call them. They run with the simulator's mutex held and then take m_mutex; the setters take
// m_mutex alone and never call the simulator, which keeps the two locks in one order.
CalibrationScript::CalibrationScript(InguardSimulator& simulator)
{
    simulator.setListHandler([this](QVector<InGuardMessage> const& commands) { return afterList(commands); });
    simulator.setHandler(ADJUST_STEPS_LIST_QUERY, [this](InGuardMessage const&, QByteArray const&) {
        Lock lock(m_mutex);
        return stepsList(m_adjustStepIds, m_adjustStepNames);
    });
    simulator.setHandler(ADJUST_VALUE, [this](InGuardMessage const&, QByteArray const&) {
        Lock lock(m_mutex);
        return activity();
    });
    simulator.setHandler(CAL_QUERY, [this](InGuardMessage const& command, QByteArray const&) {
        // Item 0 and an item without a stored point both get the general information, so the query
        // is answered in either case.
        const quint32 item = command.payloadAsLong();
        Lock lock(m_mutex);
        if (item != 0 && m_calPoints.contains(item))
            return packet(CAL_POINT_INFO_RESPONSE, m_calPoints.value(item));
        return packet(CAL_INFO_RESPONSE, m_calInfo);
    });
    simulator.setHandler(SELF_TEST_STEP_LIST_QUERY, [this](InGuardMessage const&, QByteArray const&) {
        Lock lock(m_mutex);
        return idList(SELF_TEST_STEP_LIST_RESPONSE, m_selfTestSteps);
    });
    // The simulator's own answer (its trigger model, the RF sensor's next
    // reading) stands; a self-test step's result follows it.
    simulator.setHandler(LIVE_TRIGGER, [this, &simulator](InGuardMessage const& command, QByteArray const&) {
        // The code is in the low 15 bits; a payload of 0x8004 gives 4, the measurement trigger.
        const quint32 code = command.payloadAsLong() & 0x7FFFu;
        QByteArray answer = simulator.answerLiveTrigger(code);
        Lock lock(m_mutex);
        if (code == MEASURE_STEP_TRIGGER && m_stepResults.contains(m_selfTestStep))
            answer += packet(SELF_TEST_RESULT_RESPONSE, m_stepResults.value(m_selfTestStep));
        return answer;
    });
}

QByteArray CalibrationScript::activity() const
{
    // The cast to quint8 comes before the widening to 32 bits: a code of -1 is sent as 0xFF and
    // not as 0xFFFFFFFF.
    return word(ACTIVITY_RESPONSE, quint8(m_activityCode));
}

// The answers to a list's commands follow the list's own answer.
QByteArray CalibrationScript::afterList(QVector<InGuardMessage> const& commands)
{
    Lock lock(m_mutex);
    QByteArray answer;
    // Answers are joined in the order of the commands. A point or step that the script does not
    // know adds nothing.
    for (InGuardMessage const& command : commands) {
        switch (command.type()) {
        case FUNCTION_CHANGE_TOKEN:
            if (command.payloadAsLong() == ADJUSTMENT_FUNCTION)
                answer += idList(ADJUST_POINTS_LIST_RESPONSE, m_pointIds);
            break;
        case ADJUST_POINT:
            if (m_points.contains(command.payloadAsWord()))
                answer += packet(ADJUST_INFO_RESPONSE, m_points.value(command.payloadAsWord()));
            break;
        case CLEAR_CERTIFIED_STORES:
        case COPY_CERTIFIED_STORES_TO_BASELINE:
            answer += activity();
            break;
        case ZERO_REQUEST:
            // A zero of the range (1) or the function (2) succeeds.
            if (command.payloadAsLong() == 1 || command.payloadAsLong() == 2)
                answer += word(ACTIVITY_RESPONSE, ZERO_DONE);
            break;
        case SELF_TEST_STEP:
            // Stored even when the step is unknown, so that a later trigger does not send the
            // result of the step selected before it.
            m_selfTestStep = command.payloadAsWord();
            if (m_stepInfos.contains(m_selfTestStep))
                answer += packet(SELF_TEST_INFO_RESPONSE, m_stepInfos.value(m_selfTestStep));
            break;
        default:
            break;
        }
    }
    return answer;
}

void CalibrationScript::setPointList(QVector<quint16> const& pointIds)
{
    Lock lock(m_mutex);
    m_pointIds = pointIds;
}

void CalibrationScript::setAdjustSteps(QVector<quint16> const& stepIds, QVector<QString> const& names)
{
    // Both lists change under one lock, so a query cannot pair new ids with old names. The names
    // may be fewer than the ids; stepsList gives the rest an empty name.
    Lock lock(m_mutex);
    m_adjustStepIds = stepIds;
    m_adjustStepNames = names;
}

void CalibrationScript::addPoint(InGuardMessage::ADJUST_INFO const& info)
{
    Lock lock(m_mutex);
    // A point added again under the same id replaces the earlier one.
    m_points.insert(info.pointId, info);
}

void CalibrationScript::setActivityCode(qint8 code)
{
    Lock lock(m_mutex);
    m_activityCode = code;
}

void CalibrationScript::setCalInfo(InGuardMessage::CAL_INFO const& info)
{
    Lock lock(m_mutex);
    m_calInfo = info;
}

void CalibrationScript::addCalPoint(quint32 item, InGuardMessage::CAL_POINT_INFO const& point)
{
    Lock lock(m_mutex);
    m_calPoints.insert(item, point);
}

void CalibrationScript::setSelfTestSteps(QVector<quint16> const& stepIds)
{
    Lock lock(m_mutex);
    m_selfTestSteps = stepIds;
}

void CalibrationScript::addSelfTestStep(InGuardMessage::SELF_TEST_POINT_INFO const& info,
                                        InGuardMessage::SELF_TEST_RESULT const& result)
{
    // Information and result are both filed under info.stepId and under one lock, so the thread
    // never finds a step with only one of them.
    Lock lock(m_mutex);
    m_stepInfos.insert(info.stepId, info);
    m_stepResults.insert(info.stepId, result);
}

} // namespace Kestrune::simulation
