#pragma once

#include "queue/QueryResponse.h"
#include "setup/RemotePorts.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace Kestrune {

class DevorizeRanges;
class MathCalculation;

// Picks the range and resolution with which each fetched reading is written
// for the remote side: the display ranges of the active function, the math
// result ranges, the reading source being fetched, the binary data format and
// its scaling. No lock of its own: the measurement queue uses it under its
// mutex.
class RemoteFormattedReading
{
public:
    struct BINARY_SCALING
    {
        double binaryScale;
        uint32_t binaryItemSize;
        bool directBinaryTransfer;
        bool littleEndian;
        uint8_t spare[2];
    };

    explicit RemoteFormattedReading(MathCalculation* pMath);
    ~RemoteFormattedReading();
    RemoteFormattedReading(RemoteFormattedReading const&) = delete;
    RemoteFormattedReading& operator=(RemoteFormattedReading const&) = delete;

    // The formatter owns the range sets it is given.
    void setPrimaryDisplayRange(DevorizeRanges* pPrimary);
    void setDisplayRanges(DevorizeRanges* pPrimary, DevorizeRanges* pSecondary);
    void setPrimaryDisplayRangeFromInguardIndex(uint8_t inguardIndex);
    DevorizeRanges const* primaryDisplayRange() const { return m_pPrimaryRanges.get(); }
    void setResolutionFromSource(unsigned source);
    void setResolution(Resolution const& resolution);
    void setBinaryScalingFromFormat(RemotePorts::DATA_FORMAT format, bool littleEndian);
    void configureBinaryScaling(unsigned itemSize, double largestValue);
    void setDirectBinaryTransfer(bool isDirect);
    void setScalingFactor(double scalingFactor);
    void setScanRatio(bool isScanRatio);

    DevorizeRanges* activeRanges() const;
    DevorizeRanges const* primaryRanges() const { return m_pPrimaryRanges.get(); }
    Resolution primaryResolution() const;
    Resolution secondaryResolution() const;
    Resolution const& resolution() const { return m_formatter.resolution(); }
    uint8_t primaryIndex() const { return m_primaryIndex; }
    uint8_t secondaryIndex() const { return m_secondaryIndex; }
    unsigned source() const { return m_source; }
    bool isSingleRange() const { return m_isSingleRange; }
    double savedBinaryScale() const { return m_savedBinaryScale; }
    BINARY_SCALING binaryScaling() const;
    RemotePorts::DATA_FORMAT dataFormat() const { return m_dataFormat; }

    // The primary row a reading is stored with: the row in force, or the
    // one that holds the value for ranges that follow it (the counter's).
    uint8_t primaryRowFor(double value) const;

    // Auto-ranges the ranges that follow the value, hence not const.
    std::string toNR3(double value);
    // A primary reading at the row it was stored with, not the row of the
    // moment; other sources as toNR3(value).
    std::string toNR3(double value, uint8_t primaryRow);
    // A binary item goes over the scale of the row it was stored with (or
    // the row that holds every reading of the configuration, see
    // itemRowFor), a math result over the one math range that holds every
    // result of the configuration (selectMathRowOfItems). The binary scaling
    // then reports that scale.
    void scaleItemsFor(double value, uint8_t primaryRow);
    // The scale the items of the configuration in force go over before it
    // has a reading.
    void scaleItemsOfConfiguration();
    // Writes at most 8 bytes.
    void toBinary(double value, uint8_t primaryRow, uint8_t* out, unsigned& length);

private:
    // The row the items of the configuration go over, one a client can
    // learn before the first reading. Readings that reach beyond their row
    // (a shunt's current, whose row follows the shunt's largest current and
    // not the voltage range it is measured on) go over the row that holds
    // their reach (the primary ranges' reading reach), and ranges that follow
    // each reading (the counter's) over their top row, whatever the row of
    // the text. A value past the row saturates as any value past the item
    // does.
    uint8_t itemRowFor(uint8_t primaryRow, double reach) const;
    // What the math results of the items go over: the full scale of the
    // items without math, and the row they are written on.
    struct MathRow
    {
        double fullScale;
        uint8_t itemRow;
    };
    // A primary reading's resolution is that of its row.
    void selectPrimaryRow(uint8_t primaryRow);
    // The ranges and the resolution a reading is written with. A math result
    // of a text goes over the math range that holds it; the math results of
    // the items go over the row `itemsRow` gives.
    void selectRangesFor(double value, std::optional<MathRow> const& itemsRow);
    // Starting from the math range that holds the function's full scale as a
    // result (the result's own value under a factor or divisor), the range
    // that holds the result.
    void rangeMathResult(double value);
    // One row for every math result of the configuration, known before the
    // first: the one that holds the result furthest from zero that a reading
    // within the full scale gives, or one step of its resolution (decibels of
    // small readings). A result past it saturates as a reading past its row
    // does.
    void selectMathRowOfItems(MathRow const& row);
    void refresh();
    void refreshActiveDisplayRanges();
    void refreshActiveResolution();
    // The primary ranges, or the percent or decibel ranges of a unit conversion.
    DevorizeRanges* unitConversionRanges(DevorizeRanges* pRanges) const;
    void takeUnitType(DevorizeRanges* pFrom);
    void activate(DevorizeRanges* pRanges);
    bool isBinaryFormat() const;

    MathCalculation* m_pMath;
    std::unique_ptr<DevorizeRanges> m_pPrimaryRanges;
    std::unique_ptr<DevorizeRanges> m_pSecondaryRanges;
    std::unique_ptr<DevorizeRanges> m_pMathEngineeringRanges;
    std::unique_ptr<DevorizeRanges> m_pMathPercentageRanges;
    std::unique_ptr<DevorizeRanges> m_pMathDbRanges;
    DevorizeRanges* m_pActiveRanges = nullptr;
    uint8_t m_primaryIndex = 0;
    uint8_t m_secondaryIndex = 0;
    QueryResponse m_formatter;
    double m_binaryScale = 1.0;
    unsigned m_binaryItemSize = 0;
    bool m_isDirectBinaryTransfer = false;
    bool m_isLittleEndian = false;
    RemotePorts::DATA_FORMAT m_dataFormat = RemotePorts::FORMAT_ASCII;
    double m_scalingFactor = 1.0;
    double m_savedBinaryScale = 1.0;
    bool m_isScanRatio = false;
    bool m_isSingleRange = false;
    unsigned m_source = 1;
};

} // namespace Kestrune
