/*
 * Holds a list of shunt records with two separate positions into it, one for the shunt used for
 * measuring and one for the shunt being edited. Readers get copies by position. Changes go through
 * setters and list operations that mostly answer with an MRESULT, while signals tell listeners
 * what changed. An AC/DC difference point is either looked up by index in a shunt or prepared in a
 * draft value that stays outside the list. The slots bring key and menu input to the same object.
 */
#pragma once

#include "KeyIndexes.h"
#include "MResult.h"
#include "Singleton.h"
#include "language/InternationalString.h"
#include "setup/ShuntData.h"

#include <QList>
#include <QModelIndex>
#include <QObject>
#include <QString>

#include <memory>

namespace Kestrune {

class PrimaryOperation;
// A forward declaration is enough because the class holds ShuntFormat only through a
// std::unique_ptr.
class ShuntFormat;

// The shunts the user has described, kept in the shunt file. Element 0 is the
// immediate ("basic") shunt: always there, only a resistance and a maximum
// current, reset at every power-up. The others follow in the order of the sort
// key. The shunt functions measure with the selected shunt; the menus edit the
// highlighted one. Every change of the set of shunts or of a shunt's points
// is written at once; text and value edits are written by the next save.
// GUI thread only.
class ShuntPropertyList : public QObject, public Quarl::Singleton<ShuntPropertyList>
{
    Q_OBJECT
public:
    // The fixed underlying type int makes the conversion of any int to this enum well defined, but
    // a number outside 0 to 2 still names no sort key.
    enum SORT_SHUNT : int {
        SORT_ASSET_NUMBER = 0,
        SORT_SERIAL_NUMBER = 1,
        SORT_MAXIMUM_CURRENT = 2,
    };
    Q_ENUM(SORT_SHUNT)

    static constexpr MRESULT SHUNT_NOT_AVAILABLE = -31705;
    // The codes are distinct, so a caller can tell from the result alone which value or operation
    // was refused.
    static constexpr MRESULT SHUNT_WRITE_FAILED = -31710;
    static constexpr MRESULT AC_DC_DIFFERENCE_INVALID = -31716;
    static constexpr MRESULT AC_DC_FREQUENCY_INVALID = -31717;
    static constexpr MRESULT IMMEDIATE_SHUNT_NOT_DELETABLE = -31718;
    static constexpr MRESULT POWER_COEFFICIENT_INVALID = -31720;
    static constexpr MRESULT POWER_REFERENCE_LEVEL_INVALID = -31721;
    static constexpr MRESULT MAXIMUM_CURRENT_INVALID = -31722;
    static constexpr MRESULT RESISTANCE_INVALID = -31723;
    static constexpr MRESULT SERIAL_NUMBER_INVALID = -31724;
    static constexpr MRESULT MODEL_INVALID = -31725;
    static constexpr MRESULT MANUFACTURER_INVALID = -31726;
    static constexpr MRESULT ASSET_NUMBER_INVALID = -31727;

    explicit ShuntPropertyList(QObject* parent = nullptr);
    // Must be defined where ShuntFormat is a complete type, since destroying m_pFormat deletes
    // one. A default written here would not compile in files that see only the forward
    // declaration.
    ~ShuntPropertyList() override;

    static INTERNATIONAL_STRING convertToStringEnum(SORT_SHUNT sortType);

    void initialize();
    void setPowerCycleDefaults();

    // Counts the immediate shunt too: with two user shunts the result is 3 and the last valid
    // index is 2.
    int totalNumberOfShunts() const { return m_shunts.size(); }
    SORT_SHUNT shuntSortType() const { return m_sortType; }
    int selectedShuntIndex() const { return m_selectedIndex; }
    int highlightedShuntIndex() const { return m_highlightedIndex; }
    bool isSelectedShuntInList() const { return isInList(m_selectedIndex); }
    bool isHilighedShuntInList() const { return isInList(m_highlightedIndex); }
    bool isShuntFunctionEnabled() const;
    // Returned by value, so changing the result leaves the list as it was. Edits have to go
    // through the setters.
    ShuntData properties(int index) const;
    ShuntData selectedProperties() const { return properties(m_selectedIndex); }
    ShuntData highlightedProperties() const { return properties(m_highlightedIndex); }
    int selectedAcDcDifferenceCount() const;
    // Looks at the selected shunt, not the highlighted one, so the answer can differ from what an
    // edit menu shows.
    bool isAcDcDifferenceListEmpty() const { return selectedAcDcDifferenceCount() == 0; }
    AcDcDifferenceInfo acDcDifference(int index) const;
    QVector<AcDcDifferenceInfo> acDcDifferenceList() const;
    // The point is looked up again at each call through the stored index, so after a change of the
    // points the same index can give another point's values.
    double acDcDifferenceFrequency() const { return acDcDifference(m_acDcDifferenceIndex).Frequency; }
    double acDcDifferenceFactor() const { return acDcDifference(m_acDcDifferenceIndex).AcDcDiff; }
    // Reads the draft point, which no index refers to.
    double newAcDcDifferenceFrequency() const { return m_newAcDcDifference.Frequency; }
    double newAcDcDifferenceFactor() const { return m_newAcDcDifference.AcDcDiff; }
    QString propertiesAsString() const;
    QString selectedShuntDescription() const { return propertiesAsString(); }
    static QString resistanceAsString(double ohms);
    static QString maximumCurrentAsString(double amperes);
    static QString acDcDifferenceFrequencyAsString(double hertz);

