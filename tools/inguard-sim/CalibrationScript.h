#pragma once

#include "InguardSimulator.h"
#include "guardcrossing/InGuardMessage.h"

#include <QHash>
#include <QString>
#include <QVector>

#include <mutex>

namespace Kestrune::simulation {

// Plays the inguard's side of calibration adjustment and of the self test
// from a script: the points and steps it knows, their information, the
// activity code an adjustment ends with and the result of each test step;
// zero requests succeed.
// Installs its answers in the simulator it is given; its setters may be
// called from any thread while the simulator runs.
class CalibrationScript
{
public:
    // The inguard function code of adjustment in FUNCTION_CHANGE_TOKEN.
    static constexpr quint32 ADJUSTMENT_FUNCTION = 17;
    // The live trigger code of a measurement of the current step.
    static constexpr quint32 MEASURE_STEP_TRIGGER = 4;
    // The activity code of a finished zero.
    static constexpr quint8 ZERO_DONE = 1;

    explicit CalibrationScript(InguardSimulator& simulator);

    // Sent after each list that selects adjustment.
    void setPointList(QVector<quint16> const& pointIds);
    // The answer to ADJUST_STEPS_LIST_QUERY.
    void setAdjustSteps(QVector<quint16> const& stepIds, QVector<QString> const& names);
    // Sent for an ADJUST_POINT of its point id.
    void addPoint(InGuardMessage::ADJUST_INFO const& info);
    // The answer to ADJUST_VALUE and to a store action.
    void setActivityCode(qint8 code);
    // The answer to CAL_QUERY of item 0.
    void setCalInfo(InGuardMessage::CAL_INFO const& info);
    // The answer to CAL_QUERY of a store dump's item.
    void addCalPoint(quint32 item, InGuardMessage::CAL_POINT_INFO const& point);

    // The answer to SELF_TEST_STEP_LIST_QUERY.
    void setSelfTestSteps(QVector<quint16> const& stepIds);
    // Sent for a SELF_TEST_STEP of its step id, and its result for a
    // measurement trigger while that step is selected.
    void addSelfTestStep(InGuardMessage::SELF_TEST_POINT_INFO const& info, InGuardMessage::SELF_TEST_RESULT const& result);

private:
    QByteArray afterList(QVector<InGuardMessage> const& commands);
    QByteArray activity() const;

    mutable std::mutex m_mutex;
    QVector<quint16> m_pointIds;
    QVector<quint16> m_adjustStepIds;
    QVector<QString> m_adjustStepNames;
    QHash<quint16, InGuardMessage::ADJUST_INFO> m_points;
    qint8 m_activityCode = 1;
    InGuardMessage::CAL_INFO m_calInfo{};
    QHash<quint32, InGuardMessage::CAL_POINT_INFO> m_calPoints;
    QVector<quint16> m_selfTestSteps;
    QHash<quint16, InGuardMessage::SELF_TEST_POINT_INFO> m_stepInfos;
    QHash<quint16, InGuardMessage::SELF_TEST_RESULT> m_stepResults;
    quint16 m_selfTestStep = 0;
};

} // namespace Kestrune::simulation
