/*
 * Works out which range the inguard is on and what it reads there, from a table with one row for
 * each measuring function. setFunction picks the row and builds that function's ranges; the other
 * methods look at both, so it has to be called first. fullScale is the common ground: it turns an
 * inguard range index into a limit, with 0 for a range that does not exist, and range choice,
 * overload and sample scale all follow from that limit.
 */
#include "FunctionInput.h"

#include "MeasurementStatus.h"
#include "guardcrossing/InGuardCommands.h"
#include "primary/ranges/DevorizeRanges.h"
#include "primary/ranges/RangeFactories.h"

#include <cmath>

namespace Kestrune::simulation {

namespace {

using namespace InGuardCommands;

struct FUNCTION_TRAITS
{
    quint32 function;
    FunctionInput::PACKET packet;
    // Makes the range object, which m_pRanges then owns. Null for a function without ranges.
    DevorizeRanges* (*rangeFactory)();
    // The reading with no signal applied: this fraction of the range's full
    // scale, or (no fraction) the fixed value.
    double fullScaleFraction;
    // Used only when fullScaleFraction is NONE.
    double fixedValue;
};

constexpr double HALF = 0.5;
constexpr double NONE = 0.0;
// About 25 degrees C: a type K thermocouple's volts, a 100 ohm PRT's ohms.
constexpr double THERMOCOUPLE_VOLTS = 0.001;
constexpr double PRT_OHMS = 109.7;

const FUNCTION_TRAITS s_traits[] = {
    {DC_VOLTAGE, FunctionInput::SINGLE, dcvRangeFactory, HALF, 0.0},
    {AC_VOLTAGE, FunctionInput::EXTENDED, acvRangeFactory, HALF, 0.0},
    {DC_CURRENT, FunctionInput::SINGLE, dciRangeFactory, HALF, 0.0},
    {AC_CURRENT, FunctionInput::EXTENDED, aciRangeFactory, HALF, 0.0},
    {RESISTANCE_NORMAL, FunctionInput::SINGLE, normalOhmsRangeFactory, HALF, 0.0},
    {RESISTANCE_TRUE_OHMS, FunctionInput::SINGLE, truOhmsRangeFactory, HALF, 0.0},
    {RESISTANCE_HIGH_VOLTAGE, FunctionInput::SINGLE, hivOhmsRangeFactory, HALF, 0.0},
    {CAPACITANCE, FunctionInput::SINGLE, capacitanceRangeFactory, HALF, 0.0},
    {DIGITIZE_VOLTAGE, FunctionInput::DIGITIZED, digitizeVoltageRangeFactory, HALF, 0.0},
    {DIGITIZE_CURRENT, FunctionInput::DIGITIZED, digitizeCurrentRangeFactory, HALF, 0.0},
    {FREQUENCY_COUNTER, FunctionInput::SINGLE, nullptr, NONE, FunctionInput::SIGNAL_HERTZ},
    {PRT_TEMPERATURE, FunctionInput::SINGLE, prtResistanceRangeFactory, NONE, PRT_OHMS},
    {THERMOCOUPLE_TEMPERATURE, FunctionInput::SINGLE, thermocoupleVoltageRangeFactory, NONE, THERMOCOUPLE_VOLTS},
    {DC_SHUNT_CURRENT, FunctionInput::SINGLE, dciShuntVoltageRangeFactory, HALF, 0.0},
    {AC_SHUNT_CURRENT, FunctionInput::EXTENDED, aciShuntVoltageRangeFactory, HALF, 0.0},
    {ADJUSTMENT, FunctionInput::SINGLE, dcvAdjustmentRangeFactory, HALF, 0.0},
};

// Null for a function without a row; packet() then says NO_READINGS and setFunction leaves the
// ranges empty.
FUNCTION_TRAITS const* traitsOf(quint32 function)
{
    for (FUNCTION_TRAITS const& traits : s_traits)
        if (traits.function == function)
            return &traits;
    return nullptr;
}

} // namespace

// Constructor and destructor are defined here because the header only declares DevorizeRanges, and
// unique_ptr needs the complete type to delete it.
FunctionInput::FunctionInput() = default;
FunctionInput::~FunctionInput() = default;

void FunctionInput::setFunction(quint32 function)
{
    // The same function again keeps its range object. The test of m_pRanges lets a listed function
    // whose code equals the initial 0 still get its ranges on the first call.
    if (function == m_function && (m_pRanges || traitsOf(function) == nullptr))
        return;
    m_function = function;
    FUNCTION_TRAITS const* pTraits = traitsOf(function);
    m_pRanges.reset(pTraits != nullptr && pTraits->rangeFactory != nullptr ? pTraits->rangeFactory() : nullptr);
}

FunctionInput::PACKET FunctionInput::packet() const
{
    FUNCTION_TRAITS const* pTraits = traitsOf(m_function);
    return pTraits != nullptr ? pTraits->packet : NO_READINGS;
}

double FunctionInput::fullScale(quint8 range) const
{
    if (!m_pRanges || range == 0)
        return 0.0;
    // Inguard ranges count from 1 after an offset, devorize indexes from their own minimum. With
    // offset 2 and minimum 1, range 3 gives 3 - 2 - 1 + 1 = 1. The sum is done in int so that a
    // range below the offset comes out too low and is refused by the next test instead of
    // wrapping.
    const int devorize = int(range) - int(m_pRanges->inguardRangeOffset()) - 1 + int(m_pRanges->minimumDevorizeIndex());
    if (devorize < m_pRanges->minimumDevorizeIndex() || devorize > m_pRanges->maximumDevorizeIndex())
        return 0.0;
    return m_pRanges->fullScaleLimit(quint8(devorize));
}

quint8 FunctionInput::chooseRange(quint8 requested, quint8 present, std::optional<double> signal) const
{
    // An explicit request is taken as it is, even when the function has no such range; fullScale
    // is then 0 and reading() reports no overload.
    if (requested != 0)
        return requested;
    // Ranging by itself the inguard settles on the lowest range that holds
    // the signal, the top one when none does.
    if (signal && m_pRanges) {
        quint8 top = 0;
        // The counter is wider than quint8, which would wrap at 255 and never end the loop. With
        // full scales of 0.1, 1 and 10 on ranges 1 to 3, a signal of -0.5 settles on 2 and one of
        // 50 on 3.
        for (unsigned range = 1; range <= 0xFF; ++range) {
            const double limit = fullScale(quint8(range));
            if (limit <= 0.0)
                continue;
            if (std::fabs(*signal) <= limit)
                return quint8(range);
            top = quint8(range);
        }
        if (top != 0)
            return top;
    }
    // With no signal it stays where it is; from nothing, a function reading
    // its own value starts on its default range.
    if (present != 0 && (signal || fullScale(present) > 0.0 || !m_pRanges))
        return present;
    // Reached when there is no present range or when it belongs to another function. Without
    // ranges to choose from the index is 1, since 0 means none yet.
    if (signal || !m_pRanges)
        return 1;
    return m_pRanges->devorizeIndexToInguardIndex(m_pRanges->defaultDevorizeIndex());
}

double FunctionInput::reading(quint8 range, std::optional<double> signal) const
{
    FUNCTION_TRAITS const* pTraits = traitsOf(m_function);
    const double limit = fullScale(range);
    // 1.0 remains only for a function without a row and with no signal applied.
    double value = signal.value_or(1.0);
    if (!signal && pTraits != nullptr)
        value = pTraits->fullScaleFraction != NONE ? pTraits->fullScaleFraction * limit : pTraits->fixedValue;
    // A limit of 0 means the full scale is unknown, so the value passes unchanged. On a full scale
    // of 10, a signal of -15 gives the over-range value with a minus sign.
    if (limit > 0.0 && std::fabs(value) > limit)
        return std::copysign(MeasurementStatus::scpiOverRange(), value);
    return value;
}

// Full scale spans a quarter of the 32-bit samples: past it there is room
// for an overload.
double FunctionInput::sampleScale(quint8 range) const
{
    // 2 to the power 29 steps, of the 2 to the power 31 on each side of zero. A full scale of 10
    // makes a step of about 1.86e-8. Without a limit the scale is 1.0, which keeps the division in
    // bulk32 defined.
    constexpr double FULL_SCALE_STEPS = 1 << 29;
    const double limit = fullScale(range);
    return limit > 0.0 ? limit / FULL_SCALE_STEPS : 1.0;
}

} // namespace Kestrune::simulation
