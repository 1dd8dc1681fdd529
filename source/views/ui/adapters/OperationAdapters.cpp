// The setting adapters that the operations hand to the menus. The operations
// declare the accessors; they are defined here, with the adapters they make,
// so the model does not link against the UI. An accessor that is virtual or
// invokable stays with its operation, since the operation's meta-object or
// virtual table refers to it; it asks the makers installed here.
#include "AnalyzeOperation.h"
#include "CreateOnFirstUse.h"
#include "InputsOperation.h"
#include "MathOperation.h"
#include "SettingAdapterMakers.h"
#include "adapters/AciSettingsAdapter.h"
#include "adapters/AciShuntSettingsAdapter.h"
#include "adapters/AcquisitionAdapter.h"
#include "adapters/AcvSettingsAdapter.h"
#include "adapters/AnalyzeHistogramBinSetupAdapter.h"
#include "adapters/AnalyzeTrendSetupAdapter.h"
#include "adapters/CounterSettingsAdapter.h"
#include "adapters/DciShuntSettingsAdapter.h"
#include "adapters/DigitizeAdapter.h"
#include "adapters/DisplaySettingsAdapter.h"
#include "adapters/InputDelayAdapters.h"
#include "adapters/InstrumentSettingsAdapter.h"
#include "adapters/LimitsAdapter.h"
#include "adapters/MathReferenceAdapter.h"
#include "adapters/MathSetupAdapter.h"
#include "adapters/OhmsSettingsAdapter.h"
#include "adapters/RemoteEthernetSettingsAdapter.h"
#include "adapters/RemoteSettingsAdapter.h"
#include "adapters/RfPowerSettingsAdapter.h"
#include "adapters/TerminalInputsAdapter.h"
#include "adapters/TriggerOutputSettingsAdapter.h"
#include "primary/AdjustOperation.h"
#include "primary/CounterOperation.h"
#include "primary/DciShuntOperation.h"
#include "primary/DigitizeOperation.h"
#include "primary/PrimaryOperation.h"
#include "primary/RfPowerOperation.h"
#include "primary/SelfTestOperation.h"
#include "primary/ShuntAdapters.h"
#include "setup/CalibrationAdapters.h"
#include "setup/GlobalSetupAdapters.h"
#include "setup/GlobalSetupOperation.h"
#include "setup/MemorySetupAdapters.h"
#include "setup/MemorySetupOperation.h"
#include "setup/SelfTestAdapters.h"
#include "setup/ShuntPropertyList.h"
#include "setup/TriggerSetupAdapters.h"
#include "setup/TriggerSetupOperation.h"

#include <iterator>

