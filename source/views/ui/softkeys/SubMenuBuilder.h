#pragma once

#include "SoftkeyManager.h"
#include "language/InternationalString.h"

#include <QByteArray>
#include <QList>
#include <QSharedPointer>

namespace Kestrune {

class SoftkeyItemBase;

// Turns the list of a setting's choices into pages of soft keys: up to five
// choices fit on one page; a longer list gets four choices and a "More" key a
// page, the last page back-filled with the last four choices and its "More"
// key leading back to the first page. Every choice key goes to one receiver.
// One builder fills one list.
class SubMenuBuilder
{
public:
    using SOFTKEY_MENU = SoftkeyManager::SOFTKEY_MENU;

    SubMenuBuilder() = default;
    SubMenuBuilder(SubMenuBuilder const&) = delete;
    SubMenuBuilder& operator=(SubMenuBuilder const&) = delete;
    virtual ~SubMenuBuilder();

    void setMessageSink(QObject* sink) { m_pMessageSink = sink; }
    void addMessageSlot(char const* slot) { m_messageSlot = slot; }

    QSharedPointer<SOFTKEY_MENU> fromList(QList<INTERNATIONAL_STRING> const& labels);
    // Fills root and the pages behind it, then pads the last page with blank
    // keys to five.
    virtual void populateExistingMenuFromList(QSharedPointer<SOFTKEY_MENU> const& root,
                                              QList<INTERNATIONAL_STRING> const& labels);
    virtual void addMenuItem(INTERNATIONAL_STRING label) = 0;

    static void addBlankMenuItem(SOFTKEY_MENU* page, QSharedPointer<SOFTKEY_MENU> const& menu, bool isLink);
    static void addMoreMenuItem(SOFTKEY_MENU* page, QSharedPointer<SOFTKEY_MENU> const& menu, bool isLink,
                                int listCount);

protected:
    // The pages without padding; returns the last page.
    SOFTKEY_MENU* fillPages(QSharedPointer<SOFTKEY_MENU> const& root, QList<INTERNATIONAL_STRING> const& labels);
    void appendToPage(QSharedPointer<SoftkeyItemBase> const& item);
    QObject* messageSink() const { return m_pMessageSink; }
    char const* messageSlot() const { return m_messageSlot.constData(); }
    int pageOffset() const { return m_pageOffset; }

private:
    QObject* m_pMessageSink = nullptr;
    QByteArray m_messageSlot;
    SOFTKEY_MENU* m_pCurrentPage = nullptr;
    int m_pageOffset = 0;
};

// Choices sent as key indexes carrying their list index; their keys are not
// highlighted.
class SelectableMenuBuilder : public SubMenuBuilder
{
public:
    void addMenuItem(INTERNATIONAL_STRING label) override;
};

// The same, with the current choice highlighted.
class SelectableHilightedMenuBuilder : public SubMenuBuilder
{
public:
    void addMenuItem(INTERNATIONAL_STRING label) override;
};

// Choices of a pick list: each sends its list index as an int and goes back
// one level. A short page is not padded.
class PicklistMenuBuilder : public SubMenuBuilder
{
public:
    void populateExistingMenuFromList(QSharedPointer<SOFTKEY_MENU> const& root,
                                      QList<INTERNATIONAL_STRING> const& labels) override;
    void addMenuItem(INTERNATIONAL_STRING label) override;
    // Takes ownership of the item.
    virtual void addMenuItem(SoftkeyItemBase* item);
};

} // namespace Kestrune
