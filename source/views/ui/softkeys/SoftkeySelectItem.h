#pragma once

#include "SoftkeyItemBase.h"

#include <QByteArray>
#include <QPointer>

namespace Kestrune {

// A key that sends its position to a receiver's method, named by Qt's method
// string, while the key is shown.
class SoftkeySelectItem : public SoftkeyItemBase
{
    Q_OBJECT
public:
    SoftkeySelectItem(INTERNATIONAL_STRING label, QObject* receiver, char const* slot);

    void attachButton() override;

public slots:
    void onAction(Kestrune::KeyIndexes const& keyIndex) override;

private:
    QPointer<QObject> m_pReceiver;
    QByteArray m_slot;
};

} // namespace Kestrune