namespace Kestrune {

// The first call builds the adapter and stores it in the member; later calls return that same
// object. The operation keeps ownership, so a caller must not delete what it gets here. The other
// accessors that use createOnFirstUse() work the same way.
ModelAdapterBase* CounterOperation::settingsAdapter()
{
    return createOnFirstUse(m_pSettingsAdapter, nullptr);
}

RfPowerSettingsAdapter* RfPowerOperation::settingsAdapter()
{
    return createOnFirstUse(m_pSettingsAdapter);
}

MathSetupAdapter* MathOperation::mathSetupModel()
{
    return createOnFirstUse(m_pMathSetupModel, nullptr);
}

MathReferenceAdapter* MathOperation::mathReferenceModel()
{
    return createOnFirstUse(m_pMathReferenceModel, nullptr);
}

DigitizeAdapter* DigitizeOperation::digitizeMeasureModel()
{
    return createOnFirstUse(m_pMeasureModel, nullptr);
}

// The arguments are evaluated at each call, before the member is looked at, so
// acquisitionSettings() runs even when the adapter already exists. It has to stay cheap and free
// of side effects.
AcquisitionAdapter* PrimaryOperation::acquisitionModel()
{
    return createOnFirstUse(m_pAcquisitionModel, this, acquisitionSettings(), nullptr);
}

AnalyzeHistogramBinSetupAdapter* AnalyzeOperation::histogramBinSetupModel()
{
    return createOnFirstUse(m_pHistogramBinSetupModel, this);
}

AnalyzeTrendSetupAdapter* AnalyzeOperation::trendSetupModel()
{
    // The connections sit inside the creation branch so that they are made once per adapter. Made
    // on each call, they would pile up, and one change of the vertical maximum would run its slot
    // as often as the model had been fetched.
    if (!m_pTrendSetupModel) {
        m_pTrendSetupModel = makeOwnedView<AnalyzeTrendSetupAdapter>(this);
        connect(this, &AnalyzeOperation::verticalMaxChanged, m_pTrendSetupModel.get(),
                &AnalyzeTrendSetupAdapter::onVerticalMaxChanged);
        connect(this, &AnalyzeOperation::verticalMinChanged, m_pTrendSetupModel.get(),
                &AnalyzeTrendSetupAdapter::onVerticalMinChanged);
    }
    return m_pTrendSetupModel.get();
}

// The operation hands out the base type, so the concrete adapter is named as the template argument
// here. The delay and output signal accessors below follow the same pattern, each with a member of
// its own.
ModelAdapterBase* InputsOperation::terminalInputsModel()
{
    return createOnFirstUseAs<TerminalInputsAdapter>(m_pTerminalInputsModel, this);
}

ModelAdapterBase* InputsOperation::frontDelayInputsModel()
{
    return createOnFirstUseAs<FrontDelayInputsAdapter>(m_pFrontDelayInputsModel, this);
}

ModelAdapterBase* InputsOperation::rearDelayInputsModel()
{
    return createOnFirstUseAs<RearDelayInputsAdapter>(m_pRearDelayInputsModel, this);
}

ModelAdapterBase* InputsOperation::outputSignalSettingsModel()
{
    return createOnFirstUseAs<TriggerOutputSettingsAdapter>(m_pOutputSignalSettingsModel, this);
}

namespace {

// These screens show no measurement indicator, whoever showed it last.
template <class Adapter>
Adapter* withoutIndicator(Adapter* pAdapter)
{
    // This runs at each fetch and not just when the adapter is made, because the adapter outlives
    // a screen and may come back with the indicator switched on. The pointer is used unchecked, so
    // only an existing adapter may be passed in.
    pAdapter->setMeasurementIndicatorVisible(false);
    return pAdapter;
}

} // namespace

CalibrationFactorySettingsAdapter* AdjustOperation::calibrationFactorySettingsModel()
{
    // The inner call returns the stored adapter, new or old, and the wrapper then hides its
    // indicator. Fetching the model is therefore not a pure read: a screen that wants the
    // indicator shown has to switch it on after the fetch.
    return withoutIndicator(createOnFirstUse(m_pFactorySettingsAdapter, nullptr));
}

CalibrationSelectionAdapter* AdjustOperation::calibrationSelectionModel()
{
    return withoutIndicator(createOnFirstUse(m_pSelectionAdapter, nullptr));
}

CalibrationManageStoresAdapter* AdjustOperation::calibrationManageStoresModel()
{
    return withoutIndicator(createOnFirstUse(m_pManageStoresAdapter, nullptr));
}

CertifiedStoresAdjustmentAdapter* AdjustOperation::certifiedStoresAdjustmentSettingsModel()
{
    if (!m_pCertifiedStoresAdapter) {
        // The returned pointer is not needed, since the call also fills the member that the
        // connection below reads. Creation has to come first, because the connection needs a live
        // receiver.
        createOnFirstUse(m_pCertifiedStoresAdapter, nullptr);
        connect(this, &AdjustOperation::adjustInfoChanged, m_pCertifiedStoresAdapter.get(),
                &CertifiedStoresAdjustmentAdapter::onAdjustInfoChanged);
    }
    return m_pCertifiedStoresAdapter.get();
}

AdjustmentGotoStepAdapter* AdjustOperation::adjustmentGotoStepModel()
{
    // The -1 and the null pointer are passed on to the adapter's constructor and matter at the
    // first call only; a later fetch does not put the adapter back to -1.
    return withoutIndicator(createOnFirstUse(m_pGotoStepAdapter, -1, nullptr));
}

DiagnosticsSettingsAdapter* SelfTestOperation::diagnosticsSettingsModel()
{
    return createOnFirstUse(m_pDiagnosticsAdapter, nullptr);
}

SelfTestPasswordAdapter* SelfTestOperation::selfTestPasswordSettingsModel()
{
    return createOnFirstUse(m_pPasswordAdapter, nullptr);
}

SelfTestFactoryOnlyAdapter* SelfTestOperation::selfTestFactoryOnlyAdapterModel()
{
    return createOnFirstUse(m_pFactoryOnlyAdapter, nullptr);
}

// The pathway screen is fed by the running self test: the operation's step texts, measured values
// and completion are passed to the adapter by signal. The wiring happens at the first fetch, so
// signals emitted before it do not reach the adapter.
SelfTestPathwayAdapter* SelfTestOperation::selfTestPathwayTestsModel()
{
    if (!m_pPathwayAdapter) {
        // The pointer returned is the object the member now owns, so using it as the receiver and
        // returning m_pPathwayAdapter.get() below mean the same adapter. The branch runs once,
        // which keeps each signal connected once.
        SelfTestPathwayAdapter* pAdapter = createOnFirstUse(m_pPathwayAdapter, nullptr);
        connect(this, &SelfTestOperation::updateStepLimitsAsString, pAdapter,
                &SelfTestPathwayAdapter::updateStepLimitsAsString);
        connect(this, &SelfTestOperation::updateCurrentStepDescription, pAdapter,
                &SelfTestPathwayAdapter::updateDescriptionToGui);
        connect(this, &SelfTestOperation::updateNominalValueAsString, pAdapter,
                &SelfTestPathwayAdapter::updateNominalValueAsString);
        connect(this, &SelfTestOperation::updatedMeasuredValueAsString, pAdapter,
                &SelfTestPathwayAdapter::updatedMeasuredValueAsString);
        connect(this, &SelfTestOperation::testCompleted, pAdapter, &SelfTestPathwayAdapter::onSelfTestCompleted);
    }
    return m_pPathwayAdapter.get();
}

SelfFactoryRunTestAdapter* SelfTestOperation::selfRunTestFactoryModel()
{
    return createOnFirstUse(m_pFactoryRunAdapter, nullptr);
}

SelfTestPathwayResultsAdapter* SelfTestOperation::selfTestPathwayResultsModel()
{
    return createOnFirstUse(m_pPathwayResultsAdapter, nullptr);
}

DisplaySettingsAdapter* GlobalSetupOperation::displaySettingsModel()
{
    return createOnFirstUse(m_pDisplaySettings);
}

LanguageSettingsAdapter* GlobalSetupOperation::languageSettingsModel()
{
    return createOnFirstUse(m_pLanguageSettings);
}

InstrumentSettingsAdapter* GlobalSetupOperation::instrumentSettingsModel()
{
    return createOnFirstUse(m_pInstrumentSettings);
}

RemoteSettingsAdapter* GlobalSetupOperation::remoteSettingsModel()
{
    return createOnFirstUse(m_pRemoteSettings);
}

RemoteEthernetSettingsAdapter* GlobalSetupOperation::remoteEthernetSettingsModel()
{
    return createOnFirstUse(m_pRemoteEthernetSettings);
}

// The summary's dates follow the adjustment operation's calibration information.
CalibrationAdjustmentAdapter* GlobalSetupOperation::calibrationAdjustmentModel()
{
    // The connection is attempted only when the adapter is created. The adjustment operation must
    // therefore exist before the first call for the summary to follow it; with a null instance the
    // adapter is still made and returned, just without the connection.
    if (!m_pCalibrationAdjustment) {
        createOnFirstUse(m_pCalibrationAdjustment);
        if (AdjustOperation* pAdjust = AdjustOperation::instance())
            connect(pAdjust, &AdjustOperation::calInfoChanged, m_pCalibrationAdjustment.get(),
                &CalibrationAdjustmentAdapter::onCalInfoChanged);
    }
    return m_pCalibrationAdjustment.get();
}

AdjustPasscodeAdapter* GlobalSetupOperation::adjustPasscodeModel()
{
    return createOnFirstUse(m_pAdjustPasscode);
}

LimitsAdapter* GlobalSetupOperation::limitsSetupModel()
{
    // The member holds the adapter under its own type, so no cast is needed here, and the null
    // pointer goes to the constructor at the first call.
    return createOnFirstUse(m_pLimits, nullptr);
}

MemorySetupAdapter* MemorySetupOperation::instrumentSetupModel()
{
    // The -1 is a constructor argument and so applies only when the adapter is first made;
    // fetching the model again leaves its state as it was.
    return createOnFirstUse(m_pMemorySetup, -1);
}

MemorySetupStoreAdapter* MemorySetupOperation::instSetupStoreModel()
{
    return createOnFirstUse(m_pStore);
}

MemorySetupGridAdapter* MemorySetupOperation::manageRecordsModel()
{
    return createOnFirstUse(m_pGrid);
}

namespace {

using ModelFactory = OwnedView<ModelAdapterBase> (*)(TriggerSetupOperation*);

// The screen number is a template argument rather than a function argument so that each
// combination becomes a plain function with the signature of ModelFactory. For example,
// makeForScreen<TriggerEventAdapter, 4> and makeForScreen<TriggerEventAdapter, 2> are two
// functions that build the same type of adapter for screens 4 and 2.
template <class Adapter, int SCREEN>
OwnedView<ModelAdapterBase> makeForScreen(TriggerSetupOperation* pOperation)
{
    return makeOwnedView<ModelAdapterBase, Adapter>(SCREEN, pOperation);
}

// For adapters whose constructor takes the operation alone. The result is typed as the base so
// that it fits the table and the stored models.
template <class Adapter>
OwnedView<ModelAdapterBase> make(TriggerSetupOperation* pOperation)
{
    return makeOwnedView<ModelAdapterBase, Adapter>(pOperation);
}

// The initiate-mode lists follow the mode as it changes.
template <class Adapter>
OwnedView<ModelAdapterBase> makeRefreshed(TriggerSetupOperation* pOperation)
{
    // The owner is typed as the base, but the object was made as Adapter on this line. That is
    // what makes the unchecked static_cast below valid, and connect() needs the concrete type to
    // accept a slot declared in Adapter.
    OwnedView<ModelAdapterBase> pAdapter = makeOwnedView<ModelAdapterBase, Adapter>(pOperation);
    QObject::connect(pOperation, &TriggerSetupOperation::intiateModeRefresh, static_cast<Adapter*>(pAdapter.get()),
                     &Adapter::onInitiateModeRefresh);
    return pAdapter;
}

// In the order of SETTING_MODEL; the numbers are the screens each shows.
const ModelFactory s_settingModels[] = {
    makeForScreen<TriggerSetupAdapter, -1>,
    makeForScreen<TriggerSignalLevelAdapter, -1>,
    makeForScreen<TriggerEventAdapter, 4>,
    makeForScreen<TriggerEventAdapter, 2>,
    makeForScreen<TriggerEventAdapter, 3>,
    makeRefreshed<TriggerInitiateModeAdapter>,
    makeForScreen<TriggerCountsAndTimerAdapter, 3>,
    makeForScreen<TriggerCountsAndTimerAdapter, 4>,
    makeForScreen<TriggerCountsAndTimerAdapter, 2>,
    makeForScreen<TriggerEpochStartStopAdapter, 1>,
    makeForScreen<TriggerEditEpochStartAdapter, 0>,
    makeForScreen<TriggerEditEpochStopAdapter, 1>,
    make<TriggerExternalEdgeAdapter>,
    make<Arm2ExternalEdgeAdapter>,
    make<Arm1ExternalEdgeAdapter>,
    make<AdvancedTriggerArm2DelayAdapter>,
    make<AdvancedTriggerArm1DelayAdapter>,
    make<AdvancedTriggerEventDelayAdapter>,
    make<AdvancedTriggerEventHoldoffAdapter>,
    makeRefreshed<TriggerExtendedSettingsAdapter>,
    make<TriggerSummaryExternalEdgeAdapter>,
    make<TriggerSummaryTimerAdapter>,
};
// This stops the build when a model is added to the enumeration without a maker, or the other way
// round. It compares the number of entries only: two entries in the wrong order still compile and
// put the wrong list on a screen.
static_assert(std::size(s_settingModels) == TriggerSetupOperation::SETTING_MODEL_COUNT);

} // namespace

ModelAdapterBase* TriggerSetupOperation::settingModel(SETTING_MODEL model)
{
    // at() checks the index before the plain array access below uses the same number, so a model
    // out of range throws here; a negative one turns into a huge unsigned index and throws as
    // well. The reference lets the new adapter be stored in place. Model 2, for example, finds its
    // slot empty at the first call, runs the third maker and keeps the result for later calls.
    OwnedView<ModelAdapterBase>& pModel = m_settingModels.at(std::size_t(model));
    if (!pModel)
        pModel = s_settingModels[model](this);
    return pModel.get();
}

ModelAdapterBase* TriggerSetupOperation::extendedSettingsSignalLevelModel()
{
    // The cast is unchecked and relies on signalLevelModel() returning a
    // TriggerSignalLevelAdapter. If the maker for that model changes its type, this line has to
    // change with it.
    auto* pModel = static_cast<TriggerSignalLevelAdapter*>(signalLevelModel());
    // The entry row is set on the adapter that signalLevelModel() returns, not on a separate copy
    // for the extended settings. It is set at each fetch, so an index given to the adapter
    // elsewhere does not carry over into this screen.
    pModel->setScreenEntryIndex(EXTENDED_SIGNAL_LEVEL_ENTRY);
    return pModel;
}

namespace {

// Builds the list of AC-DC differences and lets it follow the shunt list passed in. The begin and
// end signals are wired together so that the adapter hears both sides of a change. Without a shunt
// list the adapter is returned unconnected, which avoids the warning Qt gives for a null sender.
OwnedView<ShuntAcDcDifferenceAdapter> makeAcDcDifferences(ShuntPropertyList* pShunts)
{
    auto pAdapter = makeOwnedView<ShuntAcDcDifferenceAdapter>(nullptr);
    if (pShunts != nullptr) {
        QObject::connect(pShunts, &ShuntPropertyList::acDcDiffListChangeBegin, pAdapter.get(),
                &ShuntAcDcDifferenceAdapter::onAcDcDiffListChangeBegin);
        QObject::connect(pShunts, &ShuntPropertyList::acDcDiffListChangeEnd, pAdapter.get(),
                &ShuntAcDcDifferenceAdapter::onAcDcDiffListChangeEnd);
    }
    return pAdapter;
}

// Works like makeAcDcDifferences(), but also follows the sort type, which reorders the shunts
// without changing which ones there are. A null shunt list again gives an unconnected adapter.
OwnedView<SelectShuntAdapter> makeSelectShunt(ShuntPropertyList* pShunts)
{
    auto pAdapter = makeOwnedView<SelectShuntAdapter>(nullptr);
    if (pShunts != nullptr) {
        QObject::connect(pShunts, &ShuntPropertyList::shuntSortTypeChanged, pAdapter.get(),
                &SelectShuntAdapter::onShuntSortTypeChanged);
        QObject::connect(pShunts, &ShuntPropertyList::shuntListChangeBegin, pAdapter.get(),
                &SelectShuntAdapter::onShuntListChangeBegin);
        QObject::connect(pShunts, &ShuntPropertyList::shuntListChangeEnd, pAdapter.get(),
                &SelectShuntAdapter::onShuntListChangeEnd);
    }
    return pAdapter;
}

} // namespace

} // namespace Kestrune

