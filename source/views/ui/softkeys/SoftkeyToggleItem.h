#pragma once

#include "SoftkeyItemBase.h"

#include <QByteArray>
#include <QPointer>

namespace Kestrune {

// A key that flips a setting: the press goes to the receiver unchanged, and
// the receiver's caption signal shows the new value as the key's second text
// while the key is shown.
class SoftkeyToggleItem : public SoftkeyItemBase
{
    Q_OBJECT
public:
    SoftkeyToggleItem(INTERNATIONAL_STRING label, QObject* receiver, char const* slot, char const* captionSignal,
                      INTERNATIONAL_STRING caption);

    void attachButton() override;
    void detachButton() override;
    INTERNATIONAL_STRING caption() const { return m_caption; }

public slots:
    void onAction(Kestrune::KeyIndexes const& keyIndex) override;
    void onLanguageChanged() override;
    void onCaptionChanged(INTERNATIONAL_STRING caption);

private:
    QPointer<QObject> m_pReceiver;
    QByteArray m_slot;
    QByteArray m_captionSignal;
    INTERNATIONAL_STRING m_caption;
};

} // namespace Kestrune
