/*
 * Declares the go-between that takes typed setting changes in through its slots and sends display
 * values out through its signals, each value tagged with the position it belongs to. The private
 * connect methods are given the operation to listen to, and connection handles are held in one
 * vector. Connections to an earlier operation have to go before those to a new one are made, or
 * settings of the inactive function would still reach the grid.
 */
#pragma once

#include "FunctionManager.h"
#include "InputsOperation.h"
#include "OperationBase.h"
#include "language/InternationalString.h"
#include "primary/AcSettings.h"
#include "primary/InputImpedanceSettings.h"
#include "primary/OhmsOperation.h"
#include "primary/ShuntOperation.h"
#include "setup/GlobalSetupOperation.h"

#include <QList>
#include <QMetaObject>
#include <QObject>
#include <QVector>

namespace Kestrune {

// Used here through pointers alone, so the declaration is enough; code that connects to its
// signals needs the full definition.
class PrimaryOperation;

// What the status grid under the reading shows for the active function:
// it listens to the setting signals of the active operation and turns each
// into a text, a text id or a warning for one numbered position (0 to 8).
// An id of STR_NULL or an empty string clears the position.
class PrimaryFunctionStatus : public QObject
{
    Q_OBJECT
public:
    PrimaryFunctionStatus() = default;
    ~PrimaryFunctionStatus() override;

    void initialize();
    void clearPrimaryStatus();
    void clearConnections();
    // Counts stored handles, not live connections: when a sender is deleted Qt drops the
    // connection, but its handle stays in the vector.
    int connectionCount() const { return m_connections.size(); }

    static INTERNATIONAL_STRING bandWidthAsIndex(AcSettings::AC_BANDWIDTH bandwidth);
    static INTERNATIONAL_STRING terminalSensingAsString(OperationBase::TERMINAL_SENSING sensing);
    // Hands out a reference, so the list behind it must outlive the call.
    static QList<INTERNATIONAL_STRING> const& stimulusCurrentAsList();
    static QList<INTERNATIONAL_STRING> const& fullScaleVoltageAsList();

signals:
    void statusStringChanged(QString labelValue, int labelDigit);
    void statusIdChanged(INTERNATIONAL_STRING labelValue, int labelDigit);
    void updateStatusGrid();
    void statusWarningChanged(bool status, int labelDigit);
    void clearStatusArea();

public slots:
    void onPrimaryFunction(Kestrune::FunctionManager::FUNCTION fn);
    void onLanguageChanged();
    // Qt's string-based connect compares type names as text, so the Kestrune:: in these parameter
    // lists has to match the signal's spelling.
    void onInputImpedanceChanged(Kestrune::InputImpedanceSettings::INPUT_Z inputZ);
    void onCouplingChanged(Kestrune::OperationBase::COUPLING coupling);
    void onInputImpedanceAndCouplingChanged(Kestrune::InputImpedanceSettings::INPUT_Z inputZ,
                                            Kestrune::OperationBase::COUPLING coupling);
    void onApertureAnnunciatorChanged();
    void onExternalGuardingChanged(Kestrune::InputsOperation::GUARD guarding);
    void onBandwidthChanged(Kestrune::AcSettings::AC_BANDWIDTH bandwidth);
    void onAciBandwidthChanged(Kestrune::AcSettings::AC_BANDWIDTH bandwidth);
    void onCounterThresholdChanged();
    void onStimulusCurrentFullScaleVoltageStatusChanged(uint8_t stimulusCurrentIndex, uint8_t fullScaleVoltageIndex);
    void onRmsFilterChanged();
    void onGateTimeChanged(double gateTime);
    void onShuntRmsFilterIndexChanged(int8_t filterIndex);
    void onHighVoltageWarning(bool isVisible);
    void onOhmsFilterChanged(Kestrune::OhmsOperation::OHMS_FILTER filter);
    void onCounterZinValueChanged(INTERNATIONAL_STRING counterZin);
    void onShuntCorrectionChanged(Kestrune::ShuntOperation::SHUNT_CORRECTIONS corrections);
    void onRangeChanged(INTERNATIONAL_STRING rangeId);
    void onRangeSenseChanged(QString rangeSense);
    void onTerminalSenseChanged(Kestrune::OperationBase::TERMINAL_SENSING sensing);
    // The index is signed, so a negative value can arrive and must not be used as a list position
    // unchecked.
    void onProbeIndexChanged(int8_t probeIndex);
    void onZeroStatusChanged(uint8_t zeroStatus);
    void onExternalReferenceClockModeChanged(Kestrune::GlobalSetupOperation::EXT_REF_CLOCK mode);
    void onExternalReferenceClockModeWarning(bool status);

private:
    void connectSignals();
    void connectPrimaryStatusSignals(FunctionManager::FUNCTION fn);
    void connectAperture(PrimaryOperation* operation, Qt::ConnectionType type);
    void connectRangeAndZero(PrimaryOperation* operation);
    void connectStimulus(PrimaryOperation* operation);
    void connectInputImpedance(PrimaryOperation* operation);
    void connectAcSettings(PrimaryOperation* operation);
    // The array behind an initializer_list lasts only for the call, so the list must not be
    // stored.
    bool isActive(std::initializer_list<FunctionManager::FUNCTION> functions) const;
    // The DC functions show their aperture in the status grid.
    bool showsAperture() const;
    AcSettings* activeAcSettings() const;
    // An int index takes both the uint8_t and the int8_t slot arguments without loss; valid
    // entries run from 0 to list.size() - 1.
    void emitListEntry(QList<INTERNATIONAL_STRING> const& list, int index, int position);

    // Null after construction, as the defaulted constructor looks nothing up.
    FunctionManager* m_pFunctionManager = nullptr;
    FunctionManager::FUNCTION m_currentFunction = FunctionManager::FN_NONE;
    // A handle alone is enough for QObject::disconnect, so no pointer to the emitting operation
    // has to be kept.
    QVector<QMetaObject::Connection> m_connections;
    uint8_t m_zeroStatus = 0;
};

} // namespace Kestrune
