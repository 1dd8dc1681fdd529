#pragma once

#include "ModelAdapterBase.h"

namespace Kestrune {

// The digitize function's settings list.
class DigitizeAdapter : public ModelAdapterBase
{
    Q_OBJECT
public:
    using ModelAdapterBase::ModelAdapterBase;
};

} // namespace Kestrune
