#pragma once

#include "DoubleValidatorWithPrompt.h"
#include "adapters/SettingTableAdapter.h"

namespace Kestrune {

// The delay of each trigger layer and the holdoff of the trigger event layer,
// each as a two-row radio list: automatic, or the manual value typed into
// the second row (which also selects manual).

class AdvancedTriggerArm1DelayAdapter : public SettingTableAdapter
{
    Q_OBJECT
public:
    explicit AdvancedTriggerArm1DelayAdapter(QObject* parent);
};

class AdvancedTriggerArm2DelayAdapter : public SettingTableAdapter
{
    Q_OBJECT
public:
    explicit AdvancedTriggerArm2DelayAdapter(QObject* parent);
};

// The trigger event delay is typed with a validator that prompts with its
// limits while recording.
class AdvancedTriggerEventDelayAdapter : public SettingTableAdapter
{
    Q_OBJECT
public:
    explicit AdvancedTriggerEventDelayAdapter(QObject* parent);

private:
    DoubleValidatorWithPrompt m_validator;
};

class AdvancedTriggerEventHoldoffAdapter : public SettingTableAdapter
{
    Q_OBJECT
public:
    explicit AdvancedTriggerEventHoldoffAdapter(QObject* parent);
};

} // namespace Kestrune
