#pragma once

#include "RingBuffer.h"
#include "guardcrossing/BulkFlowControl.h"
#include "guardcrossing/InGuardMessage.h"
#include "guardcrossing/ReadingSink.h"
#include "MathOperation.h"

#include <QList>
#include <QMetaType>
#include <QObject>
#include <QSharedPointer>
#include <QString>
#include <QStringList>
#include <QVector>

#include <array>
#include <atomic>
#include <cstdint>
#include <mutex>

#include <termios.h>

class QSocketNotifier;
class QTimer;

namespace Kestrune {

// The serial line to the inguard processor: reads its messages and data
// packets in place, dispatches them, and sends the model's settings as command
// lists, one list at a time, each acknowledged at its begin and its end. At
// start-up it can also load new firmware into the inguard and its FPGA through
// the inguard's boot loader. Lives on the thread that owns it; every slot,
// handler and write runs there.
class GuardCrossingPort : public QObject
{
    Q_OBJECT
public:
    static constexpr int ACKNOWLEDGE_TIMEOUT_MS = 5000;
    static constexpr int SETTLE_TIME_MS = 200;
    static constexpr std::size_t LIST_RING_SLOTS = 64;
    static constexpr std::size_t RECEIVE_BUFFER_SIZE = MAXIMUM_PACKET_SIZE;
    static constexpr std::size_t READ_SIZE = 2048;
    static constexpr int UPDATE_MODE_DELAY_MS = 3000;
    // The largest packet takes 1.8 s at the line's 115200 baud; one not
    // complete by then was announced by a header that lied.
    static constexpr int PACKET_TIMEOUT_MS = 2500;

    // Reported when a closed list finds the ring full: its settings never
    // reach the inguard.
    static constexpr short LIST_RING_FULL_ERROR = -26592;
    // The line could not be opened; lists given to it fail with this code.
    static constexpr short OPEN_FAILED = -22475;
    // No acknowledgement of a list's begin, or of its end.
    static constexpr short READY_NOT_RECEIVED = -22473;
    static constexpr short COMPLETE_NOT_RECEIVED = -22472;
    // A firmware file the loader will not send: one anybody else could have
    // written, no regular file, larger than an image can be, not text lines,
    // or with a line that with its check bytes does not fit the inguard's
    // buffer.
    static constexpr short FIRMWARE_FILE_REFUSED = -22374;

    // Empty when the image at path can be loaded (a file without lines
    // included: it loads as nothing); otherwise why not. Nothing is sent.
    static QString refusalOfImage(QString const& path);
    // The text its refusal is reported with.
    static QString refusedImageText(QString const& path, QString const& refusal);

    enum FIRMWARE_TYPE : int {
        INGUARD_IMAGE = 0,
        FPGA_IMAGE = 1,
    };

    // One file to load and what it holds (a FIRMWARE_TYPE).
    struct FirmwareFiles
    {
        QString path;
        int type;
    };

    explicit GuardCrossingPort(QSharedPointer<ReadingSink> queue, QObject* parent = nullptr);
    // The types of the port's signals, for queued connections; done once
    // however often it is called.
    static void registerMetaTypes();
    ~GuardCrossingPort() override;

    // Opens the line and resynchronises the inguard; the line is ready, and
    // reading starts if startComms() asked for it, with communicationsReady()
    // once the inguard has had the settle time to answer.
    bool initialize();
    void startComms();
    bool isSettling() const { return m_isSettling; }
    static int openPort();
    static void closePort();

    // Parses bytes as if they had been read from the line, in pieces of at
    // most one read each: for feeding the reader without a line.
    void receive(uint8_t const* data, std::size_t length);

    bool send(InGuardMessage const& message);
    bool sendBuffer(uint8_t const* data, size_t length);

    // Command lists and live commands.
    void postMessage(InGuardMessage::PAYLOAD payload, unsigned short type);
    void postMessage(InGuardMessage::PAYLOAD payload, unsigned short type, unsigned short auxiliary);
    void sendMessage(InGuardMessage::PAYLOAD payload, unsigned short type);
    void gotoNeutralMode();

