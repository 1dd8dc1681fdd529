/*
 * Looks up the choice index of a 4470A command in a constant table and hands back the model's
 * number for it. Each public function pairs one table with one of two shared lookups, valueAt for
 * integers or realAt for reals, and those lookups hold the bounds checks.
 */
#include "Remote4470Helpers.h"

#include "MResult.h"

#include <cstddef>
#include <cstdint>
#include <limits>

namespace Kestrune::RemoteHelpers {

namespace {

constexpr uint8_t s_4470ResolutionMap[] = {5, 6, 7, 8};
constexpr int s_4470AcRmsFilterMap[] = {4, 3, 2, 1};
// The two entries past OFF are the rear BNC and the external port, which the
// 4470A cannot select.
constexpr int s_4470InputTerminalsMap[] = {0, 1, 3, 2, 4, 5, 0, 0};
constexpr uint8_t s_4470InputGuardingMap[] = {0, 1, 0, 1};
constexpr double s_4470AcGateTimeMap[] = {0.01, 1.0};
constexpr int s_4470MathDbReferenceMap[] = {4, 1, 2, 3};
constexpr int s_4470LineFrequencyMap[] = {1, 2};
// Percent (unused by the 4470A), dBm into 50, 75 and 600 ohm, dB to unity.
constexpr double s_4470DbReferenceValue[] = {100.0, 0.2236068, 0.27386128, 0.77459667, 1.0};
constexpr int s_4470TerminalSense[] = {0, 1, 2};

// N is deduced from the table, so the bound follows when an entry is added: index 3 of the
// resolutions gives 8, index 4 gives MR_INV_PARAM.
template <typename T, std::size_t N>
int valueAt(const T (&map)[N], unsigned index)
{
    return index < N ? int(map[index]) : MR_INV_PARAM;
}

template <std::size_t N>
double realAt(const double (&map)[N], unsigned index)
{
    return index < N ? map[index] : std::numeric_limits<double>::quiet_NaN();
}

} // namespace

int map4470IndexToResolution(unsigned char index)
{
    return valueAt(s_4470ResolutionMap, index);
}

int map4470IndexToAcFilters(unsigned char index)
{
    return valueAt(s_4470AcRmsFilterMap, index);
}

int map4470IndexToInputTerminals(unsigned char index)
{
    return valueAt(s_4470InputTerminalsMap, index);
}

int map4470IndexToGuarding(unsigned char index)
{
    return valueAt(s_4470InputGuardingMap, index);
}

double map4470IndexToAcGateTime(unsigned char index)
{
    return realAt(s_4470AcGateTimeMap, index);
}

int map4470DbReference(unsigned char index)
{
    return valueAt(s_4470MathDbReferenceMap, index);
}

int map4470LineFrequency(unsigned char index)
{
    return valueAt(s_4470LineFrequencyMap, index);
}

// Takes the numbers map4470DbReference gives: choice 0 becomes 4 and selects 1.0, choice 1 becomes
// 1 and selects 0.2236068.
double map4470DbReferenceValues(int reference)
{
    // ~0u is the largest unsigned value and so lies past the table, which makes a negative
    // reference not-a-number.
    return reference < 0 ? realAt(s_4470DbReferenceValue, ~0u) : realAt(s_4470DbReferenceValue, unsigned(reference));
}

int map4470PRTProbe(unsigned char index)
{
    return valueAt(s_4470TerminalSense, index);
}

} // namespace Kestrune::RemoteHelpers
