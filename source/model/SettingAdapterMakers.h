#pragma once

#include "OwnedView.h"

#include <utility>

class QObject;

namespace Kestrune {

class AcSettings;
class AciShuntSettings;
class AciShuntSettingsAdapter;
class DciShuntSettingsAdapter;
class EditAcDcDifferenceAdapter;
class InsertAcDcDifferencesAdapter;
class ManageShuntsAdapter;
class ModelAdapterBase;
class SelectShuntAdapter;
class SelfRunTestFailuresAdapter;
class ShuntAcDcDifferenceAdapter;
class ShuntPropertyList;

// The adapters behind the operations' virtual and invokable setting
// accessors. An operation's meta-object or virtual table names such an
// accessor, so it stays with the operation and asks the views, which install
// these makers, for the adapter; the operation owns what they make.
struct SettingAdapterMakers {
    OwnedView<ModelAdapterBase> (*aciSettings)(AcSettings* pSettings);
    OwnedView<ModelAdapterBase> (*acvSettings)(AcSettings* pSettings);
    OwnedView<ModelAdapterBase> (*ohmsSettings)();
    OwnedView<AciShuntSettingsAdapter> (*aciShuntSettings)(AciShuntSettings* pSettings);
    // The list of points follows the shunt list's changes.
    OwnedView<ShuntAcDcDifferenceAdapter> (*acDcDifferences)(ShuntPropertyList* pShunts);
    OwnedView<EditAcDcDifferenceAdapter> (*editAcDcDifference)();
    OwnedView<InsertAcDcDifferencesAdapter> (*insertAcDcDifferences)();
    OwnedView<DciShuntSettingsAdapter> (*dciShuntSettings)(QObject* pParent);
    // The catalog follows the shunt list's changes.
    OwnedView<SelectShuntAdapter> (*selectShunt)(ShuntPropertyList* pShunts);
    OwnedView<ManageShuntsAdapter> (*manageShunts)();
    OwnedView<SelfRunTestFailuresAdapter> (*selfTestFailures)();

    static bool install(SettingAdapterMakers const& makers);
    static SettingAdapterMakers const& installed();
};

// The adapter that pAdapter holds, made by make(args...) on the first call;
// null while no views have installed their makers.
template <class Adapter, class... Params, class... Args>
Adapter* makeOnFirstUse(OwnedView<Adapter>& pAdapter, OwnedView<Adapter> (*make)(Params...), Args&&... args)
{
    if (!pAdapter && make != nullptr)
        pAdapter = make(std::forward<Args>(args)...);
    return pAdapter.get();
}

} // namespace Kestrune
