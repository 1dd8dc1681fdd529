/*
 * Chooses the ranges and resolution for a fetched reading, written as text or as a binary item,
 * and keeps the scale of the binary items. A change of ranges or source ends in a refresh, which
 * points m_pActiveRanges at one of the owned range sets and copies its resolution into
 * m_formatter. toNR3 and toBinary then adapt that choice to the reading before it is encoded.
 * Ranges come first, then resolution, then binary scale, since outside direct transfer the scale
 * is computed from the resolution m_formatter holds at that moment.
 */
#include "queue/RemoteFormattedReading.h"

#include "MathHelpers.h"
#include "MeasurementStatus.h"
#include "calculations/MathCalculation.h"
#include "primary/ranges/DevorizeRanges.h"
#include "primary/ranges/RangeFactories.h"
#include "queue/MeasurementRecords.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>

namespace Kestrune {

namespace {

// 8 bytes of double, 4 of item size, two flags and two spare bytes make up the 16.
static_assert(sizeof(RemoteFormattedReading::BINARY_SCALING) == 16, "the remote side reads 16 bytes");

// The size of an item in bytes and the item value that the full scale limit of the resolution is
// mapped to.
struct BINARY_FORMAT
{
    unsigned itemSize;
    double largestValue;
};

// By data format 1 to 4.
const BINARY_FORMAT s_binaryFormats[] = {
    {2, 32767.0},
    {4, 2147483647.0},
    {4, 3.4028234e38},
    {8, DBL_MAX},
};

// Time stamps are fetched in seconds with 8 places whatever the function.
const Resolution s_timestampResolution(8, NumericUnit::NO_PREFIX);

// Hands back the pointer it was given, so the constructor's member list can initialize a set and
// take ownership of it in one expression.
DevorizeRanges* withoutAutoRanging(DevorizeRanges* pRanges)
{
    pRanges->initialize(false);
    return pRanges;
}

// Changes a copy of the unit and writes it back, so whatever else the unit holds is kept.
void setUnitType(DevorizeRanges& ranges, NumericUnit::UNIT_TYPE type)
{
    NumericUnit unit = ranges.unit();
    unit.setType(type);
    ranges.setUnit(unit);
}

} // namespace

// The math object is not owned and is used without a null check, so it must exist and outlive this
// object.
RemoteFormattedReading::RemoteFormattedReading(MathCalculation* pMath)
    : m_pMath(pMath)
    , m_pMathEngineeringRanges(withoutAutoRanging(mathEngineeringRangeFactory()))
    , m_pMathPercentageRanges(withoutAutoRanging(mathPercentageRangeFactory()))
    , m_pMathDbRanges(withoutAutoRanging(mathDbRangeFactory()))
{
}

// Defined here because the header only forward-declares DevorizeRanges, and unique_ptr needs the
// complete type to delete it.
RemoteFormattedReading::~RemoteFormattedReading() = default;

void RemoteFormattedReading::setPrimaryDisplayRange(DevorizeRanges* pPrimary)
{
    // Passing the set already owned must not reach reset(), which would delete it and keep the
    // dangling pointer. For a new set, m_pActiveRanges is moved over before the old one is
    // deleted.
    if (pPrimary != m_pPrimaryRanges.get()) {
        if (m_pActiveRanges == m_pPrimaryRanges.get())
            m_pActiveRanges = pPrimary;
        m_pPrimaryRanges.reset(pPrimary);
    }
    m_primaryIndex = pPrimary ? pPrimary->devorizeIndex() : 0;
    // Runs before refresh(), which may put a unit type and digit count on the math ranges that
    // must stay.
    m_pMathEngineeringRanges->initialize(false);
    refresh();
}

void RemoteFormattedReading::setDisplayRanges(DevorizeRanges* pPrimary, DevorizeRanges* pSecondary)
{
    if (pSecondary != m_pSecondaryRanges.get()) {
        if (m_pActiveRanges == m_pSecondaryRanges.get())
            m_pActiveRanges = pSecondary;
        m_pSecondaryRanges.reset(pSecondary);
    }
    m_secondaryIndex = pSecondary ? pSecondary->devorizeIndex() : 0;
    // The secondary set and this flag are settled first, because setPrimaryDisplayRange ends in
    // the refresh that may read the secondary set.
    m_isSingleRange = pPrimary && pPrimary->rangeCount() == 1;
    setPrimaryDisplayRange(pPrimary);
}

void RemoteFormattedReading::setPrimaryDisplayRangeFromInguardIndex(uint8_t inguardIndex)
{
    if (!m_pPrimaryRanges)
        return;
    m_primaryIndex = m_pPrimaryRanges->inguardIndexToDevorizeIndex(inguardIndex);
    // The set itself must be on the new row before refresh(), which takes the resolution from the
    // set and not from m_primaryIndex.
    m_pPrimaryRanges->setDevorizeIndex(m_primaryIndex);
    m_isSingleRange = m_pPrimaryRanges->rangeCount() == 1;
    refresh();
}

void RemoteFormattedReading::setResolutionFromSource(unsigned source)
{
    m_source = source;
    refresh();
}

void RemoteFormattedReading::setResolution(Resolution const& resolution)
{
    m_formatter.setResolution(resolution);
    // Refreshes the ranges but not the resolution: a full refresh() would overwrite the one just
    // given.
    refreshActiveDisplayRanges();
}

void RemoteFormattedReading::setBinaryScalingFromFormat(RemotePorts::DATA_FORMAT format, bool littleEndian)
{
    m_dataFormat = format;
    // A text format is stored too, but leaves the scale, item size and byte order of the last
    // binary format in place.
    if (!isBinaryFormat())
        return;
    BINARY_FORMAT const& binary = s_binaryFormats[format - 1];
    configureBinaryScaling(binary.itemSize, binary.largestValue);
    m_isLittleEndian = littleEndian;
}

void RemoteFormattedReading::configureBinaryScaling(unsigned itemSize, double largestValue)
{
    // A full scale limit of 32.767 in 16 bit items gives 32.767 / 32767 = 0.001 per count. A
    // direct transfer takes the scaling factor it was given instead.
    m_savedBinaryScale =
        m_isDirectBinaryTransfer ? m_scalingFactor : m_formatter.resolution().fullScaleLimit() / largestValue;
    m_binaryItemSize = itemSize;
    m_binaryScale = m_savedBinaryScale;
}

void RemoteFormattedReading::setDirectBinaryTransfer(bool isDirect)
{
    // Changes the saved scale alone; m_binaryScale follows at the next configureBinaryScaling.
    if (isDirect)
        m_savedBinaryScale = m_scalingFactor;
    m_isDirectBinaryTransfer = isDirect;
}

void RemoteFormattedReading::setScalingFactor(double scalingFactor)
{
    m_scalingFactor = scalingFactor;
    if (m_isDirectBinaryTransfer)
        m_savedBinaryScale = scalingFactor;
}

void RemoteFormattedReading::setScanRatio(bool isScanRatio)
{
    m_isScanRatio = isScanRatio;
    if (isScanRatio)
        setUnitType(*m_pMathEngineeringRanges, NumericUnit::NONE);
}

DevorizeRanges* RemoteFormattedReading::activeRanges() const
{
    // Goes by the source alone. Under math or scan ratio this is still the primary set, unlike
    // m_pActiveRanges.
    return m_source == SECONDARY_FIELD ? m_pSecondaryRanges.get() : m_pPrimaryRanges.get();
}

Resolution RemoteFormattedReading::primaryResolution() const
{
    return m_pPrimaryRanges ? m_pPrimaryRanges->resolution() : Resolution();
}

Resolution RemoteFormattedReading::secondaryResolution() const
{
    return m_pSecondaryRanges ? m_pSecondaryRanges->resolution() : Resolution();
}

RemoteFormattedReading::BINARY_SCALING RemoteFormattedReading::binaryScaling() const
{
    return {m_binaryScale, m_binaryItemSize, m_isDirectBinaryTransfer, m_isLittleEndian, {0, 0}};
}

uint8_t RemoteFormattedReading::primaryRowFor(double value) const
{
    if (!m_pPrimaryRanges || !m_pPrimaryRanges->isDevorizeAutoRangingActive() || !MeasurementStatus::isNotInfinite(value))
        return m_primaryIndex;
    return m_pPrimaryRanges->findDevorizeIndex(value);
}

uint8_t RemoteFormattedReading::itemRowFor(uint8_t primaryRow, double reach) const
{
    if (!m_pPrimaryRanges)
        return primaryRow;
    // Ranges that follow the reading are tested first, so their top row wins over a reach. A reach
    // of 0 means there is none, and the stored row stands.
    if (m_pPrimaryRanges->isDevorizeAutoRangingActive())
        return m_pPrimaryRanges->maximumDevorizeIndex();
    return reach > 0.0 ? m_pPrimaryRanges->findDevorizeIndex(reach) : primaryRow;
}

// A text ranges up with its math result: it starts from the row in force.
std::string RemoteFormattedReading::toNR3(double value, uint8_t primaryRow)
{
    // Must precede selectRangesFor, which leaves a plain primary reading's resolution alone but
    // replaces it for a math result or a scan ratio.
    selectPrimaryRow(primaryRow);
    selectRangesFor(value, std::nullopt);
    return m_formatter.toNR3(value);
}

std::string RemoteFormattedReading::toNR3(double value)
{
    selectRangesFor(value, std::nullopt);
    return m_formatter.toNR3(value);
}

void RemoteFormattedReading::scaleItemsOfConfiguration()
{
    // There is no reading yet, so a NaN takes its place. For a primary source outside scan ratio
    // the scale depends on the row and not on the value.
    scaleItemsFor(MeasurementStatus::scpiNan(), m_primaryIndex);
}

void RemoteFormattedReading::scaleItemsFor(double value, uint8_t primaryRow)
{
    if (!isBinaryFormat())
        return;
    const double reach = m_pPrimaryRanges ? m_pPrimaryRanges->readingReach() : 0.0;
    const uint8_t itemRow = itemRowFor(primaryRow, reach);
    selectPrimaryRow(itemRow);
    // Ranges that follow each reading (the counter's) reach their top row,
    // which the plain items go over: so do their math results.
    const double fullScale =
        m_pPrimaryRanges ? std::max(m_pPrimaryRanges->fullScaleLimit(itemRowFor(primaryRow, 0.0)), reach) : 0.0;
    selectRangesFor(value, MathRow{fullScale, itemRow});
    BINARY_FORMAT const& binary = s_binaryFormats[m_dataFormat - 1];
    // Comes last, as it divides the limit of the resolution selected above.
    configureBinaryScaling(binary.itemSize, binary.largestValue);
}

void RemoteFormattedReading::toBinary(double value, uint8_t primaryRow, uint8_t* out, unsigned& length)
{
    // The scale must be settled before encoding, since the conversions below read m_binaryScale.
    scaleItemsFor(value, primaryRow);
    auto copy = [&](auto const& item) {
        std::memcpy(out, item.data(), item.size());
        length = unsigned(item.size());
    };
    switch (m_dataFormat) {
    case RemotePorts::FORMAT_PACKED_16:
        copy(QueryResponse::to16Bit(value, m_binaryScale, m_isLittleEndian));
        break;
    case RemotePorts::FORMAT_PACKED_32:
        copy(QueryResponse::to32Bit(value, m_binaryScale, m_isLittleEndian));
        break;
    case RemotePorts::FORMAT_REAL_32:
        copy(QueryResponse::toSReal(value, m_binaryScale, m_isLittleEndian));
        break;
    default:
        copy(QueryResponse::toDReal(value, m_binaryScale, m_isLittleEndian));
        break;
    }
}

void RemoteFormattedReading::selectPrimaryRow(uint8_t primaryRow)
{
    // Under math, scan ratio or unit conversion another set is active and the stored row does not
    // apply. The null test matters because two null pointers would compare equal and then be
    // dereferenced.
    if (m_source == PRIMARY_FIELD && m_pActiveRanges != nullptr && m_pActiveRanges == m_pPrimaryRanges.get())
        m_formatter.setResolution(m_pPrimaryRanges->resolution(primaryRow));
}

void RemoteFormattedReading::selectRangesFor(double value, std::optional<MathRow> const& itemsRow)
{
    if (m_source == SECONDARY_FIELD || m_source == TIMESTAMP_FIELD) {
        if (m_source == SECONDARY_FIELD)
            m_pActiveRanges = m_pSecondaryRanges.get();
        // Ranges that do not follow the value keep the resolution m_formatter already has.
        if (m_pActiveRanges && (m_isScanRatio || m_pActiveRanges->isDevorizeAutoRangingActive())) {
            m_pActiveRanges->devorizeAutoRange(value);
            m_formatter.setResolution(m_pActiveRanges->resolution());
        }
    } else if (m_isScanRatio) {
        setUnitType(*m_pMathEngineeringRanges, NumericUnit::NONE);
        m_pMathEngineeringRanges->devorizeAutoRange(value);
        activate(m_pMathEngineeringRanges.get());
    } else if (m_pMath->isMathActivated()) {
        // A percentage or decibel set lends just its unit type and digit count; the result itself
        // is written on the engineering ranges.
        DevorizeRanges* pChosen = unitConversionRanges(m_pPrimaryRanges.get());
        takeUnitType(pChosen);
        if (pChosen)
            m_pMathEngineeringRanges->setResolutionAsDigits(pChosen->resolutionAsDigits());
        if (itemsRow)
            selectMathRowOfItems(*itemsRow);
        else
            rangeMathResult(value);
        activate(m_pMathEngineeringRanges.get());
    }
}

void RemoteFormattedReading::rangeMathResult(double value)
{
    const double base =
        m_pMath->isNormalized() || !m_pPrimaryRanges ? value : m_pPrimaryRanges->fullScaleLimit();
    // With a full scale of 12, M = 2, C = 4 and Z = 10 the search starts at the row that holds (24
    // - 4) / 10 = 2. If a term or the result fails the checks below, the math ranges stay on their
    // row.
    const double scaled = (base * m_pMath->m() - m_pMath->c()) / m_pMath->z();
    if (MeasurementStatus::isNotInfinite(m_pMath->m()) && MeasurementStatus::isNotInfinite(m_pMath->c())
        && MeasurementStatus::isNotInfinite(m_pMath->z()) && MeasurementStatus::isNotInfinite(base)
        && MeasurementStatus::isNotInfinite(scaled))
        m_pMathEngineeringRanges->devorizeAutoRange(value, m_pMathEngineeringRanges->findDevorizeIndex(scaled));
}

void RemoteFormattedReading::selectMathRowOfItems(MathRow const& row)
{
    // Written as a negation so that a NaN full scale is turned away too. The math row then stays
    // as it is.
    if (!m_pPrimaryRanges || !(row.fullScale > 0.0))
        return;
    // |M x - C| / |Z| is largest at either end of the full scale; one step of
    // the function's resolution gives the smallest result that is not zero,
    // whose decibels may lie further from zero than the largest one's.
    const double m = std::fabs(m_pMath->m());
    const double z = std::fabs(m_pMath->z());
    Resolution const resolution = m_pPrimaryRanges->resolution(row.itemRow);
    // A prefix exponent of -3 with 4 decimal places gives a step of 10^-7.
    const double step = MathHelpers::powerOfTen(
        int8_t(NumericUnit::asExponent(resolution.unitPrefix()) - int(resolution.decimalPlaces())));
    double reach = 0.0;
    // Absolute values cover readings of both signs: a full scale of 10 with M = 2, C = 4 and Z = 8
    // reaches (20 + 4) / 8 = 3. A candidate that is not finite, before or after conversion, is
    // skipped and the other one decides.
    for (const double result : {(m * row.fullScale + std::fabs(m_pMath->c())) / z, m * step / z}) {
        const double converted = m_pMath->isUnitConversionActivated() ? m_pMath->convertUnit(result) : result;
        if (!MeasurementStatus::isNotInfinite(result) || !MeasurementStatus::isNotInfinite(converted))
            continue;
        // Decibels can be negative, so the distance from zero counts: of 20 and -140 the reach is
        // 140.
        reach = std::max(reach, std::fabs(converted));
    }
    m_pMathEngineeringRanges->setDevorizeIndex(m_pMathEngineeringRanges->findDevorizeIndex(reach));
}

void RemoteFormattedReading::refresh()
{
    // The order matters: the resolution is read from the ranges chosen here.
    refreshActiveDisplayRanges();
    refreshActiveResolution();
}

void RemoteFormattedReading::refreshActiveDisplayRanges()
{
    // Time stamps have no range set, so the pointer keeps what the previous source left.
    if (m_source == TIMESTAMP_FIELD)
        return;
    if (m_source == SECONDARY_FIELD) {
        m_pActiveRanges = m_pSecondaryRanges.get();
        return;
    }
    DevorizeRanges* pRanges = m_pPrimaryRanges.get();
    if (m_isScanRatio) {
        setUnitType(*m_pMathEngineeringRanges, NumericUnit::NONE);
        pRanges = m_pMathEngineeringRanges.get();
    }
    // May swap in the percentage or decibel set. With math active that set merely supplies the
    // unit type, and the engineering ranges become active.
    pRanges = unitConversionRanges(pRanges);
    if (m_pMath->isMathActivated()) {
        takeUnitType(pRanges);
        pRanges = m_pMathEngineeringRanges.get();
    }
    m_pActiveRanges = pRanges;
}

void RemoteFormattedReading::refreshActiveResolution()
{
    // Gives math results the digit count of the active set. The engineering set is left out
    // because it would copy from itself.
    if (m_pActiveRanges && m_pActiveRanges != m_pMathEngineeringRanges.get())
        m_pMathEngineeringRanges->setResolutionAsDigits(m_pActiveRanges->resolutionAsDigits());
    if (m_source == TIMESTAMP_FIELD) {
        m_formatter.setResolution(s_timestampResolution);
        return;
    }
    m_formatter.setResolution(m_pActiveRanges ? m_pActiveRanges->resolution() : Resolution());
    // Follows the resolution change, otherwise the scale would still belong to the former range.
    if (isBinaryFormat()) {
        BINARY_FORMAT const& binary = s_binaryFormats[m_dataFormat - 1];
        configureBinaryScaling(binary.itemSize, binary.largestValue);
    }
}

DevorizeRanges* RemoteFormattedReading::unitConversionRanges(DevorizeRanges* pRanges) const
{
    if (!m_pMath->isUnitConversionActivated())
        return pRanges;
    switch (m_pMath->referenceType()) {
    case MathCalculation::PERCENT:
        return m_pMathPercentageRanges.get();
    case MathCalculation::DBM_50_OHM:
    case MathCalculation::DBM_75_OHM:
    case MathCalculation::DBM_600_OHM:
        // One set serves both dBm and dB, so its unit type is set at each use.
        setUnitType(*m_pMathDbRanges, NumericUnit::DBM);
        return m_pMathDbRanges.get();
    default:
        setUnitType(*m_pMathDbRanges, NumericUnit::DECIBEL);
        return m_pMathDbRanges.get();
    }
}

void RemoteFormattedReading::takeUnitType(DevorizeRanges* pFrom)
{
    // Without a source set, or when the source is the target, the unit type stays.
    if (pFrom && pFrom != m_pMathEngineeringRanges.get())
        setUnitType(*m_pMathEngineeringRanges, pFrom->unit().type());
}

void RemoteFormattedReading::activate(DevorizeRanges* pRanges)
{
    // The pointer and the formatter's resolution change together; pRanges must not be null.
    m_pActiveRanges = pRanges;
    m_formatter.setResolution(pRanges->resolution());
}

bool RemoteFormattedReading::isBinaryFormat() const
{
    // Guards the lookups at format - 1 in s_binaryFormats: text formats have no entry there.
    return m_dataFormat >= RemotePorts::FORMAT_PACKED_16 && m_dataFormat <= RemotePorts::FORMAT_REAL_64;
}

} // namespace Kestrune
