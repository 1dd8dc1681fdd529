#pragma once

#include "InguardSimulator.h"
#include "PseudoTerminal.h"
#include "guardcrossing/GuardCrossingPort.h"
#include "guardcrossing/ReadingSink.h"
#include "support/TemporaryRoot.h"

#include <QByteArray>
#include <QList>
#include <QVector>

#include <gtest/gtest.h>

#include <atomic>
#include <functional>

namespace Testing {

// Stands in for the measurement queue: records what the port hands it.
class RecordingSink : public Kestrune::ReadingSink
{
public:
    void push(double reading) override { readings.append(reading); }
    void push(Kestrune::InGuardMessage::TIMESTAMPED_MEASUREMENT const& reading) override
    {
        readings.append(reading.reading);
    }
    void push(Kestrune::InGuardMessage::EXTENDED_MEASUREMENT const& reading) override
    {
        readings.append(reading.rms);
    }
    void push(Kestrune::InGuardMessage::SCAN_MEASUREMENT const& reading) override
    {
        readings.append(reading.firstReading);
    }
    void push(Kestrune::InGuardMessage::EXTENDED_SCAN_MEASUREMENT const& reading) override
    {
        readings.append(reading.values[0]);
    }
    void push(unsigned char*, unsigned int length, unsigned short sampleSize) override
    {
        blocks.append({length, sampleSize, 0});
    }
    void push(unsigned char*, unsigned int length, unsigned short sampleSize, unsigned short secondSize) override
    {
        blocks.append({length, sampleSize, secondSize});
    }
    int timestampMode() const override { return mode; }
    void timestampAndSetScale(double scale) override { scales.append(scale); }
    void setTerminals(unsigned short value) override { terminals.append(value); }
    void confirmRange(uint8_t inguardIndex) override { confirmedRanges.append(inguardIndex); }
    void endTriggerRun() override { ++endedTriggerRuns; }

    struct RECONFIGURATION
    {
        QString what;
        double first;
        double second;
        std::mutex* pMutex;
    };
    void setPrimaryDisplayRange(Kestrune::DevorizeRanges* pRanges, std::mutex& readerMutex) override
    {
        reconfigurations.append({QStringLiteral("primary range"), double(pRanges != nullptr), 0, &readerMutex});
    }
    void setDisplayRanges(Kestrune::DevorizeRanges* pPrimary, Kestrune::DevorizeRanges* pSecondary,
                          std::mutex& readerMutex) override
    {
        reconfigurations.append({QStringLiteral("ranges"), double(pPrimary != nullptr),
                                 double(pSecondary != nullptr), &readerMutex});
    }
    void setMathActivation(bool isActive, std::mutex& readerMutex) override
    {
        reconfigurations.append({QStringLiteral("activation"), double(isActive), 0, &readerMutex});
    }
    void setMathScaling(double m, double c, double z, bool isNormalized, std::mutex& readerMutex) override
    {
        reconfigurations.append({QStringLiteral("scaling"), (m - c) / z, double(isNormalized), &readerMutex});
    }
    void setMathAveraging(Kestrune::MathCalculation::AVERAGING_TYPE type, unsigned count,
                          std::mutex& readerMutex) override
    {
        reconfigurations.append({QStringLiteral("averaging"), double(type), double(count), &readerMutex});
    }
    void setMathUnits(bool isUsingUnits, Kestrune::MathCalculation::REFERENCE_TYPE reference,
                      std::mutex& readerMutex) override
    {
        reconfigurations.append({QStringLiteral("units"), double(isUsingUnits), double(reference), &readerMutex});
    }
    QVector<RECONFIGURATION> reconfigurations;

    struct BLOCK
    {
        unsigned length;
        unsigned short sampleSize;
        unsigned short secondSize;
    };

    QVector<double> readings;
    QVector<BLOCK> blocks;
    QVector<double> scales;
    QVector<unsigned short> terminals;
    QVector<uint8_t> confirmedRanges;
    std::atomic<int> endedTriggerRuns{0};
    int mode = 1;
};

// A port opened on "/dev/ttyS2" of a temporary root, which is a pty whose
// master end the simulated inguard plays.
class GuardCrossingPortTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    static bool waitFor(std::function<bool()> const& condition);

    // One bracket around `commands`, each a (type, selector) pair; opened as
    // a function change's when `isFunctionChange`.
    void runList(QList<QPair<unsigned short, quint32>> const& commands = {}, bool isFunctionChange = false);
    // Runs a list and waits for its completion: from then on readings count.
    void completeList(QList<QPair<unsigned short, quint32>> const& commands = {});
    // Lets the port run until the inguard has received `count` commands
    // after the resynchronising list.
    bool waitForReceived(int count);
    // Makes the simulated inguard send `bytes` as its answer to one query.
    void inguardSays(QByteArray const& bytes);
    // The commands the inguard received since the port's resynchronising list.
    QVector<Kestrune::InGuardMessage> received() const;
    int errorCount(short code) const { return errors.count(code); }

    TemporaryRoot root;
    Kestrune::simulation::PseudoTerminal terminal;
    Kestrune::simulation::InguardSimulator simulator{terminal.master()};
    QSharedPointer<RecordingSink> sink = QSharedPointer<RecordingSink>::create();
    Kestrune::GuardCrossingPort* port = nullptr;
    QList<short> errors;
    int transactions = 0;
};

} // namespace Testing
