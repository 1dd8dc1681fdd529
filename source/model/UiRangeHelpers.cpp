#include "UiRangeHelpers.h"

#include "primary/ranges/DevorizeRanges.h"

namespace Kestrune::UiRangeHelpers {

namespace {

// The same names serve several lists: each list is a window of one of these.
const LabelList CAPACITANCE = {STR_SK_FARAD_1_NANO, STR_SK_FARAD_10_NANO, STR_SK_FARAD_100_NANO,
    STR_SK_FARAD_1_MICRO, STR_SK_FARAD_10_MICRO, STR_SK_FARAD_100_MICRO, STR_SK_FARAD_1_MILLI,
    STR_SK_FARAD_10_MILLI, STR_SK_FARAD_100_MILLI};
const LabelList CURRENT = {STR_SK_AMPS_10_MICRO, STR_SK_AMPS_100_MICRO, STR_SK_AMPS_1_MILLI, STR_SK_AMPS_10_MILLI,
    STR_SK_AMPS_100_MILLI, STR_SK_AMPS_1, STR_SK_AMPS_10, STR_SK_AMPS_30};
const LabelList DIGITS = {STR_SK_DIGITS_4, STR_SK_DIGITS_5, STR_SK_DIGITS_6, STR_SK_DIGITS_7, STR_SK_DIGITS_8};
const LabelList OHMS = {STR_SK_OHMS_1, STR_SK_OHMS_10, STR_SK_OHMS_100, STR_SK_OHMS_1_KILO, STR_SK_OHMS_10_KILO,
    STR_SK_OHMS_100_KILO, STR_SK_OHMS_1_MEGA, STR_SK_OHMS_10_MEGA, STR_SK_OHMS_100_MEGA, STR_SK_OHMS_1_GIGA,
    STR_SK_OHMS_10_GIGA};
const LabelList VOLTS = {STR_SK_VOLTS_10_MILLI, STR_SK_VOLTS_100_MILLI, STR_SK_VOLTS_1, STR_SK_VOLTS_10,
    STR_SK_VOLTS_100, STR_SK_VOLTS_1000};

constexpr bool WITH_AUTO = true;
constexpr bool WITHOUT_AUTO = false;

// Entries first .. last (inclusive) of a name list, with "Auto" in front when asked.
LabelList window(LabelList const& names, int first, int last, bool withAuto)
{
    LabelList list = names.mid(first, last - first + 1);
    if (withAuto)
        list.prepend(STR_SK_AUTO);
    return list;
}

} // namespace

// clang-format off
LabelList const& capacitanceRangeList()       { static const LabelList s = window(CAPACITANCE, 0, 8, WITH_AUTO);     return s; }
LabelList const& capacitanceLoiRangeList()    { static const LabelList s = window(CAPACITANCE, 6, 8, WITH_AUTO);     return s; }
LabelList const& autoCurrentRangeList()       { static const LabelList s = window(CURRENT, 0, 7, WITH_AUTO);         return s; }
LabelList const& autoCurrentRearRangeList()   { static const LabelList s = window(CURRENT, 0, 5, WITH_AUTO);         return s; }
LabelList const& currentRangeList()           { static const LabelList s = window(CURRENT, 0, 7, WITHOUT_AUTO);      return s; }
LabelList const& currentRearRangeList()       { static const LabelList s = window(CURRENT, 0, 5, WITHOUT_AUTO);      return s; }
LabelList const& fullResolutionDigitsList()   { static const LabelList s = window(DIGITS, 0, 4, WITHOUT_AUTO);       return s; }
LabelList const& normalResolutionDigitsList() { static const LabelList s = window(DIGITS, 0, 3, WITHOUT_AUTO);       return s; }
LabelList const& normalOhmsRangeList()        { static const LabelList s = window(OHMS, 0, 9, WITH_AUTO);            return s; }
LabelList const& trueOhmsRangeList()          { static const LabelList s = window(OHMS, 0, 4, WITH_AUTO);            return s; }
LabelList const& trueOhmsScanRangeList()      { static const LabelList s = window(OHMS, 0, 4, WITHOUT_AUTO);         return s; }
LabelList const& hivOhmsRangeList()           { static const LabelList s = window(OHMS, 7, 10, WITHOUT_AUTO);        return s; }
LabelList const& dcvRangeList()               { static const LabelList s = window(VOLTS, 1, 5, WITH_AUTO);           return s; }
LabelList const& acvRangeList()               { static const LabelList s = window(VOLTS, 0, 5, WITH_AUTO);           return s; }
LabelList const& digitizeVoltageRangeList()   { static const LabelList s = window(VOLTS, 1, 5, WITHOUT_AUTO);        return s; }
LabelList const& counterVoltageRangeList()    { static const LabelList s = window(VOLTS, 0, 5, WITHOUT_AUTO);        return s; }
LabelList const& dciShuntVoltageRangeList()   { static const LabelList s = window(VOLTS, 1, 3, WITH_AUTO);           return s; }
LabelList const& aciShuntVoltageRangeList()   { static const LabelList s = window(VOLTS, 0, 3, WITH_AUTO);           return s; }
// clang-format on

MRESULT setWidgetListIndex(DevorizeRanges* pRanges, uint8_t listIndex)
{
    uint8_t const minimum = pRanges->minimumDevorizeIndex();
    if (!pRanges->isInguardAutoRangingSupported())
        return pRanges->setRangeFromDevorizeIndex(uint8_t(listIndex + minimum));
    if (listIndex == 0)
        return pRanges->enableInguardAutoRanging();
    return pRanges->setRangeFromDevorizeIndex(uint8_t(listIndex - 1 + minimum));
}

int8_t devorizeIndexToWidgetListIndex(DevorizeRanges* pRanges, uint8_t devorizeIndex)
{
    uint8_t const minimum = pRanges->minimumDevorizeIndex();
    if (!pRanges->isInguardAutoRangingSupported())
        return int8_t(devorizeIndex - minimum);
    if (pRanges->isInguardAutoRangingActive())
        return 0;
    return int8_t(devorizeIndex + 1 - minimum);
}

int8_t widgetListIndex(DevorizeRanges* pRanges)
{
    return devorizeIndexToWidgetListIndex(pRanges, pRanges->devorizeIndex());
}

INTERNATIONAL_STRING inguardIndexToRangeStringId(LabelList const& list, DevorizeRanges* pRanges, uint8_t inguardIndex)
{
    uint8_t const offset = pRanges->inguardRangeOffset();
    uint8_t const position = pRanges->isInguardAutoRangingSupported() ? uint8_t(inguardIndex - offset)
                                                                       : uint8_t(inguardIndex - 1 - offset);
    return position < list.size() ? list.at(position) : STR_NULL;
}

} // namespace Kestrune::UiRangeHelpers
