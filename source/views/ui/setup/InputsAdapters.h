#pragma once

#include "ModelAdapterBase.h"

namespace Kestrune {

// The inputs setup screens, created by the inputs operation on first use:
// the terminals, the front and rear input delays, and the rear trigger output.

class TerminalInputsAdapter : public ModelAdapterBase
{
    Q_OBJECT
public:
    using ModelAdapterBase::ModelAdapterBase;
};

class FrontDelayInputsAdapter : public ModelAdapterBase
{
    Q_OBJECT
public:
    using ModelAdapterBase::ModelAdapterBase;
};

class RearDelayInputsAdapter : public ModelAdapterBase
{
    Q_OBJECT
public:
    using ModelAdapterBase::ModelAdapterBase;
};

class TriggerOutputSettingsAdapter : public ModelAdapterBase
{
    Q_OBJECT
public:
    using ModelAdapterBase::ModelAdapterBase;
};

} // namespace Kestrune
