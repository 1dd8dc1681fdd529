/*
 * Shows a titled list of strings and keeps two positions apart: the active row set by the owner,
 * and the list's current row, which the user can move. The constructor only stores the active row;
 * initialize attaches the model and then applies it. selectedRow reads the list's position, and
 * resetSelection puts it back on the active row.
 */
#include "PopupPicklist.h"

#include "FontRepository.h"
#include "UiHelpers.h"
#include "ui_PopupPicklist.h"

#include <QStringListModel>

namespace CustomWidget {

using Kestrune::FontRepository;
using Kestrune::UiHelpers;

PopupPicklist::PopupPicklist(int activeRow, QWidget* parent)
    : QWidget(parent, Qt::CustomizeWindowHint)
    , m_pUi(std::make_unique<Ui_PopupPicklist>())
    , m_activeRow(activeRow)
{
    m_pUi->setupUi(this);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, UiHelpers::getPopupColor());
    palette.setColor(QPalette::WindowText, Qt::white);
    setPalette(palette);
    // A child widget does not fill its background by default, so the window colour above would not
    // show without this.
    setAutoFillBackground(true);

    QListView* list = m_pUi->m_pListView;
    QPalette listPalette = list->palette();
    // Item views paint their background with the Base role, not Window, so the list needs a
    // palette of its own.
    listPalette.setColor(QPalette::Base, UiHelpers::getPopupColor());
    listPalette.setColor(QPalette::Text, Qt::white);
    list->setPalette(listPalette);

    setFont(FontRepository::labelFont());
    m_pUi->m_pTitleLabel->setFont(FontRepository::picklistTitleFont());
    list->setFont(FontRepository::picklistFont());
}

PopupPicklist::~PopupPicklist() = default;

QListView* PopupPicklist::listView() const
{
    return m_pUi->m_pListView;
}

void PopupPicklist::initialize(QStringListModel* model)
{
    m_pModel = model;
    QListView* list = listView();
    // The view does not take ownership, so the model has to outlive its use here. Attaching it
    // also gives the list a fresh selection, which is why the active row is applied last.
    list->setModel(model);
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    setActiveRow(m_activeRow);
}

void PopupPicklist::setActiveRow(int row)
{
    m_activeRow = row;
    // Before initialize the row is just remembered. A row the model lacks gives an invalid index,
    // which leaves no current row, and selectedRow then returns -1.
    if (m_pModel != nullptr)
        listView()->setCurrentIndex(m_pModel->index(row));
}

void PopupPicklist::setFocusToList(int row)
{
    setActiveRow(row);
    // A hidden popup still moves to the row but does not ask for the focus.
    if (isVisible())
        listView()->setFocus(Qt::OtherFocusReason);
}

void PopupPicklist::resetSelection()
{
    setActiveRow(m_activeRow);
}

int PopupPicklist::selectedRow() const
{
    const QModelIndex current = listView()->currentIndex();
    return current.isValid() ? current.row() : -1;
}

void PopupPicklist::setTitle(QString const& title)
{
    m_pUi->m_pTitleLabel->setText(title);
}

QString PopupPicklist::title() const
{
    return m_pUi->m_pTitleLabel->text();
}

} // namespace CustomWidget
