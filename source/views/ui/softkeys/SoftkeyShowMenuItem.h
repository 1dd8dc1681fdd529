#pragma once

#include "SoftkeyItemBase.h"

namespace Kestrune {

// The "More" key of a list that spans pages: asks the soft-key manager for
// the next page, telling it the length of the whole list.
class SoftkeyShowMenuItem : public SoftkeyItemBase
{
    Q_OBJECT
public:
    SoftkeyShowMenuItem(INTERNATIONAL_STRING label, int listCount);

    void setupSoftButton(CustomWidget::SoftkeyButton* button, SoftkeyManager* manager) override;
    void attachButton() override;
    int listCount() const { return m_listCount; }

public slots:
    void onAction(Kestrune::KeyIndexes const& keyIndex) override;

private:
    int m_listCount;
};

} // namespace Kestrune
