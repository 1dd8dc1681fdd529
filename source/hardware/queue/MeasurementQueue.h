#pragma once

#include "FunctionManager.h"
#include "NumericUnit.h"
#include "calculations/MathCalculation.h"
#include "calculations/StatisticsCalculation.h"
#include "guardcrossing/InGuardMessage.h"
#include "queue/MeasurementRecords.h"
#include "queue/ReadingGate.h"
#include "queue/RecordFiles.h"
#include "queue/RecordStore.h"
#include "queue/RemoteFormattedReading.h"
#include "queue/TriggerRun.h"

#include <QFile>
#include <QStringList>

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace Kestrune {

class DevorizeRanges;
class Measurement;
struct MeasurementData;
struct ShuntData;

// Every reading from the inguard passes through here on the I/O thread: the
// active function's processor and math, the latest values for the display,
// a typed record in the reading store, and the conditions the remote status
// registers report. Readers on other threads fetch the stored readings back.
//
// One mutex guards every public read and setting; the changed flag and the
// stored count are atomics read without it.
class MeasurementQueue
{
public:
    enum TIMESTAMP_MODE : uint8_t {
        TIMESTAMPED = 0,
        NOT_TIMESTAMPED = 1,
    };

    enum EMULATION_MODE : uint8_t {
        NATIVE_EMULATION = 0,
        EMULATION_3458 = 1,
        EMULATION_4470 = 2,
    };

    static constexpr unsigned BLOCK_CAPACITY = 6000;

    explicit MeasurementQueue(unsigned capacity = RecordStore::CAPACITY);
    ~MeasurementQueue();
    MeasurementQueue(MeasurementQueue const&) = delete;
    MeasurementQueue& operator=(MeasurementQueue const&) = delete;

    void initialize();

    // Pushes, from the I/O thread.
    void push(double value);
    void push(InGuardMessage::TIMESTAMPED_MEASUREMENT const& message);
    void push(InGuardMessage::EXTENDED_MEASUREMENT const& message);
    void push(InGuardMessage::SCAN_MEASUREMENT const& message);
    void push(InGuardMessage::EXTENDED_SCAN_MEASUREMENT const& message);
    void push(uint8_t const* data, unsigned bytes, uint16_t itemSize);
    void push(uint8_t const* data, unsigned bytes, uint16_t itemSize, uint16_t count);

    // A function change begins (from the model's thread, before any query
    // can name the new function): the run starts over, and the gate holds
    // back what the inguard still measures of the function before.
    void leaveFunction();
    // Settings of the active processor, from the I/O thread.
    void setPrimaryFunction(FunctionManager::FUNCTION function);
    void setPrimaryUnitType(NumericUnit::UNIT_TYPE unitType);
    // The secondary type and peak-to-peak method codes of the AC settings.
    void setSecondaryType(int secondaryType, int peakToPeakMethod);
    // The input selection code of the inputs operation.
    void setTerminals(int inputType);
    // The inguard's range from now on: readings are stored with it at once,
    // and the last one, taken on the range before, is not shown again (the
    // display would move back to that range): no reading is, until the next.
    // It also opens the gate to the readings of the settings the inguard was
    // sent.
    void confirmRange(uint8_t inguardIndex);
    // False from a configuration sent to the inguard until it confirms it:
    // readings pushed meanwhile are dropped.
    bool admitsReadings() const;
    void setRfPowerReference(bool isRelative, double level);
    void setShuntData(ShuntData const& shunt);
    void setShuntCorrections(bool isCorrecting);
    void setThermocoupleType(uint8_t type);
    void setProbeResistance(double resistance);

    // Each takes the caller's mutex together with the queue's.
    void setMathActivation(bool isActive, std::mutex& callerMutex);
    void setMathScaling(double m, double c, double z, bool isNormalized, std::mutex& callerMutex);
    void setMathUnits(bool isUsingUnits, MathCalculation::REFERENCE_TYPE reference, std::mutex& callerMutex);
    void setMathAveraging(MathCalculation::AVERAGING_TYPE type, unsigned count, std::mutex& callerMutex);
    // The queue's formatter takes ownership of the ranges. Another range
    // chosen starts another configuration, as another function or math does.
    void setPrimaryDisplayRange(DevorizeRanges* pRanges, std::mutex& callerMutex);
    void setDisplayRanges(DevorizeRanges* pPrimary, DevorizeRanges* pSecondary, std::mutex& callerMutex);

    // Run control.
    void reset();
    void restart(unsigned count);
    // A range or trigger setting is on its way to the inguard: readings that
    // arrive before it confirms were taken under the settings before and are
    // dropped. Under the 3458A command set, which sends readings without a
    // query, those already held go too: the run starts again, its mode and
    // count threshold kept.
    void supersedeConfiguration();
    // The inguard takes no more readings of the trigger run an initiation
    // opened (its trigger restarted or stopped, a frame of it lost): whoever
    // waits for them is woken. Any thread.
    void endTriggerRun();
    TriggerRun const& triggerRun() const { return m_triggerRun; }
    // Counts the runs started: a reading taken out of an earlier run is stale.
    unsigned runNumber() const { return m_runNumber; }
    // Counts the configurations started (a run, a function, a range chosen,
    // math): readings held from an earlier one were taken under settings no
    // longer in force.
    unsigned configurationNumber() const { return m_configurationNumber; }
    void setTimestampMode(TIMESTAMP_MODE mode);
    TIMESTAMP_MODE timestampMode() const;
    void timestampAndSetScale(double scale);
    int64_t startTime() const;
    void setEmulationMode(EMULATION_MODE mode);
    void enableStatistics(bool isEnabled);
    bool setBlockSize(unsigned size);
    unsigned blockSize() const;
    void setCheckLowerLimit(bool isChecked);
    void setCheckUpperLimit(bool isChecked);
    void setPrimaryLowerLimit(double limit);
    void setPrimaryUpperLimit(double limit);
    void clearLimitsAlarm();
    StatisticsCalculation::STATISTICS_SUMMARY getStatsSummary(bool isPpm) const;
    void resetStatisticsMinimum();
    void resetStatisticsMaximum();
    void resetStatisticsSpan();
    bool hasChanged();
    // Whether the readings started over (a new run or configuration) since
    // the last call.
    bool hasReset();
    SINGLE_MEASUREMENT primaryMeasurement() const;
    // Whether the last primary reading is one taken under the configuration
    // in force.
    bool hasConfigurationReading() const;
    SINGLE_MEASUREMENT secondaryMeasurement() const;
    RECORD_TYPE recordType() const;
    unsigned measurementItemSize() const;

    // Consuming reads: each record is read once, by one source. On false the
    // value is the "no reading" value.
    bool nextPrimaryMeasurement(double& value);
    bool nextSecondaryMeasurement(double& value);
    // Readings of the configuration in force only: a rewound cursor skips
    // those taken before it.
    bool nextPrimaryMeasurementWithTimestamp(double& value, double& seconds);
    bool nextSecondaryMeasurementWithTimestamp(double& value, double& seconds);
    bool nextMeasurement(double& value);
    bool nextMeasurement(std::string& text);
    bool nextMeasurement(uint8_t* out, unsigned& length);
    // The reading and its binary item, taken together.
    bool nextMeasurement(double& value, uint8_t* out, unsigned& length);
    bool nextTimestamp(std::string& text);
    unsigned rawMeasurements(uint8_t** data, unsigned count);

    RemoteFormattedReading::BINARY_SCALING reconfigureMeasurements(
        unsigned source, RemotePorts::DATA_FORMAT format, bool littleEndian);
    void resetReadCursor();
    double scaleFactor() const;

    // The 4470A answers.
    void formatPrimaryMeasurementFor4470(std::string& text);
    void formatSecondaryMeasurementFor4470(std::string& text);
    double blockData(unsigned index) const;
    void blockData(std::string& text, unsigned index);

    void statisticsMeanAsString(std::string& text);
    void statisticsMaximumAsString(std::string& text);
    void statisticsMinimumAsString(std::string& text);
    void statisticsStandardDeviationAsString(std::string& text, bool asPpm);
    void statisticsSpanAsString(std::string& text);

    unsigned numberOfMeasurements() const;
    uint64_t usedMemoryInBytes() const;
    uint64_t unusedMemory() const;
    uint64_t freeSpace() const;

    // Record files on the SD card. In storage mode every record of a run also
    // goes to a ".tmp" file, which becomes a ".rec" file with an index entry
    // when the run ends (or is deleted when the run stored nothing).
    static constexpr uint64_t FULL_STORAGE_BYTES = 100000;
    static bool storageExists();
    static QString storageDirectory();
    bool isStorageFull() const;
    unsigned storedRecords() const;
    void setStorageMode(bool memoryOnly);
    bool isStorageMode() const;
    void acquireStorage();
    // Closes the record file; the next reading opens another, since the
    // inguard can measure on without a restart of the run (RUN/STOP).
    void releaseStorage();
    // The readings in memory as a new record file. The queue's mutex is let
    // go between pieces of the copy, so the reader is never held up.
    void saveRecordToFile();
    static QStringList measurementAsList(QDataStream& stream, short recordType, double scale, uint8_t primaryDecimals,
        uint8_t secondaryDecimals, int8_t primaryExponent, int8_t secondaryExponent);
    static bool updateMetaDataFile(QString const& path, uint32_t readings);

private:
    using Lock = std::lock_guard<std::mutex>;

    // The record parts a pushed message brings besides the processed values.
    struct MESSAGE_PARTS
    {
        bool isScan = false;
        bool isTimestamped = false;
        uint32_t timestampWord = 0;
        double front = 0.0;
        double rear = 0.0;
    };

    template <typename Message>
    void pushMessage(Message const& message, MESSAGE_PARTS const& parts, bool hasSecondaryAlways);
    void pushItems(uint8_t const* data, unsigned bytes, RECORD_TYPE type);
    void storeReading(MeasurementData const& data, MESSAGE_PARTS const& parts, bool hasSecondaryAlways);
    void measurementComplete();
    void testLimits(double value);
    void reportQuestionable(bool& reported, bool now, int event);
    void reportExtremes();
    void checkThreshold();
    void noteStoreResult(RecordStore::APPEND_RESULT result);
    void restartRun(TIMESTAMP_MODE mode);
    // Readings from here on are taken under another configuration: the
    // statistics and the charts start over with them.
    void startConfiguration();
    // A math setting changed: another configuration, whose readings the
    // 3458A's output does not mix with those held.
    void startMathConfiguration();
    bool isAdmitted() const;
    void startRunOfAnotherType();
    bool popMeasurement(unsigned source, double& value);
    // The primary row comes from reading records only; raw items leave it.
    bool popMeasurement(READING_FIELD field, double& value, double* seconds, uint8_t* pPrimaryRow = nullptr);
    void format4470(SINGLE_MEASUREMENT const& reading, unsigned source, std::string& text);
    void formatStatistic(double value, std::string& text);
    template <typename Setter>
    void withCallerMutex(std::mutex& callerMutex, Setter setter);
    template <typename Handover>
    void takeDisplayRanges(DevorizeRanges const* pPrimary, Handover handover);
    // The last readings are shown only with the primary row they were taken
    // on: another row shows no reading until one of its own arrives, even
    // when none comes (trigger Hold).
    void dropLastReadingsOfRowBefore(uint8_t primaryIndexBefore);
    void prepareStorage();
    bool isStorageReady() const;
    void openStorage();
    void closeStorage();
    // Whether the record file is there to write to, opening the next one
    // after a release.
    bool hasRecordFile();
    // A record (or raw items) of the run also written to the record file; the
    // file's header goes out with its first record, in that record's type.
    void writeToStorage(uint8_t const* bytes, unsigned length, RECORD_TYPE type, unsigned records);
    qint64 writeWholeItems(char const* bytes, qint64 length, qint64 itemSize);
    void writeReadingToStorage(RECORD_TYPE type, RECORD_FIELDS const& fields);
    recordfiles::RECORD_HEADER fileHeader(RECORD_TYPE type) const;
    void postStorageError() const;

    mutable std::mutex m_mutex;
    std::array<std::unique_ptr<Measurement>, 15> m_processors;
    Measurement* m_pActiveProcessor = nullptr;
    MathCalculation m_math;
    StatisticsCalculation m_statistics;
    RemoteFormattedReading m_remoteFormatter;
    SINGLE_MEASUREMENT m_lastPrimary;
    SINGLE_MEASUREMENT m_lastSecondary;
    std::vector<double> m_block;
    unsigned m_blockSize = 0;
    double m_lowerLimit = -MeasurementStatus::scpiNan();
    double m_upperLimit = MeasurementStatus::scpiNan();
    bool m_isCheckLower = false;
    bool m_isCheckUpper = false;
    bool m_isLowerTripped = false;
    bool m_isUpperTripped = false;
    bool m_isOverRange = false;
    bool m_isUnderRange = false;
    bool m_isNewMinimum = false;
    bool m_isNewMaximum = false;
    std::atomic<bool> m_hasChanged{false};
    bool m_hasReset = false;
    std::atomic<unsigned> m_runNumber{0};
    std::atomic<unsigned> m_configurationNumber{0};
    int64_t m_startTime = 0;
    TIMESTAMP_MODE m_timestampMode = NOT_TIMESTAMPED;
    EMULATION_MODE m_emulationMode = NATIVE_EMULATION;
    RecordStore m_store;
    unsigned m_countThreshold = 0;
    TriggerRun m_triggerRun;
    unsigned m_defaultThreshold = 0;
    uint8_t m_timestampExponent = 8;
    bool m_isStatisticsEnabled = false;
    ReadingGate m_gate;
    bool m_isStorageMode = false;
    std::unique_ptr<QFile> m_pRecordFile;
    QString m_recordFilePath;
    // A file was released while storage mode went on.
    bool m_isNextFileDue = false;
    bool m_hasFileHeader = false;
    RECORD_TYPE m_fileRecordType = SINGLE;
    uint32_t m_fileRecords = 0;
};

} // namespace Kestrune
