#pragma once

#include "DevorizeRange.h"
#include "NumericUnit.h"
#include "Resolution.h"
#include "MResult.h"

#include <cstdint>
#include <mutex>
#include <vector>

namespace Kestrune {

// The range set of one function: a window of rows of a static range table,
// the mapping between our row index and the inguard's own range number
// (0 there meaning inguard auto-ranging), the ranging mode, a range change
// that the inguard has yet to confirm, and the resolution in digits.
//
// Range sets are read on the GUI, I/O and remote threads: every member
// takes the set's recursive mutex (members call one another under it).
// Threads other than the owner's work on clones they own.
class DevorizeRanges
{
public:
    using Table = std::vector<DevorizeRange>;

    enum RANGING_MODE : uint8_t {
        INGUARD_AUTO_RANGING = 0,
        DEVORIZE_AUTO_RANGING = 1,
        MANUAL_RANGING = 2,
    };

    struct RANGE_LIMITS
    {
        uint8_t defaultIndex;
        uint8_t minimumIndex;
        uint8_t maximumIndex;
    };

    struct RESOLUTION_LIMITS
    {
        uint8_t defaultDigits;
        uint8_t lowestDigits;
        uint8_t highestDigits;
    };

    DevorizeRanges(Table const* table, bool isInguardAutoRangingSupported, RANGE_LIMITS rangeLimits,
        unsigned char inguardRangeOffset, NumericUnit const& unit, RESOLUTION_LIMITS resolutionLimits,
        RANGING_MODE rangingMode);
    // The copy never carries a pending change: the clone's owner did not ask for it.
    DevorizeRanges(DevorizeRanges const& other);
    DevorizeRanges& operator=(DevorizeRanges const& other);
    virtual ~DevorizeRanges();

    virtual DevorizeRanges* clone() const;

    void initialize(bool isInguardAutoRangingEnabled);

    uint8_t devorizeIndex() const;
    uint8_t inguardIndex() const;
    uint8_t inguardRangeOffset() const;
    uint8_t defaultDevorizeIndex() const;
    uint8_t minimumDevorizeIndex() const;
    uint8_t maximumDevorizeIndex() const;
    RANGING_MODE autoRanging() const;
    bool isInguardAutoRangingSupported() const;
    bool isInguardAutoRangingActive() const;
    bool isDevorizeAutoRangingActive() const;
    uint8_t rangeCount() const;

    uint8_t devorizeIndexToInguardIndex(uint8_t devorizeIndex) const;
    uint8_t inguardIndexToDevorizeIndex(uint8_t inguardIndex) const;
    uint8_t inguardIndexToDevorizeIndex() const;

    void setInguardIndex(uint8_t index);
    void setInguardRangeOffset(uint8_t offset);
    void setDefaultDevorizeIndex(uint8_t index);
    void setLimits(uint8_t minimum, uint8_t maximum);
    void setDevorizeIndex(uint8_t index);
    void setRangeFromInguardIndex(uint8_t index);
    bool checkPendingDevorizeIndexChange();

    MRESULT enableInguardAutoRanging();
    MRESULT disableInguardAutoRanging();
    MRESULT setInguardAutoRanging(bool isEnabled);

    MRESULT setRangeFromDevorizeIndex(uint8_t index);
    MRESULT setDefaultRange(bool isInguardAutoRangingEnabled);
    MRESULT setMinimumRange();
    MRESULT setMaximumRange();
    uint8_t findDevorizeIndex(double value) const;
    MRESULT findDevorizeIndex(uint8_t& index, double value) const;
    MRESULT setRangeFromValue(double value);
    MRESULT setRangeAndResolution(double range, double resolution);
    void evaluateRangeLimits(bool isFirst, uint8_t firstMaximum, uint8_t secondMaximum);

    void devorizeAutoRange(double value);
    void devorizeAutoRange(double value, uint8_t from);
    void devorizeAutoRange(double value, uint8_t from, uint8_t to);

    bool isOverRange(uint8_t index, double magnitude) const;
    // The largest magnitude a reading shown on the set can have where the row
    // in force does not bound it: a shunt's current stays on the row of the
    // shunt's largest current while its voltage range lets more through.
    // 0 where the row in force holds every reading.
    double readingReach() const;
    void setReadingReach(double magnitude);
    double fullScaleLimit(uint8_t index) const;
    double fullScaleLimit() const;
    double rangeUpperLimit() const;
    double rangeAsFactor(uint8_t index) const;
    double rangeAsFactor() const;
    double defaultRangeAsFactor() const;
    double minimumRangeAsFactor() const;
    double maximumRangeAsFactor() const;
    NumericUnit::UNIT_PREFIX prefix(uint8_t index) const;
    NumericUnit::UNIT_PREFIX prefix() const;

    // A copy: a reference would escape the lock.
    NumericUnit unit() const;
    void setUnit(NumericUnit const& unit);

    uint8_t resolutionAsDigits() const;
    uint8_t defaultResolutionAsDigits() const;
    uint8_t lowestResolutionAsDigits() const;
    uint8_t highestResolutionAsDigits() const;
    uint8_t resolutionAsIndex() const;
    MRESULT setResolutionAsDigits(uint8_t digits);
    MRESULT setDefaultResolution();
    MRESULT setLowestResolution();
    MRESULT setHighestResolution();
    double resolutionAsFactor(uint8_t digits) const;
    double activeResolutionAsFactor() const;
    double defaultResolutionAsFactor() const;
    double lowestResolutionAsFactor() const;
    double highestResolutionAsFactor() const;
    MRESULT validateResolutionFactor(uint8_t& digits, uint8_t index, double resolution) const;
    MRESULT validateResolutionFactor(uint8_t& digits, double resolution) const;
    MRESULT setResolutionFromValue(double resolution);
    Resolution resolution() const;
    Resolution resolution(uint8_t index) const;

private:
    using Lock = std::lock_guard<std::recursive_mutex>;

    // Bounds-tested: throws std::out_of_range for an index outside the table.
    DevorizeRange const& row(uint8_t index) const;
    void copyFields(DevorizeRanges const& other);
    void selectRow(uint8_t index);

    mutable std::recursive_mutex m_mutex;
    Table const* m_pTable = nullptr;
    bool m_isInguardAutoRangingSupported = false;
    uint8_t m_inguardRangeOffset = 0;
    RANGING_MODE m_initialRangingMode = MANUAL_RANGING;
    RANGING_MODE m_rangingMode = MANUAL_RANGING;
    uint8_t m_inguardIndex = 0;
    uint8_t m_devorizeIndex = 0;
    bool m_isDevorizeIndexChangePending = false;
    RANGE_LIMITS m_rangeLimits = {0, 0, 0};
    RESOLUTION_LIMITS m_resolutionLimits = {0, 0, 0};
    uint8_t m_resolution = 0;
    NumericUnit m_unit;
    double m_readingReach = 0.0;
};

} // namespace Kestrune
