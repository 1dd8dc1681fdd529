#pragma once

#include "setup/Capabilities.h"
#include "support/TemporaryRoot.h"

#include <gtest/gtest.h>

#include <memory>

namespace Testing {

// A Capabilities instance whose model the test chooses.
class ModelFixture : public ::testing::Test
{
protected:
    ModelFixture()
        : m_pCapabilities(std::make_unique<Kestrune::Capabilities>())
    {
        Kestrune::Capabilities::m_pInstance = m_pCapabilities.get();
    }

    ~ModelFixture() override { Kestrune::Capabilities::m_pInstance = nullptr; }

    void setModel(bool is6170A)
    {
        m_pCapabilities->setModelNumberAsEnumeration(
            is6170A ? Kestrune::Capabilities::MODEL_6170A : Kestrune::Capabilities::MODEL_6130A);
    }

private:
    TemporaryRoot m_root;
    std::unique_ptr<Kestrune::Capabilities> m_pCapabilities;
};

} // namespace Testing
