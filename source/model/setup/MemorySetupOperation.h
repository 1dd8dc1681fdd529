/*
 * Holds the time-stamp choice for stored readings and turns the operator's keys into signals. Key
 * toggles and the power-cycle defaults both go through setTimestampMode, which emits the control
 * signal inside a hardware update bracket, then the display signal, and last tells the high-speed
 * gate.
 */
#pragma once

#include "KeyIndexes.h"
#include "MResult.h"
#include "SecondaryOperation.h"
#include "language/InternationalString.h"
#include "OwnedView.h"

#include <memory>

namespace Kestrune {

class MemorySetupAdapter;
class MemorySetupGridAdapter;
class MemorySetupStoreAdapter;

// The memory setup: whether readings are stored with time stamps, and the
// operator's request to create a record, passed on to the I/O side. Where
// readings go belongs to the global setup.
class MemorySetupOperation : public SecondaryOperation
{
    Q_OBJECT
public:
    // TIMESTAMP_UNSET is only the starting value: it makes the first setTimestampMode count as a
    // change, and the setter refuses it as an argument.
    enum TIMESTAMP_MODE { TIMESTAMP_UNSET = -1, TIMESTAMP_ON = 0, TIMESTAMP_OFF = 1 };
    Q_ENUM(TIMESTAMP_MODE)

    MemorySetupOperation();
    ~MemorySetupOperation() override;

    static MemorySetupOperation* instance();

    void initialize() override;
    void setPowerCycleDefaults(bool enableAutoRanging) override;
    void updateUserInterface() override;

    // Gives MR_PENDING for a change and MR_NO_CHANGE for a repeat.
    MRESULT setTimestampMode(TIMESTAMP_MODE mode);
    TIMESTAMP_MODE timestampMode() const { return m_timestampMode; }
    static INTERNATIONAL_STRING timestampModeAsStringIndex(TIMESTAMP_MODE mode);
    // Shows everything except TIMESTAMP_ON as off, the unset state included.
    static INTERNATIONAL_STRING convertToStringEnum(TIMESTAMP_MODE mode);

    MemorySetupAdapter* instrumentSetupModel();
    MemorySetupStoreAdapter* instSetupStoreModel();
    MemorySetupGridAdapter* manageRecordsModel();

public slots:
    void onToggleTimestampMode(Kestrune::KeyIndexes const& keyIndexes);
    void onCreateRecordRequested(Kestrune::KeyIndexes const& keyIndexes);

signals:
    void timestampControlChanged(Kestrune::MemorySetupOperation::TIMESTAMP_MODE mode);
    void timestampModeChanged(INTERNATIONAL_STRING mode);
    void createRecordRequested();

private:
    OwnedView<MemorySetupAdapter> m_pMemorySetup;
    OwnedView<MemorySetupStoreAdapter> m_pStore;
    OwnedView<MemorySetupGridAdapter> m_pGrid;
    TIMESTAMP_MODE m_timestampMode = TIMESTAMP_UNSET;
};

} // namespace Kestrune
