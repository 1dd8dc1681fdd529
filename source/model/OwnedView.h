#pragma once

#include <memory>
#include <utility>

namespace Kestrune {

// Deletes through the function its maker handed over, so a holder needs only
// a declaration of the class it holds.
template <class T>
struct MakerDelete {
    void (*destroy)(T* pObject) = nullptr;

    void operator()(T* pObject) const
    {
        if (destroy != nullptr)
            destroy(pObject);
    }
};

// An object of the views (a setting adapter, an entry validator) that a model
// object owns: made, and so deleted, where its class is complete.
template <class T>
using OwnedView = std::unique_ptr<T, MakerDelete<T>>;

// Makes a Concrete for a holder of T; only the views call it.
template <class T, class Concrete = T, class... Args>
OwnedView<T> makeOwnedView(Args&&... args)
{
    return OwnedView<T>(new Concrete(std::forward<Args>(args)...), MakerDelete<T>{[](T* pObject) { delete pObject; }});
}

} // namespace Kestrune
