#pragma once

#include "SoftkeyItemBase.h"

#include <QByteArray>
#include <QPointer>

namespace Kestrune {

// A choice of a list that may span pages: it sends its index in the whole
// list, and the receiver's selectionChanged moves the highlight.
class SoftkeySelectHilightedItem : public SoftkeyItemBase
{
    Q_OBJECT
public:
    SoftkeySelectHilightedItem(INTERNATIONAL_STRING label, QObject* receiver, char const* slot, bool isHilightable);
    SoftkeySelectHilightedItem(INTERNATIONAL_STRING label, int baseOffset, QObject* receiver, char const* slot,
                               bool isHilightable);

    void setupSoftButton(CustomWidget::SoftkeyButton* button, SoftkeyManager* manager) override;
    void attachButton() override;
    int baseOffset() const override { return m_baseOffset; }

public slots:
    void onAction(Kestrune::KeyIndexes const& keyIndex) override;

private:
    QPointer<QObject> m_pReceiver;
    QByteArray m_slot;
    int m_baseOffset = 0;
    bool m_isHilightable;
};

} // namespace Kestrune
