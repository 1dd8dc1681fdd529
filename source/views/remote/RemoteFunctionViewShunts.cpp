// The external shunt list: its records, order and selection, and the AC-DC
// difference points, with the text forms the shunt queries answer.
#include "RemoteFunctionView.h"

#include "RemoteManager.h"
#include "queue/QueryResponse.h"
#include "setup/ShuntPropertyList.h"

#include <QString>

#include <initializer_list>

namespace Kestrune {
namespace {

using Shunts = ShuntPropertyList;

// The coefficient and the AC-DC difference are kept in millionths.
constexpr double PER_MILLIONTH = 1e-6;

// Called on the calling thread while an action is being built. The list is passed in as the
// action's target, so the lambdas below work on the pointer they are given and capture only plain
// values.
Shunts* shunts()
{
    return Shunts::instance();
}

// A string response: an embedded double quote is doubled.
std::string quoted(QString const& text)
{
    // The enclosing quotes are added outside the loop, so they are never doubled themselves: ab"c
    // becomes "ab""c", and an empty text becomes just the two enclosing quotes.
    std::string response = "\"";
    for (char c : text.toStdString()) {
        response += c;
        if (c == '"')
            response += c;
    }
    return response + '"';
}

std::string joined(std::initializer_list<std::string> items)
{
    std::string text;
    for (std::string const& item : items) {
        // The comma depends on the text so far, not on the position, so an empty first item would
        // lose its separator. The callers here start with a number or a quoted text, which is
        // never empty; a later empty item still keeps its comma.
        if (!text.empty())
            text += ',';
        text += item;
    }
    return text;
}

std::string nr3(double value, uint8_t digits)
{
    return QueryResponse::toNR3(value, digits);
}

} // namespace

short RemoteFunctionView::selectShunt(unsigned int index)
{
    return reported(
        setterAction<Shunts>(shunts(), [index](Shunts* list) { return list->setSelectedShuntRemotely(int(index)); }));
}

short RemoteFunctionView::addShunt(ShuntData const& record)
{
    // The lambda captures its own copy of the record, so the action does not depend on the
    // caller's reference staying valid.
    return reported(
        setterAction<Shunts>(shunts(), [record](Shunts* list) { return list->validateAndAddProperties(record); }));
}

short RemoteFunctionView::modifyShunt(ShuntData const& record, unsigned int index)
{
    return reported(setterAction<Shunts>(
        shunts(), [record, index](Shunts* list) { return list->validateAndModifyProperties(record, int(index)); }));
}

short RemoteFunctionView::removeShunt(unsigned int index)
{
    return reported(setterAction<Shunts>(shunts(), [index](Shunts* list) { return list->deleteShunt(int(index)); }));
}

short RemoteFunctionView::addShuntAcDcDifference(AcDcDifferenceInfo const& point)
{
    return reported(
        setterAction<Shunts>(shunts(), [point](Shunts* list) { return list->validateAndAddAcDcDifference(point); }));
}

short RemoteFunctionView::removeShuntAcDcDifference(unsigned int index)
{
    return reported(setterAction<Shunts>(
        shunts(), [index](Shunts* list) { return list->deleteAcDcDifferencesPoint(int(index)); }));
}

short RemoteFunctionView::setShuntListOrder(unsigned char index)
{
    // The choice is translated before an action exists. A negative result is an error code and
    // goes straight back to the caller, leaving the list untouched; only a valid order may be cast
    // to the enum.
    const int order = RemoteHelpers::mapIndexToShuntSortingOrder(index);
    if (order < 0)
        return short(order);
    return reported(setterAction<Shunts>(
        shunts(), [order](Shunts* list) { return list->setShuntSortType(Shunts::SORT_SHUNT(order)); }));
}

std::string RemoteFunctionView::shuntlistOrderAsString() const
{
    return RemoteHelpers::mapShuntSortingOrderToString(
        requested<int>(getterAction<int, Shunts>(shunts(), [](Shunts* list) { return int(list->shuntSortType()); })));
}

unsigned int RemoteFunctionView::shuntCount() const
{
    // Converted to unsigned inside the lambda, so that indexedShuntDescription can compare it with
    // its unsigned index without mixing signs.
    return requested<unsigned int>(getterAction<unsigned int, Shunts>(
        shunts(), [](Shunts* list) { return unsigned(list->totalNumberOfShunts()); }));
}

std::string RemoteFunctionView::shuntCountAsString() const
{
    return std::to_string(shuntCount());
}

unsigned int RemoteFunctionView::shuntAcDcDifferenceCount() const
{
    // No shunt index is passed: the list answers for its own current selection, so the count can
    // change after selectShunt.
    return requested<unsigned int>(getterAction<unsigned int, Shunts>(
        shunts(), [](Shunts* list) { return unsigned(list->selectedAcDcDifferenceCount()); }));
}

std::string RemoteFunctionView::shuntAcDcDifferenceCountAsString() const
{
    return std::to_string(shuntAcDcDifferenceCount());
}

std::string RemoteFunctionView::selectedShuntAsString() const
{
    return std::to_string(
        requested<int>(getterAction<int, Shunts>(shunts(), [](Shunts* list) { return list->selectedShuntIndex(); })));
}

std::string RemoteFunctionView::shuntDescriptionAsString() const
{
    // Shares formatShuntDescription with the indexed query, so both give the fields in the same
    // order.
    return formatShuntDescription(requested<ShuntData>(
        getterAction<ShuntData, Shunts>(shunts(), [](Shunts* list) { return list->selectedProperties(); })));
}

short RemoteFunctionView::indexedShuntDescription(ShuntData& out, unsigned int index) const
{
    // Indexes start at 0: with three shunts, 2 is the last one accepted and 3 is refused. An empty
    // list refuses even 0. On refusal out keeps its previous contents.
    if (index >= shuntCount())
        return Shunts::SHUNT_NOT_AVAILABLE;
    out = requested<ShuntData>(
        getterAction<ShuntData, Shunts>(shunts(), [index](Shunts* list) { return list->properties(int(index)); }));
    return 0;
}

short RemoteFunctionView::indexedShuntDescriptionAsString(std::string& out, unsigned int index) const
{
    ShuntData record;
    const short result = indexedShuntDescription(record, index);
    // Unlike the record form above, this one writes out in both cases: on a negative result the
    // record was never filled, so a fixed text replaces it while the code is still returned.
    out = result < 0 ? RemoteHelpers::inValidProgramMnemonicString() : formatShuntDescription(record);
    return result;
}

// A point past the list reads as zeros.
std::string RemoteFunctionView::formatShuntAcDcDifferenceAsString(unsigned int index) const
{
    const AcDcDifferenceInfo point = requested<AcDcDifferenceInfo>(getterAction<AcDcDifferenceInfo, Shunts>(
        shunts(), [index](Shunts* list) { return list->acDcDifference(int(index)); }));
    // The index is echoed first so the reader can match the point. A stored difference of 25
    // millionths is sent as 0.000025, while the frequency is not scaled.
    return joined({std::to_string(index), nr3(point.Frequency, 8), nr3(point.AcDcDiff * PER_MILLIONTH, 8)});
}

std::string RemoteFunctionView::formatShuntList(ShuntData const& record, unsigned int index) const
{
    // A short form for listings, led by the index and leaving out the resistance and power fields.
    // It uses only the record it is given and makes no request.
    return joined({std::to_string(index), quoted(record.AssetNumber), nr3(record.MaximumCurrent, 8),
                   quoted(record.Manufacturer), quoted(record.Model), quoted(record.SerialNumber)});
}

std::string RemoteFunctionView::formatShuntDescription(ShuntData const& record) const
{
    // The field order is part of the response format: four quoted texts, then four numbers. Only
    // the coefficient is scaled, so a stored 150 is sent as 0.00015.
    return joined({quoted(record.AssetNumber), quoted(record.Manufacturer), quoted(record.Model),
                   quoted(record.SerialNumber), nr3(record.ResistanceValue, 1), nr3(record.MaximumCurrent, 8),
                   nr3(record.PowerRefLevel, 1), nr3(record.PowerCoefficient * PER_MILLIONTH, 8)});
}

} // namespace Kestrune
