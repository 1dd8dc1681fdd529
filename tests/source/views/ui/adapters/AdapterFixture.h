#pragma once

#include "KeyIndexes.h"
#include "ModelAdapterBase.h"
#include "setup/LookAndFeel.h"
#include "source/model/FunctionManagerFixture.h"
#include "support/RecordingScreen.h"

#include <QCoreApplication>

#include <QAbstractItemModel>
#include <QPen>
#include <QString>

namespace Testing {

// A text typed into a cell that the adapter refuses, and the message that
// says why.
struct RefusedEntry
{
    QAbstractItemModel* adapter;
    int row;
    const char* typed;
    const char* message;
    int column = 1;
};

// The setting adapters over the real operations of a running function
// manager (DC volts active), with the look and feel whose language change
// they follow.
class AdapterTest : public FunctionManagerTest
{
public:
    // One cell as the delegates see it: "text | flags | pen | key | arrow",
    // the key as page/item=value.
    static QString describe(QAbstractItemModel const& model, int row, int column)
    {
        QModelIndex index = model.index(row, column);
        QVariant foreground = model.data(index, Qt::ForegroundRole);
        QString pen = QStringLiteral("none");
        if (foreground.userType() == qMetaTypeId<QPen>()) {
            QColor colour = foreground.value<QPen>().color();
            pen = colour == Qt::black ? QStringLiteral("black")
                : colour == Qt::gray  ? QStringLiteral("grey")
                : colour == Qt::white ? QStringLiteral("white")
                                      : colour.name();
        } else if (foreground.isValid()) {
            pen = QStringLiteral("not a pen");
        }
        QVariant keyIndex = model.data(index, Kestrune::KeyIndexRole);
        QString keyText = QStringLiteral("-");
        if (keyIndex.isValid()) {
            auto k = keyIndex.value<Kestrune::KeyIndexes>();
            keyText = QStringLiteral("%1/%2=%3").arg(k.menuPage()).arg(k.item()).arg(k.value());
        }
        bool hasArrow = model.data(index, Qt::DecorationRole).toBool();
        return QStringLiteral("%1 | %2 | %3 | %4%5")
            .arg(model.data(index, Qt::DisplayRole).toString())
            .arg(int(model.flags(index)))
            .arg(pen, keyText, hasArrow ? QStringLiteral(" | arrow") : QString());
    }

    // Types each entry into its cell: refused, with its message alone on the
    // prompt line, and the value shown stays.
    static void expectRefusedWithTheirMessages(std::vector<RefusedEntry> const& entries)
    {
        RecordingScreen screen;
        Kestrune::PromptEvent::attach(&screen);
        for (RefusedEntry const& entry : entries) {
            SCOPED_TRACE(entry.typed);
            const QModelIndex cell = entry.adapter->index(entry.row, entry.column);
            const QString shown = cell.data().toString();
            EXPECT_FALSE(entry.adapter->setData(cell, QString::fromUtf8(entry.typed)));
            QCoreApplication::processEvents();
            EXPECT_EQ(screen.prompts.join(QStringLiteral(" | ")).toStdString(), std::string(entry.message));
            screen.prompts.clear();
            EXPECT_EQ(cell.data().toString(), shown);
        }
        Kestrune::PromptEvent::detach();
    }

    static Kestrune::KeyIndexes key(int value)
    {
        Kestrune::KeyIndexes keyIndexes;
        keyIndexes.setValue(value);
        return keyIndexes;
    }

protected:
    void SetUp() override
    {
        Kestrune::LookAndFeel::m_pInstance = &m_look;
        FunctionManagerTest::SetUp();
    }

    void TearDown() override
    {
        FunctionManagerTest::TearDown();
        m_look.setLanguage(Kestrune::LookAndFeel::ENGLISH);
        Kestrune::LookAndFeel::m_pInstance = nullptr;
    }

    Kestrune::LookAndFeel m_look;
};

} // namespace Testing
