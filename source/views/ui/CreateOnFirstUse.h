#pragma once

#include "OwnedView.h"

#include <utility>

namespace Kestrune {

// The object that pObject holds, made with args on the first call: how the
// operations make their settings screens.
template <class Object, class... Args>
Object* createOnFirstUse(OwnedView<Object>& pObject, Args&&... args)
{
    if (!pObject)
        pObject = makeOwnedView<Object>(std::forward<Args>(args)...);
    return pObject.get();
}

// The same for a holder of a base class: the object made is a Concrete.
template <class Concrete, class Base, class... Args>
Base* createOnFirstUseAs(OwnedView<Base>& pObject, Args&&... args)
{
    if (!pObject)
        pObject = makeOwnedView<Base, Concrete>(std::forward<Args>(args)...);
    return pObject.get();
}

} // namespace Kestrune