    // Loads the inguard image, then the FPGA image; an empty path is skipped.
    // firmwareUpdateFinished() follows the last file.
    void initializeUpdate(QString const& inguardFile, QString const& fpgaFile);

    bool requestMoreData() const { return m_bulkFlow.requestMoreData(); }
    bool isReadyForMeasurements() const { return m_isReadyForMeasurements; }
    bool isInFlight() const { return m_isInFlight; }
    bool isBusy() const { return m_isBusy; }
    std::size_t queuedListCount() const { return m_listRing.count(); }
    quint32 inguardVersion() const { return m_inguardVersion; }
    std::mutex& readerMutex() { return m_readerMutex; }
    // A list went unacknowledged, none has completed since and none is on
    // its way: the inguard may hold settings the model does not, or still
    // wait for the rest of the list, and no reading can be counted on. A
    // live command sent now would go out at once.
    bool isOutOfStep() const { return m_isOutOfStep && isIdle(); }
    // The trigger run, and the wait for the inguard's answer to its trigger,
    // end as if the answer had come: a frame lost on the link may have
    // carried either, or the inguard is out of step.
    void endAwaitedRun();

    // Reconfigurations of the measurement queue, ordered against readings by
    // the reader mutex.
    void setPrimaryDisplayRange(DevorizeRanges* pRanges);
    void setDisplayRanges(DevorizeRanges* pPrimary, DevorizeRanges* pSecondary);
    void mathActivationChanged(bool isActive);
    void mathScalingChanged(double m, double c, double z, bool isNormalized);
    void mathAveragingChanged(bool isAveraging, MathOperation::MATH_AVERAGE_TYPE type, unsigned blockSize,
                              unsigned rollingSize);
    void mathUnitsChanged(bool isUsingUnits, MathOperation::MATH_REFERENCE_TYPE type);

    // How long the inguard has to answer: a list's begin and end, the
    // ranges it reports after the end and the start of a new function's
    // readings, a live trigger; the default is ACKNOWLEDGE_TIMEOUT_MS.
    void setAcknowledgeTimeout(int milliseconds);
    // How long the inguard is given to answer the resynchronising list of
    // initialize() before its answers are thrown away.
    void setSettleTime(int milliseconds) { m_settleTime = milliseconds; }
    // The wait between selecting the inguard's firmware update mode and
    // asking for its boot loader; the default is UPDATE_MODE_DELAY_MS.
    void setUpdateModeDelay(int milliseconds) { m_updateModeDelay = milliseconds; }
    // How long the data of an announced packet may take to arrive before the
    // reader gives it up and looks for the next header.
    void setPacketTimeout(int milliseconds) { m_packetTimeout = milliseconds; }

public slots:
    // The open run's readings stopped coming: reported as a link error, and
    // the run ends as after a frame lost.
    void onRunSilent();
    void onBeginHardwareUpdate();
    // Opens the list that carries a function change: its end, or its loss,
    // is told apart from every other list's.
    void onBeginFunctionChangeUpdate();
    void onEndHardwareUpdate();
    void onHardwareUpdateForZeroAbort();
    void onExecuteCommandList();
    void onNextCommand();
    void onBeginAckTimeout();
    void onEndAckTimeout();
    // An answer the inguard owes did not come in its time: it went missing on
    // the link.
    void onTriggerAnswerTimeout();
    void onListAnswersTimeout();

    void onSendBeginUpdateFirmware();
    void onStartInguardUpdate();
    void onStartFpgaUpdate();
    void onSendLine(int lineNumber);

signals:
    void executeCommandList();
    void beginResponseReceived();
    void nextCommand();
    void acknowledgeOperationComplete();

