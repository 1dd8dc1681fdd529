#pragma once

#include "primary/PrimaryOperation.h"

namespace Kestrune {

// Stand-in for a measurement function whose own work has not landed yet: it
// has only the base behaviour and no ranges or reading, so the function
// manager can create, enable, disable and reset it. Each function replaces its
// alias with a real class.
template <FunctionManager::FUNCTION FUNCTION>
class PendingPrimaryOperation : public PrimaryOperation
{
public:
    PendingPrimaryOperation()
        : PrimaryOperation(FUNCTION)
    {
    }

    MRESULT reconfigure(double, double) override { return MR_NOT_SUPPORTED; }
    QString remoteFunctionName() const override { return QString(); }
    FormattedReading* primaryReading() const override { return nullptr; }
    DevorizeRanges* rangingTables() const override { return nullptr; }
};

} // namespace Kestrune
