#pragma once

#include "SoftkeyItemBase.h"

namespace Kestrune {

// An empty key: no label, and the soft-key manager never acts on it.
class SoftkeyBlankItem : public SoftkeyItemBase
{
    Q_OBJECT
public:
    SoftkeyBlankItem()
        : SoftkeyItemBase(STR_NULL)
    {
    }
};

} // namespace Kestrune