    void communicationsReady();
    // isFunctionChange: the list was opened as a function change's.
    void transactionComplete(bool isFunctionChange);
    // A list was given up (no acknowledgement, or no room in the ring); the
    // model's locks are released with the error code. The message types the
    // list carried tell which of the inguard's answers will not come.
    void transactionFailed(short errorCode, QVector<quint16> carriedTypes, bool isFunctionChange);
    void operationCompleteAcknowledged();
    void functionChangeCompleteAcknowledged();
    void triggerAcknowledged(bool isSuccess);
    void runStopStateChange(uint16_t runStopStateValue);
    void noMoreDigitizedData();

    void inguardRangesConfirmed(uint16_t function, Kestrune::InGuardMessage::HARDWARE_RANGE_STATUS rangeStatus);
    // The report of the ranges of the last list sent did not come: the
    // settings reached the inguard, the ranges it measures on are unknown.
    void inguardRangesLost();
    void activityResponse(int8_t response);
    void triggerStateChange(uint16_t triggerStateValue);
    void modelNumberResponse(int modelNumber);
    void inguardTemperatureResponse(float value);
    void adjustPointsListResponse(QVector<quint16> pointIds);
    void adjustStepsListResponse(QVector<quint16> stepIds, QVector<QString> stepNames);
    void adjustInfoResponse(Kestrune::InGuardMessage::ADJUST_INFO info);
    void calInfoResponse(Kestrune::InGuardMessage::CAL_INFO info);
    void calPointInfoResponse(Kestrune::InGuardMessage::CAL_POINT_INFO info);
    void selftestPointInfo(Kestrune::InGuardMessage::SELF_TEST_POINT_INFO info);
    void selftestResult(Kestrune::InGuardMessage::SELF_TEST_RESULT result);
    void selftestStepsListResponse(QVector<quint16> steps);
    void lineFrequencyResponse(ushort lineFrequency);
    void triggerRfMeasurement();
    void abortRfMeasurement();
    void errorMessageResponse(Kestrune::InGuardMessage::ERR_MESSAGE error);
    void digitizeStartAcquisition();
    void digitizeCaptureProgress(uchar progress);

    void startInguardUpdate();
    void startFpgaUpdate();
    void sendLine(int lineNumber);
    void firmwareUpdateFinished();

    // Every error the port posts, for whoever monitors the link.
    void errorReported(short code);

private slots:
    void onSettled();
    void onReadPending(int socketId);
    void onPacketTimeout();
    void onAcknowledgeOperationComplete();
    void onSendReadyForBinary();
    void onUpdateModeListComplete();

private:
    // A closed list with its own empty-transaction mark, so the mark follows
    // the list it belongs to however many lists wait behind it.
    struct COMMAND_LIST
    {
        QList<InGuardMessage> messages;
        bool isEmptyTransaction = false;
        bool isFunctionChange = false;

        QVector<quint16> types() const;
    };

    using MessageHandler = void (GuardCrossingPort::*)(InGuardMessage const&);
    using PacketHandler = void (GuardCrossingPort::*)(unsigned char*, unsigned);
    struct MESSAGE_ROUTE
    {
        unsigned short type;
        MessageHandler handler;
    };
    struct PACKET_ROUTE
    {
        PACKET_KIND kind;
        PacketHandler handler;
    };
    static const MESSAGE_ROUTE s_messageRoutes[];
    static const PACKET_ROUTE s_packetRoutes[];

    // Reader.
    void processInputBuffer();
    bool processPacketHeader();
    bool processPacket();
    bool hunt();
    void handleStatusMessage();
    void extractPacketPayload(unsigned char* data, unsigned length);
    void announcePacket(PACKET_KIND kind, unsigned length);
    void resetPacketState();
    void makeRoom();
    void stopReading(QString const& reason);
    void reportHeaderError(unsigned offset);
    void reportPacketDataError(unsigned offset);
    void reportError(short code, QString const& text);
    void postLinkError(short code, QString const& text);
    QString byteList(unsigned from, unsigned to) const;
    bool writeAll(uint8_t const* data, size_t length);

