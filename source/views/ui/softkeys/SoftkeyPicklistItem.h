#pragma once

#include "SoftkeyItemBase.h"

namespace Kestrune {

// One choice of a pick list shown on the soft keys: sends its index in the
// whole list, then the screen goes back one level.
class SoftkeyPicklistItem : public SoftkeyItemBase
{
    Q_OBJECT
public:
    explicit SoftkeyPicklistItem(INTERNATIONAL_STRING label, int baseOffset = 0);

    void setupSoftButton(CustomWidget::SoftkeyButton* button, SoftkeyManager* manager) override;
    void attachButton() override;
    int baseOffset() const override { return m_baseOffset; }

public slots:
    void onAction(Kestrune::KeyIndexes const& keyIndex) override;

private:
    int m_baseOffset;
};

} // namespace Kestrune
