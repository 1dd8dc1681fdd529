#pragma once

#include "KeyIndexes.h"
#include "language/InternationalString.h"
#include "softkeys/SoftkeyManager.h"
#include "support/ui/UiResources.h"
#include "widgets/SoftkeyButton.h"

#include <QHBoxLayout>
#include <QObject>
#include <QThread>
#include <QVector>
#include <QWidget>

#include <array>
#include <atomic>

namespace Testing {

// The five soft keys in their layout, driven by a soft-key manager.
class SoftkeyRow
{
public:
    SoftkeyRow()
    {
        loadUiResources();
        auto* layout = new QHBoxLayout(&row);
        for (auto& key : keys) {
            key = new CustomWidget::SoftkeyButton(&row);
            layout->addWidget(key);
        }
        manager.setLayout(layout);
    }

    CustomWidget::SoftkeyButton* key(int index) const { return keys.at(std::size_t(index)); }

    // The highlighted keys, as a string of five '0'/'1'.
    QString highlights() const
    {
        QString marks;
        for (auto const* key : keys)
            marks += key->isLabelHilighted() ? QLatin1Char('1') : QLatin1Char('0');
        return marks;
    }

    QStringList labels() const
    {
        QStringList texts;
        for (auto const* key : keys)
            texts << key->line1();
        return texts;
    }

    QWidget row;
    std::array<CustomWidget::SoftkeyButton*, 5> keys{};
    Kestrune::SoftkeyManager manager{&row};
};

// A receiver of soft-key presses that records what reaches it.
class RecordingReceiver : public QObject
{
    Q_OBJECT
public:
    QVector<Kestrune::KeyIndexes> choices;
    QVector<int> indexes;
    bool echo = false;
    // Written on the receiver's thread.
    std::atomic<int> presses{0};
    std::atomic<QThread*> pressThread{nullptr};

public slots:
    // With echo set, the receiver applies each choice as a setting adapter
    // does: it reports the choice back as the current selection.
    void onChoice(Kestrune::KeyIndexes const& keyIndex)
    {
        choices.append(keyIndex);
        if (echo)
            emit selectionChanged(keyIndex);
    }
    void onIndex(int index) { indexes.append(index); }
    void onPressed()
    {
        ++presses;
        pressThread = QThread::currentThread();
    }

signals:
    void selectionChanged(Kestrune::KeyIndexes const& keyIndex);
    void captionChanged(INTERNATIONAL_STRING caption);
    void relayed(Kestrune::KeyIndexes const& keyIndex);
};

inline Kestrune::KeyIndexes keyAt(int page, int value, int item)
{
    Kestrune::KeyIndexes keys;
    keys.setMenuPage(page);
    keys.setValue(value);
    keys.setItem(item);
    return keys;
}

} // namespace Testing
