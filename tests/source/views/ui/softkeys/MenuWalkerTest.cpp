/*
 * Checks soft key menu tables for rows that name something that does not exist. One helper looks
 * up Qt method strings in a receiver's meta-object, and a second walks a table and gathers its
 * faults as lines of text, so a table passes when the list is empty and a failed comparison prints
 * all the faults found. The first test runs the walk over the registered tables and writes them to
 * a CSV file as it goes. The second feeds the walk wrong rows to prove that it reports them.
 */
#include "softkeys/CoreMenuTables.h"
#include "softkeys/MenuTable.h"

#include "language/Language.h"

#include <QFile>
#include <QMetaMethod>
#include <QMetaObject>
#include <QStringList>
#include <QTextStream>

#include <gtest/gtest.h>

using namespace Kestrune;

namespace {

constexpr int KEYS_PER_PAGE = 5;
constexpr int LAST_LABEL_ID = 817;

// Whether a Qt method string ("1slot(...)" or "2signal(...)") names a method
// of its kind on the class.
bool resolves(QMetaObject const* meta, char const* method)
{
    // Null or empty input counts as unresolved. For an empty string, method + 1 below would point
    // past its terminator.
    if (meta == nullptr || method == nullptr || method[0] == '\0')
        return false;
    // The first character is Qt's code for slot or signal and no part of the signature.
    // Normalizing gives the form the meta-object stores: "1onChoice(const Kestrune::KeyIndexes&)"
    // is looked up as onChoice(Kestrune::KeyIndexes).
    const QByteArray signature = QMetaObject::normalizedSignature(method + 1);
    const int index = meta->indexOfMethod(signature.constData());
    if (index < 0)
        return false;
    const QMetaMethod::MethodType type = meta->method(index).methodType();
    if (method[0] == '2')
        return type == QMetaMethod::Signal;
    // An invokable method not declared as a slot is accepted under '1' too. Any other leading
    // character fails, even if the signature exists.
    return method[0] == '1' && (type == QMetaMethod::Slot || type == QMetaMethod::Method);
}

// Everything wrong with one table, one line each.
QStringList faults(MenuTable const& table)
{
    QStringList found;
    const QString name = QString::fromLatin1(table.name);
    if (table.count > KEYS_PER_PAGE)
        found << name + QStringLiteral(": %1 keys on a page").arg(table.count);
    for (int i = 0; i < table.count; ++i) {
        MenuRow const& row = table.rows[i];
        const QString where = name + QStringLiteral(" row %1: ").arg(i);
        // A blank key has nothing to resolve, but it still counts towards the page limit above.
        if (row.kind == MenuItemKind::BLANK)
            continue;
        // The id is tested first, so one past the last label is reported by number and never
        // looked up. A '|' parts two lines, so a second one would make a third line.
        if (int(row.label) > LAST_LABEL_ID)
            found << where + QStringLiteral("label id %1").arg(int(row.label));
        else if (language::translateToDefaultString(row.label).count(QLatin1Char('|')) > 1)
            found << where + QStringLiteral("label with more than two lines");
        QMetaObject const* meta = menuReceiverMetaObject(row.receiver);
        if (!resolves(meta, row.method))
            found << where + QStringLiteral("method %1").arg(QString::fromLatin1(row.method));
        if (row.kind == MenuItemKind::TOGGLE && !resolves(meta, row.captionSignal))
            found << where + QStringLiteral("caption signal %1").arg(QString::fromLatin1(row.captionSignal));
    }
    return found;
}

void writeCsv(QTextStream& out, MenuTable const& table)
{
    for (int i = 0; i < table.count; ++i) {
        MenuRow const& row = table.rows[i];
        // A null method or caption signal becomes an empty column, which keeps the row in step
        // with the header.
        out << table.name << ',' << i << ',' << int(row.kind) << ',' << int(row.label) << ",\""
            << language::translateToDefaultString(row.label) << "\"," << int(row.receiver) << ','
            << (row.method != nullptr ? row.method : "") << ','
            << (row.captionSignal != nullptr ? row.captionSignal : "") << '\n';
    }
}

} // namespace

TEST(MenuWalker, EveryRegisteredTableIsSoundAndListedForReview)
{
    QFile file(QStringLiteral("menu-tree.csv"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text));
    QTextStream out(&file);
    out << "menu,key,kind,label id,label,receiver,method,caption signal\n";
    const QVector<MenuTable const*> tables = registeredMenuTables();
    // With no tables the loop would check nothing and the test would still pass.
    ASSERT_FALSE(tables.isEmpty());
    for (MenuTable const* table : tables) {
        EXPECT_EQ(faults(*table), QStringList()) << table->name;
        writeCsv(out, *table);
    }
}

TEST(MenuWalker, FindsWhatAWrongRowWouldBreak)
{
    // Six rows also break the page limit. In order, they hold a misspelt slot, a slot with the
    // signal code, a slot its receiver lacks, a label past the last, an unknown caption signal and
    // no receiver.
    constexpr MenuRow rows[] = {
        {MenuItemKind::SELECT, STR_SK_GO_TO_LOCAL, MenuReceiver::REMOTE_MANAGER, "1onGotoLocl()"},
        {MenuItemKind::SELECT, STR_SK_GO_TO_LOCAL, MenuReceiver::REMOTE_MANAGER, "2onGotoLocal()"},
        {MenuItemKind::SELECT, STR_SK_GO_TO_LOCAL, MenuReceiver::MAIN_SCREEN, "1onGotoLocal()"},
        {MenuItemKind::SELECT, INTERNATIONAL_STRING(818), MenuReceiver::MENU_MANAGER,
         "1showNonDigitizeAnalyzeSettings()"},
        {MenuItemKind::TOGGLE, STR_SK_GO_TO_LOCAL, MenuReceiver::REMOTE_MANAGER, "1onGotoLocal()",
         "2noSuchCaption(INTERNATIONAL_STRING)"},
        {MenuItemKind::SELECT, STR_SK_GO_TO_LOCAL, MenuReceiver::NONE, "1onGotoLocal()"},
    };
    const QStringList found = faults(menuTable("wrong", rows));
    // The page fault comes first and the rows follow in table order, one fault for each.
    EXPECT_EQ(found,
              QStringList({QStringLiteral("wrong: 6 keys on a page"), QStringLiteral("wrong row 0: method 1onGotoLocl()"),
                           QStringLiteral("wrong row 1: method 2onGotoLocal()"),
                           QStringLiteral("wrong row 2: method 1onGotoLocal()"), QStringLiteral("wrong row 3: label id 818"),
                           QStringLiteral("wrong row 4: caption signal 2noSuchCaption(INTERNATIONAL_STRING)"),
                           QStringLiteral("wrong row 5: method 1onGotoLocal()")}));

    // The same walk passes the tables as they are.
    EXPECT_EQ(faults(REMOTE_MENU_TABLE), QStringList());
}
