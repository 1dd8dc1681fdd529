#pragma once

#include "guardcrossing/ReadingSink.h"
#include "queue/MeasurementQueue.h"

#include <QSharedPointer>

namespace Kestrune {

// The port's readings go into the measurement queue.
class MeasurementQueueSink : public ReadingSink
{
public:
    explicit MeasurementQueueSink(QSharedPointer<MeasurementQueue> queue) : m_pQueue(std::move(queue)) {}

    void push(double reading) override { m_pQueue->push(reading); }
    void push(InGuardMessage::TIMESTAMPED_MEASUREMENT const& reading) override { m_pQueue->push(reading); }
    void push(InGuardMessage::EXTENDED_MEASUREMENT const& reading) override { m_pQueue->push(reading); }
    void push(InGuardMessage::SCAN_MEASUREMENT const& reading) override { m_pQueue->push(reading); }
    void push(InGuardMessage::EXTENDED_SCAN_MEASUREMENT const& reading) override { m_pQueue->push(reading); }
    void push(unsigned char* data, unsigned int length, unsigned short sampleSize) override
    {
        m_pQueue->push(data, length, sampleSize);
    }
    void push(unsigned char* data, unsigned int length, unsigned short sampleSize, unsigned short secondSize) override
    {
        m_pQueue->push(data, length, sampleSize, secondSize);
    }
    int timestampMode() const override { return m_pQueue->timestampMode(); }
    void timestampAndSetScale(double scale) override { m_pQueue->timestampAndSetScale(scale); }
    void setTerminals(unsigned short terminals) override { m_pQueue->setTerminals(terminals); }
    void confirmRange(uint8_t inguardIndex) override { m_pQueue->confirmRange(inguardIndex); }
    void endTriggerRun() override { m_pQueue->endTriggerRun(); }

    void setPrimaryDisplayRange(DevorizeRanges* pRanges, std::mutex& readerMutex) override
    {
        m_pQueue->setPrimaryDisplayRange(pRanges, readerMutex);
    }
    void setDisplayRanges(DevorizeRanges* pPrimary, DevorizeRanges* pSecondary, std::mutex& readerMutex) override
    {
        m_pQueue->setDisplayRanges(pPrimary, pSecondary, readerMutex);
    }
    void setMathActivation(bool isActive, std::mutex& readerMutex) override
    {
        m_pQueue->setMathActivation(isActive, readerMutex);
    }
    void setMathScaling(double m, double c, double z, bool isNormalized, std::mutex& readerMutex) override
    {
        m_pQueue->setMathScaling(m, c, z, isNormalized, readerMutex);
    }
    void setMathAveraging(MathCalculation::AVERAGING_TYPE type, unsigned count, std::mutex& readerMutex) override
    {
        m_pQueue->setMathAveraging(type, count, readerMutex);
    }
    void setMathUnits(bool isUsingUnits, MathCalculation::REFERENCE_TYPE reference, std::mutex& readerMutex) override
    {
        m_pQueue->setMathUnits(isUsingUnits, reference, readerMutex);
    }

    MeasurementQueue* queue() const { return m_pQueue.data(); }

private:
    QSharedPointer<MeasurementQueue> m_pQueue;
};

} // namespace Kestrune
