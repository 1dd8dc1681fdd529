// The shunt screens over the real shunt list and shunt operations.
#include "AdapterFixture.h"

#include "PromptEvent.h"
#include "support/ShuntSamples.h"
#include "primary/AciShuntOperation.h"
#include "primary/DciShuntOperation.h"
#include "primary/ShuntAdapters.h"
#include "setup/ShuntPropertyList.h"
#include "support/RecordingScreen.h"

#include <QCoreApplication>
#include <QSignalSpy>
#include <QValidator>

using namespace Kestrune;

namespace Testing {

// Fixture with a real shunt list and a screen that records prompts. The two sample shunts join the
// basic one, so a test starts with three entries and the basic shunt at index 0. The static
// helpers look the singletons up at each call, so the fixture keeps no pointer of its own to them.
class ShuntListsTest : public AdapterTest
{
protected:
    void SetUp() override
    {
        // The list exists before the manager, as in the program.
        ShuntPropertyList::m_pInstance = new ShuntPropertyList;
        AdapterTest::SetUp();
        // The screen is attached before the shunts are added, so a prompt raised by adding them
        // would be recorded too. A failed ASSERT in SetUp makes Google Test skip the test body,
        // but TearDown still runs.
        PromptEvent::attach(&m_screen);
        ASSERT_EQ(shunts()->validateAndAddProperties(sampleShunt("A", 5.0)), MR_OK);
        ASSERT_EQ(shunts()->validateAndAddProperties(sampleShunt("B", 20.0)), MR_OK);
    }
    void TearDown() override
    {
        // Undoes SetUp in reverse order: the list was created before the base fixture set up, so
        // it is deleted after the base has torn down. Clearing the pointer keeps a later test from
        // reaching the deleted list.
        PromptEvent::detach();
        AdapterTest::TearDown();
        delete ShuntPropertyList::m_pInstance;
        ShuntPropertyList::m_pInstance = nullptr;
    }

    static ShuntPropertyList* shunts() { return ShuntPropertyList::m_pInstance; }
    static SelectShuntAdapter* catalog() { return DciShuntOperation::instance()->selectShuntDataSettings(); }

    QStringList takePrompts()
    {
        // Delivers the events waiting for this screen without running the rest of the event loop.
        // The swap then empties the record, so a call returns what arrived since the previous one,
        // and a call whose result is ignored discards old prompts.
        QCoreApplication::sendPostedEvents(&m_screen);
        QStringList prompts;
        prompts.swap(m_screen.prompts);
        return prompts;
    }

