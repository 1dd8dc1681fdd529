// The indexed matcher against the plain walk through the whole table.
#include "ScpiTestSupport.h"
#include "native_table.h"

#include <gtest/gtest.h>

TEST(ScpiDifferential, IndexAndReferenceAgreeOnRandomNativeMessages)
{
    RandomMessages messages(&SCPI_NativeTable, 20240);
    unsigned failures = 0;
    // Stops after ten differing messages, so that one systematic difference does not flood the
    // log. ADD_FAILURE does not end the test, which lets the loop gather several examples.
    for (int i = 0; i < 100000 && failures < 10; ++i) {
        const std::string message = messages.next();
        const std::string differences = differencesOnMessage(&SCPI_NativeTable, message);
        if (!differences.empty()) {
            ++failures;
            ADD_FAILURE() << "message \"" << message << "\"\n" << differences;
        }
    }
}
