#pragma once

#include <QWidget>

#include <memory>

class QLineEdit;
class QListWidget;

namespace CustomWidget {

class Ui_AlphaKeyBoard;

// The on-screen keyboard for names: 30 character keys walked with the arrow
// keys and added with Select, digits and number characters typed on the
// keypad; a soft key or Enter hands the text on.
class AlphaKeyBoard : public QWidget
{
    Q_OBJECT
public:
    // What may be typed; a longer preset name is shown and kept whole.
    static constexpr int MAXIMUM_TEXT_LENGTH = 32;
    static constexpr int KEY_COUNT = 30;

    explicit AlphaKeyBoard(QWidget* parent = nullptr);
    ~AlphaKeyBoard() override;

    void initialize(QString const& title);
    void setTitle(QString const& title);
    QString title() const;
    void setSelection(int key);
    // Key 0 remembered and the text cleared; the current key stays.
    void resetSelection();
    int selection();
    void setLineEditText(QString const& text);

    QString text() const { return m_text; }
    QString keyText(int key) const;
    QLineEdit* lineEdit() const;
    QListWidget* keyPad() const;

signals:
    void saveSelectedString(QString text);

public slots:
    void onSelectRequested();
    void onBackSpaceSelected();
    void onSaveSelected();
    void onAlphabetsCaseChanged();
    void onClearTextRequested();
    void onKeyboardSoftkeySelected(int keyIndex);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Typed text; nothing is added beyond the length a name may have.
    void append(QString const& typed);
    void showText();
    bool filterKeyPress(QEvent* event);

    std::unique_ptr<Ui_AlphaKeyBoard> m_pUi;
    int m_selectedKey = 0;
    QString m_text;
};

} // namespace CustomWidget
