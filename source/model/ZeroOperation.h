#pragma once

#include "MResult.h"
#include "SecondaryOperation.h"

#include <atomic>
#include <cstdint>

namespace Kestrune {

class PrimaryOperation;

// The input zero: zero the active range or all ranges of the active
// function, clear either zero, and abort. The I/O side sends the requests;
// the inguard's range acknowledgement and activity response (the RF sensor's
// for RF power) end them, and the outcome is acknowledged to the function
// manager, which completes a waiting remote zero.
class ZeroOperation : public SecondaryOperation
{
    Q_OBJECT
public:
    enum ZEROING_OPERATION_TYPE {
        ZERO_NONE = -1,
        ZERO_RANGE = 0,
        ZERO_FUNCTION = 1,
        CLEAR_RANGE = 2,
        CLEAR_FUNCTION = 3,
        ZERO_ABORT = 4,
    };
    Q_ENUM(ZEROING_OPERATION_TYPE)

    static constexpr MRESULT MR_OPERATION_UNAVAILABLE = -31746;
    static constexpr MRESULT MR_OPERATION_ABORTED = -31736;
    static constexpr MRESULT MR_ZERO_OPERATION_FAILED = -31728;
    // How long a finished zero's prompt stays.
    static constexpr int RESULT_PROMPT_TIMEOUT_MS = 5000;

    // The inguard's activity response and the RF sensor's zero result.
    static constexpr int8_t INGUARD_ZERO_DONE = 1;
    static constexpr int8_t INGUARD_ZERO_FAILED = 2;
    static constexpr int8_t RF_ZERO_DONE = 0;
    static constexpr int8_t RF_ZERO_FAILED = 1;

    ZeroOperation();
    ~ZeroOperation() override;

    static ZeroOperation* instance();

    void initialize() override;
    void setPowerCycleDefaults(bool enableAutoRanging) override;
    void setEnabled() override;
    void setDisabled() override;

    MRESULT zeroActiveRange();
    MRESULT zeroActiveFunction();
    MRESULT clearZeroedRange();
    MRESULT clearZeroedFunction();
    // The inguard confirmed the range that the zero request left selected.
    void rangeChanged(PrimaryOperation* pOperation);

    bool isZeroing() const { return m_isZeroing.load(); }
    ZEROING_OPERATION_TYPE operationInProgress() const { return m_inProgress; }

public slots:
    MRESULT onZeroRangeRequested() { return zeroActiveRange(); }
    MRESULT onZeroFunctionRequested() { return zeroActiveFunction(); }
    MRESULT onClearRangeRequested() { return clearZeroedRange(); }
    MRESULT onClearFunctionRequested() { return clearZeroedFunction(); }
    void onZeroFunctionInitiated();
    void onAbortZeroFunctionRequested();
    void onActivityResponse(int8_t response);
    void onRfPowerActivityResponse(int8_t response);

signals:
    void zeroRangingRequested();
    void zeroFunctionInitiation();
    void zeroFunctionRequested();
    void clearRangeRequested();
    void clearFunctionRequested();
    void rfPowerZeroFunctionRequested();
    void rfPowerClearFunctionRequested();
    void resynchInguardOnZeroAbort();

private:
    using RequestSignal = void (ZeroOperation::*)();
    struct REQUEST
    {
        ZEROING_OPERATION_TYPE type;
        RequestSignal signal;
        bool isBracketed;
    };

    MRESULT request(REQUEST const& request);
    bool isRfPowerActive() const;
    void onRfPowerClearSent();
    void finishClearOrAbort(INTERNATIONAL_STRING prompt, MRESULT result);
    void finishZero(bool isDone);
    static QString inProgressTextWithRange(PrimaryOperation* pOperation);

    std::atomic<bool> m_isZeroing{false};
    ZEROING_OPERATION_TYPE m_inProgress = ZERO_NONE;
};

} // namespace Kestrune