    // Edits of the highlighted shunt.
    MRESULT setHighlightedShuntIndex(int index);
    MRESULT setAssetNumber(QString const& text);
    MRESULT setManufacturer(QString const& text);
    MRESULT setShuntModel(QString const& text);
    MRESULT setSerialNumber(QString const& text);
    MRESULT setResistanceValue(double ohms);
    MRESULT setMaximumCurrent(double amperes);
    MRESULT setPowerReferenceLevel(double level);
    MRESULT setPowerCoefficient(double coefficient);
    // Only the position is stored. The lookup takes place when the frequency or factor is read.
    void setAcDcDifferenceFromIndex(int index) { m_acDcDifferenceIndex = index; }
    MRESULT setAcDcDifferenceFrequency(double hertz);
    MRESULT setAcDcDifferenceFactor(double difference);
    // The draft setters return nothing, unlike the setters for an existing point, so a caller gets
    // no verdict on the value here.
    void setNewAcDcDifferenceFrequency(double hertz);
    void setNewAcDcDifferenceFactor(double difference);
    // Puts a default-constructed point in place of the draft, so values from an earlier entry do
    // not carry over.
    void clearAcDcDifferencesPoint() { m_newAcDcDifference = AcDcDifferenceInfo(); }

    // Changes of the list, each written to the file.
    MRESULT saveChanges();
    MRESULT setSelectedShuntIndex(int index);
    MRESULT setSelectedShuntRemotely(int index);
    MRESULT deleteShunt(int index);
    MRESULT setShuntSortType(SORT_SHUNT sortType);
    MRESULT validateAndAddProperties(ShuntData const& shunt);
    MRESULT validateAndModifyProperties(ShuntData const& shunt, int index);
    MRESULT validateAndAddAcDcDifference(AcDcDifferenceInfo const& point);
    MRESULT deleteAcDcDifferencesPoint(int index);
    // Takes no point as argument, unlike validateAndAddAcDcDifference().
    MRESULT insertAcDcDifference();
    MRESULT saveAsNewShunt(ShuntData const& shunt);

public slots:
    // Qt's moc records parameter types as text, and string-based connections compare that text, so
    // the namespace is spelled out.
    void onSaveChanges(Kestrune::KeyIndexes const& keys);
    void onSavePointChanges(Kestrune::KeyIndexes const& keys);
    void onInsertNewPoint(Kestrune::KeyIndexes const& keys);
    void onSaveAsNewShunt(Kestrune::KeyIndexes const& keys);
    void onShuntSortTypeIndexChanged(QModelIndex const& index);
    void onToggleSortByShuntInformation(Kestrune::KeyIndexes const& keys);

signals:
    void shuntSortTypeChanged(INTERNATIONAL_STRING sortType);
    void propertiesChanged(QString const& shuntProperties);
    void shuntHighlightedItemChanged(int index);
    void shuntDataChanged();
    void shuntListChangeBegin();
    void shuntListChangeEnd();
    void acDcDiffListChangeBegin();
    void acDcDiffListChangeEnd();
    void acDcDiffMenuChanged(bool isEmpty);

private:
    // The lower bound is tested too because -1 can arrive as an index. With three shunts 0 to 2
    // pass and 3 fails; with an empty list even 0 fails, which is the state before the list is
    // filled.
    bool isInList(int index) const { return index >= 0 && index < m_shunts.size(); }
    // Stores a changed field of the highlighted shunt and announces it.
    template <typename Value>
    MRESULT setHighlightedField(Value ShuntData::*field, Value const& value);
    // The member pointer picks which half of a point to edit, so frequency and factor share one
    // routine. The caller makes the range test and hands in its outcome with the code that reports
    // a failure.
    MRESULT setEditedPointField(double AcDcDifferenceInfo::*field, double value, MRESULT outOfRange, bool isValid);
    void sortShuntList();
    void sortAcDcDifferences();
    void emitSelectionChanged();
    void reportSaveResult(MRESULT result);

    PrimaryOperation* m_pAciShuntOperation = nullptr;
    PrimaryOperation* m_pDciShuntOperation = nullptr;
    SORT_SHUNT m_sortType = SORT_ASSET_NUMBER;
    std::unique_ptr<ShuntFormat> m_pFormat;
    QList<ShuntData> m_shunts;
    // A position, not an identity: sorting or deleting can bring a different shunt to the same
    // number, so code that reorders m_shunts must adjust this and m_highlightedIndex.
    int m_selectedIndex = 0;
    int m_highlightedIndex = 0;
    int m_acDcDifferenceIndex = 0;
    // Kept apart from m_shunts so that a half-entered point is not part of any shunt.
    AcDcDifferenceInfo m_newAcDcDifference;
};

} // namespace Kestrune
