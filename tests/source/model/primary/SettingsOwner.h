#pragma once

#include "FunctionManager.h"
#include "primary/PrimaryOperation.h"

#include <QObject>
#include <QStringList>

#include <gtest/gtest.h>

namespace Testing {

// A primary operation of any function that only owns settings groups: no
// ranges, no reading, and a resolution index the test chooses.
class SettingsOwner : public Kestrune::PrimaryOperation
{
public:
    explicit SettingsOwner(Kestrune::FunctionManager::FUNCTION function)
        : PrimaryOperation(function)
    {
    }
    SettingsOwner(Kestrune::FunctionManager::FUNCTION function,
        Kestrune::AcquisitionSettings::APERTURE_SETTINGS const& settings)
        : PrimaryOperation(function, settings)
    {
    }

    Kestrune::MRESULT reconfigure(double, double) override { return Kestrune::MR_NOT_SUPPORTED; }
    QString remoteFunctionName() const override { return QString(); }
    Kestrune::FormattedReading* primaryReading() const override { return nullptr; }
    Kestrune::DevorizeRanges* rangingTables() const override { return nullptr; }
    uint8_t resolutionAsIndex() const override { return m_resolutionIndex; }

    uint8_t m_resolutionIndex = 0;
};

// A bare function manager (no operations of its own) that records the
// hardware-update brackets, for settings groups tested on their own.
class SettingsOwnerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_pManager = new Kestrune::FunctionManager;
        Kestrune::FunctionManager::m_pInstance = m_pManager;
        QObject::connect(m_pManager, &Kestrune::FunctionManager::beginHardwareUpdate, m_pManager,
            [this] { m_events.append(QStringLiteral("begin")); });
        QObject::connect(m_pManager, &Kestrune::FunctionManager::endHardwareUpdate, m_pManager,
            [this] { m_events.append(QStringLiteral("end")); });
    }

    void TearDown() override
    {
        delete m_pManager;
        Kestrune::FunctionManager::m_pInstance = nullptr;
    }

    // Enables the owner and forgets what that sent.
    void activate(SettingsOwner& owner)
    {
        owner.initialize();
        owner.setEnabled();
        m_events.clear();
    }

    QStringList takeEvents()
    {
        QStringList events;
        events.swap(m_events);
        return events;
    }

    Kestrune::FunctionManager* m_pManager = nullptr;
    QStringList m_events;
};

} // namespace Testing
