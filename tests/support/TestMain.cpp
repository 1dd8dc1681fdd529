// Shared main of the test programs: the program's own application class on
// the offscreen display, then GoogleTest. The whole program runs in a
// temporary root unless the caller names one, so no test reaches the real
// instrument paths, and each test starts with the error reporting as the
// program has it at start.
#include "Errors.h"
#include "KestruneApplication.h"
#include "support/TemporaryRoot.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>

namespace {

class FreshErrorReporting : public ::testing::EmptyTestEventListener
{
    void OnTestStart(::testing::TestInfo const&) override { Kestrune::resetErrorReporting(); }
};

} // namespace

int main(int argc, char** argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    std::unique_ptr<Testing::TemporaryRoot> root;
    if (!qEnvironmentVariableIsSet("KESTRUNE_ROOT"))
        root = std::make_unique<Testing::TemporaryRoot>();
    KestruneApplication application(argc, argv);
    ::testing::InitGoogleMock(&argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append(new FreshErrorReporting);
    return RUN_ALL_TESTS();
}
