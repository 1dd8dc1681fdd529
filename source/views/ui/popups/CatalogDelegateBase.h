#pragma once

#include "LineEditFocus.h"
#include "widgets/SharedImages.h"

#include <QPointer>
#include <QStyledItemDelegate>

class QLineEdit;

namespace CustomWidget {

// What the delegates of the catalog popups share: the line editor of an
// editable cell (made, filled, placed and written back the same way, told
// apart by a few settings), the navigation arrows they paint and the frame of
// painting a cell.
class CatalogDelegateBase : public QStyledItemDelegate
{
    Q_OBJECT
public:
    // How one delegate kind makes its editor and sizes its name column.
    struct DelegateStyle
    {
        char const* objectName;
        // False: white text on black whatever the model says.
        bool isLightByEditRole;
        int width;
        // Used instead of width for a cell whose edit role is true; 0: none.
        int lightWidth;
        bool hasPasswordEcho;
        // Whether the last editor is kept for soft-key text.
        bool remembersEditor;
        bool isPlacedWhenCreated;
        // False: a grey pen still draws the plain arrow.
        bool hasGreyedArrow;
        int nameWidthExtra;
    };

    ~CatalogDelegateBase() override;

    // Nothing is drawn before the images are loaded or for an invalid cell;
    // the painter's state is kept around the cell.
    void paint(QPainter* painter, QStyleOptionViewItem const& option, QModelIndex const& index) const final;
    QSize sizeHint(QStyleOptionViewItem const& option, QModelIndex const& index) const override;

    QWidget* createEditor(QWidget* parent, QStyleOptionViewItem const& option,
                          QModelIndex const& index) const override;
    void setEditorData(QWidget* editor, QModelIndex const& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, QModelIndex const& index) const override;
    void updateEditorGeometry(QWidget* editor, QStyleOptionViewItem const& option,
                              QModelIndex const& index) const override;
    // ENTER hands the typed text to the model however far the editor's mask
    // or validator got: the model refuses what it cannot take, with a
    // message. The editor closes either way, and the cell shows what the
    // model holds.
    bool eventFilter(QObject* object, QEvent* event) override;

    // Appends a soft key's text (a unit) to the editor once the typed value
    // has at least two digits after the start.
    void setSoftkeyTextToLineEdit(QString const& text, bool append);
    // Writes the open entry to the model with a soft key's text after it,
    // as ENTER writes the entry alone.
    void writeEntryWith(QString const& text, QAbstractItemModel* model, QModelIndex const& index) const;

protected:
    explicit CatalogDelegateBase(DelegateStyle const& style);

    virtual void paintCell(QPainter* painter, QStyleOptionViewItem const& option, QModelIndex const& index) const = 0;

    bool areImagesLoaded() const;
    // The navigation arrow, or the greyed one for a grey pen, in the area.
    void drawArrow(QPainter* painter, QRect const& area, QPen const& pen) const;
    // A value cell's start: its fill, the pen, and the arrow in the area
    // given when the row leads further.
    void startValueField(QPainter* painter, QStyleOptionViewItem const& option, QModelIndex const& index,
                         QRect const& arrowArea) const;
    // A menu-like row: its name right-aligned with the highlight behind it,
    // and the arrow alone in a value cell.
    void paintSelectableNameField(QPainter* painter, QStyleOptionViewItem const& option,
                                  QModelIndex const& index) const;
    void paintArrowField(QPainter* painter, QStyleOptionViewItem const& option, QModelIndex const& index) const;
    // A value with nothing typed shows a block this wide when selected.
    static constexpr int EMPTY_VALUE_BLOCK = 50;

private:
    // Writes the text to the model as the entry, which ends with it.
    void commit(QAbstractItemModel* model, QModelIndex const& index, QString const& text) const;

    DelegateStyle m_style;
    SharedImages::User m_arrows;
    mutable LineEditFocus m_lineEditFocus;
    mutable QPointer<QLineEdit> m_pEditor;
    // While the text is written back: the cell's repaint leaves the editor
    // as typed, since an emptied editor is checked again and would take a
    // refusal's message away.
    mutable bool m_isCommitting = false;
};

} // namespace CustomWidget
