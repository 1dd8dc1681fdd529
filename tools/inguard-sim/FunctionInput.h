#pragma once

#include <QtGlobal>

#include <memory>
#include <optional>

namespace Kestrune {
class DevorizeRanges;
}

namespace Kestrune::simulation {

// What the simulated inguard measures in each of its functions: the packet
// its readings travel in, the ranges it has, and a reading for the range in
// use. An applied signal past the range's full scale reads as an overload,
// as the instrument's own inguard reports it; with no signal applied each
// function reads a value inside the range in use.
class FunctionInput
{
public:
    enum PACKET {
        NO_READINGS, // neutral, RF power (the sensor reads), self test
        SINGLE,      // one value per reading
        EXTENDED,    // AC: rms, frequency and peaks
        DIGITIZED,   // blocks of samples
    };

    // The frequency of AC signals and of the counter's input.
    static constexpr double SIGNAL_HERTZ = 1000.0;

    FunctionInput();
    ~FunctionInput();

    // Takes an inguard function code (FUNCTION_CHANGE_TOKEN).
    void setFunction(quint32 function);
    quint32 function() const { return m_function; }
    PACKET packet() const;

    // The inguard range index the inguard settles on when asked for
    // `requested` (0: range by itself) while on `present` (0: none yet).
    quint8 chooseRange(quint8 requested, quint8 present, std::optional<double> signal) const;
    // The reading on inguard range `range`: the signal, an overload past
    // full scale, or with no signal a value inside the range.
    double reading(quint8 range, std::optional<double> signal) const;
    // The value of one step of a raw digitized sample on inguard range
    // `range`.
    double sampleScale(quint8 range) const;

private:
    // 0 for a range the function does not have.
    double fullScale(quint8 range) const;

    quint32 m_function = 0;
    std::unique_ptr<DevorizeRanges> m_pRanges;
};

} // namespace Kestrune::simulation
