#pragma once

#include "RemoteActions.h"
#include "RemoteManager.h"

#include <QVariant>

#include <functional>

namespace Kestrune::RemoteModelCalls {

// A bound model setter run on the GUI thread; the sender gets its code (a
// result that is no number gives MR_FAILED).
inline short set(RemoteManager* pManager, std::function<short()> setter)
{
    return pManager->checkAndWaitOnAction(new RemoteAction(std::move(setter)));
}

// The same for setters whose result the view reads itself: a result that is
// no number gives 0.
inline short request(RemoteManager* pManager, std::function<short()> setter)
{
    const QVariant result = pManager->requestActionAndWait(new RemoteAction(std::move(setter)));
    return result.canConvert<short>() ? result.value<short>() : short(0);
}

// A bound model getter run on the GUI thread. An aborted wait (device clear)
// carries a code instead of the value: the answer is then `fallback`.
template <typename T>
T query(RemoteManager* pManager, std::function<T()> getter, T fallback = T())
{
    const QVariant result = pManager->requestActionAndWait(new RemoteQueryAction<T>(std::move(getter)));
    if (RemoteManager::isResultAnError(result) || !result.canConvert<T>())
        return fallback;
    return result.value<T>();
}

} // namespace Kestrune::RemoteModelCalls
