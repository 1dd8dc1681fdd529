#pragma once

#include "FunctionManager.h"
#include "KeyIndexes.h"
#include "SecondaryOperation.h"
#include "language/InternationalString.h"

#include <QList>
#include <QVector>

namespace Kestrune {

// The "More" menu: the measurement functions without a key of their own,
// offered as functions and as soft-key labels in the same order. The 6170A
// has seven of them, the 6130A three.
class MoreFunctionsOperation : public SecondaryOperation
{
    Q_OBJECT
public:
    MoreFunctionsOperation();
    ~MoreFunctionsOperation() override;

    QVector<FunctionManager::FUNCTION> moreList() const;
    QList<INTERNATIONAL_STRING> moreListAsString() const;

public slots:
    // The key's value is a position in moreList(); one outside it is ignored.
    void onMoreFunctionsSelected(Kestrune::KeyIndexes const& keyIndex);

signals:
    void selectionChanged(Kestrune::KeyIndexes const& keyIndex);
};

} // namespace Kestrune
