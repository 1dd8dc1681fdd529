#pragma once

#include "ModelAdapterBase.h"

namespace Kestrune {

// The math function's setup screens, created by the math operation on first
// use: the scaling and averaging settings, and the %/dB reference.

class MathSetupAdapter : public ModelAdapterBase
{
    Q_OBJECT
public:
    using ModelAdapterBase::ModelAdapterBase;
};

class MathReferenceAdapter : public ModelAdapterBase
{
    Q_OBJECT
public:
    using ModelAdapterBase::ModelAdapterBase;
};

} // namespace Kestrune