    // Messages complete in 12 bytes.
    void handleTriggerRfMeasurement(InGuardMessage const&);
    void handleAbortRfMeasurement(InGuardMessage const&);
    void handleDigitizeStart(InGuardMessage const&);
    void handleNoMoreDigitizedData(InGuardMessage const&);
    void handleTemperatureResponse(InGuardMessage const& message);
    void handleSingleMeasurement(InGuardMessage const& message);
    void handleDigitizeProgress(InGuardMessage const& message);
    void handleTimestampStart(InGuardMessage const& message);
    void handleResponseBegin(InGuardMessage const& message);
    void handleModelNumberResponse(InGuardMessage const& message);
    void handleResponseEnd(InGuardMessage const& message);
    void handleChangeRange(InGuardMessage const& message);
    void handleTriggerState(InGuardMessage const& message);
    void handleLineFrequency(InGuardMessage const& message);
    void handleActivityResponse(InGuardMessage const& message);
    void handleTriggerLiveResponse(InGuardMessage const& message);
    // What the answer to a live trigger of this code means for the model.
    void answerLiveTrigger(unsigned short code, bool isSuccess);
    void handleResponsePending(InGuardMessage const& message);
    void handleUnrecognizedMessage(unsigned short type);
    void handleRunStopState(unsigned short state);

    // Data packets, by kind.
    void transferBulkPacket(unsigned char* data, unsigned length);
    void transferBulkAcPacket(unsigned char* data, unsigned length);
    void processBulk64bitPacket(unsigned char* data, unsigned length);
    // Kinds 6-9: one reading structure each.
    template <class T>
    void transferReading(unsigned char* data, unsigned length);
    // Kinds 13-17 and 19: a structure copied out and emitted by value.
    template <class T, void (GuardCrossingPort::*Signal)(T)>
    void transferStructure(unsigned char* data, unsigned length);
    void transferAdjustPointsList(unsigned char* data, unsigned length);
    void transferAdjustStepsList(unsigned char* data, unsigned length);
    void transferSelfTestStepsList(unsigned char* data, unsigned length);
    template <class T>
    bool decodePacket(unsigned char* data, unsigned length, T& structure);
    void afterBulkPacket();

    // Transactions.
    void closeList(bool isZeroAbort);
    void queueFunctionList(quint32 functionCode);
    bool failWithoutLine(COMMAND_LIST const& list);
    // Into the ring; false, with the error reported, when it is full.
    bool queueList(COMMAND_LIST const& list);
    void startExecutor();
    void performNormalResponseBegin(unsigned inguardVersion, unsigned fpgaVersion);
    void performNormalResponseEnd(unsigned short status);
    void postInguardError(unsigned short status);
    bool abandonList(QTimer* pTimer, short errorCode);
    // The list started last has ended: the inguard's range report follows.
    void awaitRangeReport();
    void abandonListOnTimeout(QTimer* pTimer, short errorCode);
    void sendLiveCommands();
    // A live trigger sent is answered by the inguard in its answer time.
    void awaitAnswerTo(InGuardMessage const& message);
    void takeTriggerAnswer();
    // Once a list's end has been answered the inguard owes its ranges and,
    // after a function change, the start of the new function's readings.
    void stopListAnswersTimerOnceAnswered();
    bool isIdle() const;

    // Firmware loading.
    void requestUpdate();
    QString readUpdateFileIntoMemory(QString const& path);
    static QString readImage(QString const& path, QStringList& lines);
    static QString refusalOfUpdatePath(QString const& path);
    void sendUpdateBegin();
    void performFirmwareUpdateModeSelect();
    void gotoFirmwareUpdateMode();
    void performUpdateResponseBegin();
    void sendLoadMessage(InGuardMessage const& message);
    void performUpdateResponseEnd(unsigned short status);
    void postBootLoaderError(unsigned short status);
    void failUpdate(short code, QString const& text);
    bool isFirmwareLoading() const;

    static int m_portDescriptor;
    static termios m_portSettings;
    static termios m_lastPortSettings;

