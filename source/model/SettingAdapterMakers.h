#pragma once

#include <memory>
#include <utility>

class QObject;

namespace Kestrune {

class AcSettings;
class AciSettingsAdapter;
class AciShuntSettings;
class AciShuntSettingsAdapter;
class AcvSettingsAdapter;
class DciShuntSettingsAdapter;
class EditAcDcDifferenceAdapter;
class InsertAcDcDifferencesAdapter;
class ManageShuntsAdapter;
class OhmsSettingsAdapter;
class SelectShuntAdapter;
class SelfRunTestFailuresAdapter;
class ShuntAcDcDifferenceAdapter;
class ShuntPropertyList;

// The adapters behind the operations' virtual and invokable setting
// accessors. An operation's meta-object or virtual table names such an
// accessor, so it stays with the operation and asks the views, which install
// these makers, for the adapter; the operation owns what they make.
struct SettingAdapterMakers {
    AciSettingsAdapter* (*aciSettings)(AcSettings* pSettings);
    AcvSettingsAdapter* (*acvSettings)(AcSettings* pSettings);
    OhmsSettingsAdapter* (*ohmsSettings)();
    AciShuntSettingsAdapter* (*aciShuntSettings)(AciShuntSettings* pSettings);
    // The list of points follows the shunt list's changes.
    ShuntAcDcDifferenceAdapter* (*acDcDifferences)(ShuntPropertyList* pShunts);
    EditAcDcDifferenceAdapter* (*editAcDcDifference)();
    InsertAcDcDifferencesAdapter* (*insertAcDcDifferences)();
    DciShuntSettingsAdapter* (*dciShuntSettings)(QObject* pParent);
    // The catalog follows the shunt list's changes.
    SelectShuntAdapter* (*selectShunt)(ShuntPropertyList* pShunts);
    ManageShuntsAdapter* (*manageShunts)();
    SelfRunTestFailuresAdapter* (*selfTestFailures)();

    static bool install(SettingAdapterMakers const& makers);
    static SettingAdapterMakers const& installed();
};

// The adapter that pAdapter holds, made by make(args...) on the first call;
// null while no views have installed their makers.
template <class Adapter, class... Params, class... Args>
Adapter* makeOnFirstUse(std::unique_ptr<Adapter>& pAdapter, Adapter* (*make)(Params...), Args&&... args)
{
    if (!pAdapter && make != nullptr)
        pAdapter.reset(make(std::forward<Args>(args)...));
    return pAdapter.get();
}

} // namespace Kestrune
