/*
 * Ties one key's label, value and disabled state to the button that shows it. The manager calls
 * setupSoftButton, which copies the state to the button and ends in attachButton; from then on
 * label changes travel by the labelChanged signal until detachButton cuts the link. The button and
 * manager pointers start null, and a hard key is given a manager but no button, so the methods
 * check them before use. Several virtuals are empty defaults for subclasses.
 */
#include "SoftkeyItemBase.h"

#include "language/Language.h"
#include "setup/LookAndFeel.h"
#include "widgets/SoftkeyButton.h"

#include <QDebug>

namespace Kestrune {

SoftkeyItemBase::SoftkeyItemBase(INTERNATIONAL_STRING label)
    : m_label(label)
{
    languageLinks();
}

SoftkeyItemBase::SoftkeyItemBase(INTERNATIONAL_STRING label, QVector<INTERNATIONAL_STRING> breadcrumb)
    : m_label(label)
    , m_breadcrumb(std::move(breadcrumb))
{
    languageLinks();
}

SoftkeyItemBase::~SoftkeyItemBase() = default;

void SoftkeyItemBase::languageLinks()
{
    // This link is not passed to keep, so it outlives detachButton. An item built before the
    // LookAndFeel instance exists gets no link here.
    if (LookAndFeel* pLookAndFeel = LookAndFeel::m_pInstance)
        connect(pLookAndFeel, &LookAndFeel::languageChanged, this, &SoftkeyItemBase::onLanguageChanged);
}

bool SoftkeyItemBase::isSoftkeyEnabled() const
{
    return m_pButton != nullptr && m_pButton->isEnabled();
}

void SoftkeyItemBase::setupSoftButton(CustomWidget::SoftkeyButton* button, SoftkeyManager* manager)
{
    m_pButton = button;
    m_pManager = manager;
    button->setLabel(m_label);
    button->setValue(m_value);
    button->setButtonDisabled(m_isDisabled);
    button->setButtonHilighted(false);
    attachButton();
}

void SoftkeyItemBase::setupHardButton(SoftkeyManager* manager)
{
    m_pManager = manager;
}

void SoftkeyItemBase::cancel() {}

void SoftkeyItemBase::show()
{
    emit buttonAttached();
    if (m_pManager != nullptr && !m_breadcrumb.isEmpty())
        m_pManager->showBreadcrumb(m_breadcrumb);
}

// Attached again while attached (a level left with Back shows its menu
// twice): only the earlier links go. Detaching would clear the button and,
// for some kinds, forget it, leaving the key blank.
void SoftkeyItemBase::attachButton()
{
    dropConnections();
    if (m_pButton != nullptr)
        keep(connect(this, &SoftkeyItemBase::labelChanged, m_pButton, &CustomWidget::SoftkeyButton::onLabelTextChanged));
    // Sent after the connection is made, since an earlier signal would not reach the button.
    onTranslate();
}

void SoftkeyItemBase::detachButton()
{
    // The empty label has to go out while the button is still connected; after dropConnections the
    // old text would stay on the key.
    emit labelChanged(STR_NULL);
    dropConnections();
}

void SoftkeyItemBase::dropConnections()
{
    for (QMetaObject::Connection const& connection : qAsConst(m_connections))
        disconnect(connection);
    m_connections.clear();
}

SoftkeyManager::FOCUSABLE_MENU_PROVIDER SoftkeyItemBase::focusableMenuProvider() const
{
    return nullptr;
}

int SoftkeyItemBase::baseOffset() const
{
    return 0;
}

void SoftkeyItemBase::setItemSelect(int) {}

void SoftkeyItemBase::onTranslate()
{
    emit labelChanged(m_label);
}

void SoftkeyItemBase::onSelect() {}

void SoftkeyItemBase::onAction(KeyIndexes const&) {}

void SoftkeyItemBase::onValueChanged(int8_t) {}

void SoftkeyItemBase::onStopEditing() {}

void SoftkeyItemBase::onEditModeChanged(bool isBeginEdit, int keyIndex)
{
    // Index -1 means no particular key, which is what the one-argument overload passes. With index
    // 2, true disables button 2 when editing begins and false enables it again.
    if (keyIndex != -1 && m_pManager != nullptr)
        m_pManager->setSoftkeyDisabled(keyIndex, isBeginEdit);
}

void SoftkeyItemBase::onEditModeChanged(bool isBeginEdit)
{
    onEditModeChanged(isBeginEdit, -1);
}

void SoftkeyItemBase::onDisableSoftkeyButton(bool isDisabled)
{
    // Remembered as well as applied, so an item disabled while it has no button comes up disabled
    // at the next setupSoftButton.
    m_isDisabled = isDisabled;
    if (m_pButton != nullptr)
        m_pButton->setButtonDisabled(isDisabled);
}

void SoftkeyItemBase::onLanguageChanged() {}

void SoftkeyItemBase::keep(QMetaObject::Connection const& connection)
{
    // Failed connections are left out, so connectionCount counts only those that were really made.
    if (connection)
        m_connections.append(connection);
}

QMetaObject::Connection SoftkeyItemBase::connectByName(QObject const* sender, char const* signal,
                                                       QObject const* receiver, char const* method)
{
    QMetaObject::Connection connection;
    if (sender != nullptr && receiver != nullptr)
        connection = connect(sender, signal, receiver, method);
    // Covers a null sender or receiver as well as a failed connect, for which Qt returns an
    // invalid connection. The result is not kept here: a caller that wants it dropped on detach
    // passes it to keep.
    if (!connection)
        reportUnresolved(method);
    return connection;
}

// A key whose target does not resolve would otherwise be silently dead.
void SoftkeyItemBase::reportUnresolved(char const* method)
{
    if (m_isUnresolvedReported)
        return;
    m_isUnresolvedReported = true;
    qWarning().noquote() << QStringLiteral("Soft key \"%1\": \"%2\" does not resolve on its receiver")
                                .arg(language::translateToString(m_label), QString::fromLatin1(method));
}

} // namespace Kestrune