    RecordingScreen m_screen;
};

TEST_F(ShuntListsTest, TheCatalogShowsTheShuntsAndDeletesAllButTheBasicOne)
{
    SelectShuntAdapter* pCatalog = catalog();
    ASSERT_EQ(pCatalog->rowCount(), 3);
    QStringList headers;
    for (int column = 0; column < pCatalog->columnCount(); ++column)
        headers << pCatalog->headerData(column, Qt::Horizontal).toString();
    EXPECT_EQ(headers, (QStringList{"Asset", "Max A", "Manufacturer", "Model", "Serial"}));
    // The basic shunt has a maximum current and nothing else: column 1 holds text, the other four
    // are empty and marked as dashed. Flags 161 are selectable (1), enabled (32) and never has
    // children (128), so no cell is editable in place.
    for (int column = 0; column < 5; ++column) {
        SCOPED_TRACE(column);
        QModelIndex cell = pCatalog->index(0, column);
        EXPECT_EQ(pCatalog->data(cell, DashedRole).toBool(), column != 1);
        EXPECT_EQ(pCatalog->data(cell).toString().isEmpty(), column != 1);
        EXPECT_EQ(pCatalog->data(cell, Qt::ForegroundRole).userType(), qMetaTypeId<QColor>());
        EXPECT_EQ(int(pCatalog->flags(cell)), 161);
    }
    EXPECT_EQ(pCatalog->data(pCatalog->index(0, 1)).toString(),
        ShuntPropertyList::maximumCurrentAsString(shunts()->properties(0).MaximumCurrent));
    EXPECT_TRUE(pCatalog->data(pCatalog->index(0, 0), ItemSelectableRole).toBool()) << "the shunt in use";

    // Nothing highlighted, then the basic shunt: no confirmation either way.
    QSignalSpy confirmations(pCatalog, &SelectShuntAdapter::confirmSelectedShuntDelete);
    pCatalog->onDeleteRow(key(0));
    EXPECT_EQ(takePrompts(), QStringList{"No rows present to delete."});
    pCatalog->onSelectMenu(pCatalog->index(0, 0));
    pCatalog->onDeleteRow(key(0));
    EXPECT_EQ(takePrompts(), QStringList{"Basic shunt cannot be deleted."});
    EXPECT_EQ(confirmations.count(), 0);

    // Row 2 (the shunts are sorted; whichever it is goes).
    const QString asset = pCatalog->data(pCatalog->index(2, 0)).toString();
    // Deletion takes three calls: onSelectMenu highlights the row in the shared list, onDeleteRow
    // asks for confirmation, and onDeleteRowRequested removes the highlighted shunt.
    pCatalog->onSelectMenu(pCatalog->index(2, 0));
    EXPECT_EQ(shunts()->highlightedShuntIndex(), 2);
    pCatalog->onDeleteRow(key(0));
    ASSERT_EQ(confirmations.count(), 1);
    // Created after the confirmation step, so the one reset counted next belongs to the removal
    // itself.
    QSignalSpy resets(pCatalog, &QAbstractItemModel::modelReset);
    pCatalog->onDeleteRowRequested();
    EXPECT_EQ(resets.count(), 1);
    ASSERT_EQ(pCatalog->rowCount(), 2);
    EXPECT_NE(pCatalog->data(pCatalog->index(1, 0)).toString(), asset);
    EXPECT_EQ(takePrompts(), QStringList{"Shunt deleted successfully."});

    // A shunt added as a remote command would.
    ASSERT_EQ(shunts()->validateAndAddProperties(sampleShunt("C", 1.0)), MR_OK);
    // The adapter was not called here; it follows the list's own change with a second reset, so
    // rows added from elsewhere appear.
    EXPECT_EQ(resets.count(), 2);
    EXPECT_EQ(pCatalog->rowCount(), 3);

    // Highlighting and selecting are separate states: onSelectMenu moves the highlight, and
    // onSelect turns the highlighted shunt into the one in use.
    pCatalog->onSelectMenu(pCatalog->index(1, 0));
    pCatalog->onSelect();
    EXPECT_EQ(shunts()->selectedShuntIndex(), 1);
    EXPECT_TRUE(pCatalog->data(pCatalog->index(1, 3), ItemSelectableRole).toBool());
}

TEST_F(ShuntListsTest, PropertiesRefuseWhatIsNotAFiniteNumberAndAZeroResistance)
{
    ManageShuntsAdapter* pAdapter = DciShuntOperation::instance()->editShuntSettings();
    ASSERT_EQ(shunts()->setHighlightedShuntIndex(1), MR_OK);
    // A copy taken before the edits. The properties adapter works on the highlighted shunt, so
    // index 1 has to be highlighted first.
    const ShuntData before = shunts()->highlightedProperties();
    EXPECT_EQ(describe(*pAdapter, 0, 1), before.AssetNumber + QStringLiteral(" | 161 | none | - | arrow"));
    // 163 is 161 plus the editable flag (2): the resistance is typed in the cell, while the asset
    // number in row 0 has 161 and is not.
    EXPECT_EQ(int(pAdapter->flags(pAdapter->index(4, 1))), 163);
    QModelIndex resistance = pAdapter->index(4, 1);
    // One sample for each way to fail: no number, zero, empty, not finite and negative. Qt can
    // parse "nan" as a double, so a successful parse alone does not make a value acceptable.
    for (const char* refused : {"abc", "0", "", "nan", "-1"}) {
        EXPECT_FALSE(pAdapter->setData(resistance, QString::fromUtf8(refused))) << refused;
        EXPECT_EQ(shunts()->highlightedProperties().ResistanceValue, before.ResistanceValue) << refused;
    }
    EXPECT_TRUE(pAdapter->setData(resistance, QStringLiteral("0.5")));
    EXPECT_EQ(shunts()->highlightedProperties().ResistanceValue, 0.5);

    // The validators answer without a popup edit and prompt for what is out of range.
    auto* pValidator = pAdapter->data(resistance, UserValidationRole).value<QValidator*>();
    ASSERT_NE(pValidator, nullptr);
    // One value above the upper limit of 100000 and one below the lower limit of 1E-8. The
    // takePrompts call inside the loop drops what earlier refusals left behind, so the comparison
    // sees this validation alone.
    for (const char* typed : {"100001", "0"}) {
        QString text = QString::fromUtf8(typed);
        int position = text.size();
        takePrompts();
        EXPECT_NE(pValidator->validate(text, position), QValidator::Acceptable) << typed;
        EXPECT_EQ(takePrompts(), QStringList{"Invalid parameter (1E-8 to 100000)"}) << typed;
    }
    // The upper limit itself is accepted.
    QString text = QStringLiteral("100000");
    int position = text.size();
    EXPECT_EQ(pValidator->validate(text, position), QValidator::Acceptable);
    for (int row = 5; row < 8; ++row)
        EXPECT_NE(pAdapter->data(pAdapter->index(row, 1), UserValidationRole).value<QValidator*>(), nullptr) << row;

    // Texts are edited on the keyboard and shown as NA while empty.
    QSignalSpy keyboard(pAdapter, &ManageShuntsAdapter::manageShuntRequested);
    // Selecting a text row asks for the keyboard with the property's name and its current text.
    // The text that comes back through onSaveSelectedString carries no row, so it goes to the row
    // chosen here.
    pAdapter->onSelectMenu(pAdapter->index(1, 0));
    pAdapter->onSelect();
    ASSERT_EQ(keyboard.count(), 1);
    EXPECT_EQ(keyboard.at(0).at(0).toString(), QStringLiteral("Manufacturer"));
    EXPECT_EQ(keyboard.at(0).at(1).toString(), before.Manufacturer);
    pAdapter->onSaveSelectedString(QString());
    EXPECT_EQ(pAdapter->data(pAdapter->index(1, 1)).toString(), QStringLiteral("NA"));
}

// A number a property cannot hold is refused with the property's limits,
// never stored changed: a minus sign stays to be refused, not dropped.
TEST_F(ShuntListsTest, ANumberAPropertyCannotHoldIsRefusedWithItsLimits)
{
    ManageShuntsAdapter* pProperties = DciShuntOperation::instance()->editShuntSettings();
    InsertAcDcDifferencesAdapter* pInsert = AciShuntOperation::instance()->insertNewAcDcDifferencesModel();
    ASSERT_EQ(shunts()->setHighlightedShuntIndex(1), MR_OK);
    const RefusedEntry cases[] = {
        {pProperties, 5, "-2", "Entered value outside limits (0 to 10000)"},
        {pProperties, 6, "10001", "Entered value outside limits (0 to 10000)"},
        {pProperties, 7, "-5", "Entered value outside limits (0 to 10000000)"},
        {pProperties, 4, "", "Invalid parameter (1E-8 to 100000)"},
        {pInsert, 1, "-20000000", "Entered value outside limits (-10000000 to 10000000)"},
    };
    takePrompts();
    for (RefusedEntry const& c : cases) {
        SCOPED_TRACE(c.typed);
        const QModelIndex cell = c.adapter->index(c.row, 1);
        // The text before the attempt, compared again at the end to show that a refusal leaves the
        // cell as it was.
        const QString shown = cell.data().toString();
        auto* pValidator = cell.data(UserValidationRole).value<QValidator*>();
        ASSERT_NE(pValidator, nullptr);
        QString typed = QString::fromUtf8(c.typed);
        int position = typed.size();
        // A Qt line edit drops a keystroke that its validator calls Invalid. If "-5" were Invalid,
        // the minus sign would vanish and 5 would be stored, so the text must get through and be
        // refused by setData.
        EXPECT_NE(pValidator->validate(typed, position), QValidator::Invalid) << "the editor takes it as typed";
        // The validator may have prompted already; dropping that leaves just the message raised by
        // setData.
        takePrompts();
        EXPECT_FALSE(c.adapter->setData(cell, QString::fromUtf8(c.typed)));
        EXPECT_EQ(takePrompts(), QStringList{QString::fromUtf8(c.message)});
        EXPECT_EQ(cell.data().toString(), shown);
    }
    // A difference below zero keeps its sign.
    EXPECT_TRUE(pInsert->setData(pInsert->index(1, 1), QStringLiteral("-5")));
    EXPECT_EQ(shunts()->newAcDcDifferenceFactor(), -5.0);
}

// Follows one AC-DC difference point of shunt 1 from being added to being deleted, across the
// list, insert and edit adapters, which share the state of the shunt list.
TEST_F(ShuntListsTest, PointsAreListedEditedAndEntered)
{
    AciShuntOperation* pAci = AciShuntOperation::instance();
    ASSERT_EQ(shunts()->setHighlightedShuntIndex(1), MR_OK);
    ASSERT_EQ(shunts()->setSelectedShuntIndex(1), MR_OK);
    ShuntAcDcDifferenceAdapter* pPoints = pAci->shuntAcDcDifferenceModel();
    QSignalSpy resets(pPoints, &QAbstractItemModel::modelReset);
    ASSERT_EQ(shunts()->validateAndAddAcDcDifference({1000.0, 12.0}), MR_OK);
    EXPECT_EQ(resets.count(), 1);
    ASSERT_EQ(pPoints->rowCount(), 1);
    EXPECT_EQ(pPoints->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Frequency (Hz)"));
    EXPECT_EQ(pPoints->data(pPoints->index(0, 1)).toString(), QStringLiteral("12"));

    InsertAcDcDifferencesAdapter* pInsert = pAci->insertNewAcDcDifferencesModel();
    // Starts the insert screen from a blank point, so the frequency cell shows empty text rather
    // than 0.
    shunts()->clearAcDcDifferencesPoint();
    EXPECT_EQ(pInsert->data(pInsert->index(0, 1)).toString(), QString()) << "empty while no frequency is entered";
    EXPECT_EQ(int(pInsert->flags(pInsert->index(0, 1))), 163);
    EXPECT_FALSE(pInsert->setData(pInsert->index(0, 1), QStringLiteral("abc")));
    EXPECT_EQ(takePrompts(), QStringList{"Invalid parameter (0 to 2000000)"});
    EXPECT_TRUE(pInsert->setData(pInsert->index(0, 1), QStringLiteral("5000")));
    EXPECT_EQ(pInsert->data(pInsert->index(0, 1)).toString(), QStringLiteral("5000"));

    QSignalSpy confirmations(pPoints, &ModelAdapterBase::confirmDeleteRow);
    pPoints->onDeleteRow(key(0));
    EXPECT_EQ(takePrompts(), QStringList{"No rows present to delete."});
    // Highlighting the point is what fills the edit adapter: it now shows that point's frequency,
    // 1000, without being told the row.
    pPoints->onSelectMenu(pPoints->index(0, 0));
    EditAcDcDifferenceAdapter* pEdit = pAci->editAcDcDifferenceModel();
    EXPECT_EQ(pEdit->data(pEdit->index(0, 1)).toString(), QStringLiteral("1000"));
    pPoints->onDeleteRow(key(0));
    ASSERT_EQ(confirmations.count(), 1);
    pPoints->onDeleteRowRequested();
    // Zero rows also shows that the 5000 typed into the insert adapter was never added as a point.
    EXPECT_EQ(pPoints->rowCount(), 0);
    EXPECT_EQ(takePrompts(), QStringList{"Frequency and AC-DC difference pair deleted successfully."});
}

} // namespace Testing