// Named by the UI library's link options (source/CMakeLists.txt), so every
// program that links the UI installs the makers.
extern "C" const bool kestruneSettingAdapterMakers;
// The initializer runs while static objects are set up, so the makers are in place without any
// call from the program. The declaration above gives the constant external linkage, which a const
// at namespace scope lacks by default, and an unmangled name the linker can find. The makers are
// matched by position: the first two have the same signature, so swapping them would compile and
// exchange the current and voltage lists. The 0 given to OhmsSettingsAdapter opens its list on
// ROW_APERTURE.
const bool kestruneSettingAdapterMakers = Kestrune::SettingAdapterMakers::install({
    [](Kestrune::AcSettings* pSettings) { return Kestrune::makeOwnedView<Kestrune::ModelAdapterBase, Kestrune::AciSettingsAdapter>(pSettings, nullptr); },
    [](Kestrune::AcSettings* pSettings) { return Kestrune::makeOwnedView<Kestrune::ModelAdapterBase, Kestrune::AcvSettingsAdapter>(pSettings, nullptr); },
    [] { return Kestrune::makeOwnedView<Kestrune::ModelAdapterBase, Kestrune::OhmsSettingsAdapter>(0, nullptr); },
    [](Kestrune::AciShuntSettings* pSettings) { return Kestrune::makeOwnedView<Kestrune::AciShuntSettingsAdapter>(pSettings, nullptr); },
    Kestrune::makeAcDcDifferences,
    [] { return Kestrune::makeOwnedView<Kestrune::EditAcDcDifferenceAdapter>(nullptr); },
    [] { return Kestrune::makeOwnedView<Kestrune::InsertAcDcDifferencesAdapter>(nullptr); },
    [](QObject* pParent) { return Kestrune::makeOwnedView<Kestrune::DciShuntSettingsAdapter>(pParent); },
    Kestrune::makeSelectShunt,
    [] { return Kestrune::makeOwnedView<Kestrune::ManageShuntsAdapter>(nullptr); },
    [] { return Kestrune::makeOwnedView<Kestrune::SelfRunTestFailuresAdapter>(nullptr); },
});
