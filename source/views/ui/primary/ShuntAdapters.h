#pragma once

#include "ModelAdapterBase.h"

namespace Kestrune {

// The screens of the shunt functions, created by the shunt operations on
// first use.

// The stored shunts, for choosing the one to measure with.
class SelectShuntAdapter : public ModelAdapterBase
{
    Q_OBJECT
public:
    explicit SelectShuntAdapter(QObject* parent = nullptr);

public slots:
    void onShuntSortTypeChanged();
    void onShuntListChangeBegin();
    void onShuntListChangeEnd();
};

// The properties of the highlighted shunt.
class ManageShuntsAdapter : public ModelAdapterBase
{
    Q_OBJECT
public:
    explicit ManageShuntsAdapter(QObject* parent = nullptr);
};

// The AC-DC difference points of the highlighted shunt.
class ShuntAcDcDifferenceAdapter : public ModelAdapterBase
{
    Q_OBJECT
public:
    explicit ShuntAcDcDifferenceAdapter(QObject* parent = nullptr);

public slots:
    void onAcDcDiffListChangeBegin();
    void onAcDcDiffListChangeEnd();
};

// The editor of one AC-DC difference point.
class EditAcDcDifferenceAdapter : public ModelAdapterBase
{
    Q_OBJECT
public:
    explicit EditAcDcDifferenceAdapter(QObject* parent = nullptr);
};

// The entry of a new AC-DC difference point.
class InsertAcDcDifferencesAdapter : public ModelAdapterBase
{
    Q_OBJECT
public:
    explicit InsertAcDcDifferencesAdapter(QObject* parent = nullptr);
};

} // namespace Kestrune
