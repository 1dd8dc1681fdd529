#pragma once

#include "MResult.h"
#include "language/InternationalString.h"

#include <QList>

#include <cstdint>

namespace Kestrune {
class DevorizeRanges;
}

// The range and resolution names that the soft-key menus list, and the
// mapping between a position in such a list and a row of a range set: with
// inguard auto-ranging supported, "Auto" comes first.
namespace Kestrune::UiRangeHelpers {

using LabelList = QList<INTERNATIONAL_STRING>;

LabelList const& capacitanceRangeList();
LabelList const& capacitanceLoiRangeList();
LabelList const& autoCurrentRangeList();
LabelList const& autoCurrentRearRangeList();
LabelList const& currentRangeList();
LabelList const& currentRearRangeList();
LabelList const& fullResolutionDigitsList();
LabelList const& normalResolutionDigitsList();
LabelList const& normalOhmsRangeList();
LabelList const& trueOhmsRangeList();
LabelList const& trueOhmsScanRangeList();
LabelList const& hivOhmsRangeList();
LabelList const& dcvRangeList();
LabelList const& acvRangeList();
LabelList const& digitizeVoltageRangeList();
LabelList const& counterVoltageRangeList();
LabelList const& dciShuntVoltageRangeList();
LabelList const& aciShuntVoltageRangeList();

MRESULT setWidgetListIndex(DevorizeRanges* pRanges, uint8_t listIndex);
int8_t devorizeIndexToWidgetListIndex(DevorizeRanges* pRanges, uint8_t devorizeIndex);
int8_t widgetListIndex(DevorizeRanges* pRanges);
INTERNATIONAL_STRING inguardIndexToRangeStringId(LabelList const& list, DevorizeRanges* pRanges, uint8_t inguardIndex);

} // namespace Kestrune::UiRangeHelpers
