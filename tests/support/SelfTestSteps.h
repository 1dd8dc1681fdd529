#pragma once

#include "guardcrossing/InGuardMessage.h"

#include <QVector>

#include <cstring>

namespace Testing {

// The inguard's self-test steps 5, 6 and 7, chained by their next ids.
inline const QVector<quint16> SELF_TEST_STEPS = {5, 6, 7};

// What the inguard tells of a step before it measures it.
inline Kestrune::InGuardMessage::SELF_TEST_POINT_INFO selfTestStepInfo(quint16 id)
{
    Kestrune::InGuardMessage::SELF_TEST_POINT_INFO info{};
    info.nominalValue = 1.0;
    info.lowLimit = 0.9;
    info.highLimit = 1.1;
    info.stepId = id;
    const int index = SELF_TEST_STEPS.indexOf(id);
    info.previousStepId = index > 0 ? SELF_TEST_STEPS.at(index - 1) : 0;
    info.nextStepId = index >= 0 && index + 1 < SELF_TEST_STEPS.size() ? SELF_TEST_STEPS.at(index + 1) : 0;
    std::strcpy(info.description, "DC zero");
    return info;
}

} // namespace Testing