    std::mutex m_readerMutex;
    QSharedPointer<ReadingSink> m_pQueue;
    QSocketNotifier* m_pNotifier = nullptr;
    std::array<unsigned char, RECEIVE_BUFFER_SIZE> m_buffer{};
    unsigned m_filled = 0;
    unsigned m_consumed = 0;
    unsigned m_expected = InGuardMessage::SIZE;
    PACKET_KIND m_pendingKind = PACKET_KIND::NONE;
    InGuardMessage m_header;
    // Set after a header failed its check: the reader looks for the next
    // valid header one byte at a time instead of staying out of step.
    bool m_isHunting = false;
    BulkFlowControl m_bulkFlow;
    int m_settleTime = SETTLE_TIME_MS;
    int m_acknowledgeTimeout = ACKNOWLEDGE_TIMEOUT_MS;
    int m_packetTimeout = PACKET_TIMEOUT_MS;
    QTimer* m_pPacketTimer = nullptr;

    std::atomic<unsigned short> m_nesting{0};
    QList<InGuardMessage> m_buildingList;
    bool m_isBuildingFunctionChange = false;
    Quarl::RingBuffer<COMMAND_LIST, LIST_RING_SLOTS> m_listRing;
    QList<InGuardMessage> m_executingList;
    // What the list being executed carried, for when it is given up.
    QVector<quint16> m_executingTypes;
    bool m_isExecutingEmpty = false;
    bool m_isExecutingFunctionChange = false;
    // A live command waits for the lists closed before it: their ends would
    // undo a trigger that reached the inguard first.
    struct HELD_COMMAND
    {
        InGuardMessage message;
        quint64 listsBefore;
    };
    QList<HELD_COMMAND> m_liveList;
    quint64 m_listsQueued = 0;
    quint64 m_listsStarted = 0;
    // The list whose end was acknowledged or given up last, and whether its
    // range report is still to come; once it has come, a report answers the
    // list started last (whose end may go unacknowledged).
    quint64 m_endedList = 0;
    bool m_isRangeReportDue = false;
    InGuardMessage m_currentMessage;
    std::atomic<bool> m_isBusy{false};
    // Operation-complete requests awaiting their acknowledgement; each gets
    // its own, as each has a sender waiting for it.
    std::atomic<unsigned> m_operationCompleteRequests{0};
    bool m_isInFlight = false;
    bool m_isReadyForMeasurements = false;
    bool m_isFunctionChangePending = false;
    bool m_isOutOfStep = false;
    bool m_isEmptyTransaction = false;
    bool m_isBootLoader = false;
    quint16 m_functionCode = 0;
    quint32 m_inguardVersion = 0;
    InGuardMessage::HARDWARE_RANGE_STATUS m_rangeStatus{};
    quint16 m_triggerState = 0;
    quint16 m_liveResponse = 0;
    QTimer* m_pSettleTimer = nullptr;
    bool m_isSettling = false;
    bool m_isCommsRequested = false;
    QTimer* m_pBeginAckTimer = nullptr;
    QTimer* m_pEndAckTimer = nullptr;
    // The codes of the live triggers sent whose answers are awaited, oldest
    // first; the timer runs for the oldest.
    QList<unsigned short> m_awaitedTriggerAnswers;
    QTimer* m_pTriggerAnswerTimer = nullptr;
    QTimer* m_pListAnswersTimer = nullptr;

    QList<FirmwareFiles> m_firmwareFiles;
    QStringList m_updateLines;
    quint32 m_updateByteCount = 0;
    quint32 m_nextLineIndex = 0;
    int m_numberOfFiles = 0;
    float m_progress = 0.0f;
    float m_lastProgressShown = 0.0f;
    int m_fileTypeInProgress = -1;
    bool m_isUpdateRequested = false;
    bool m_isUpdateFinished = false;
    // The update-mode list went out for the file in progress: the measuring
    // firmware answering again means the inguard never reached its boot loader.
    bool m_isUpdateModeSelected = false;
    int m_updateModeDelay = UPDATE_MODE_DELAY_MS;
};

} // namespace Kestrune
