// The suite parent of the skinned-control tests; kept apart from the
// fixtures so that the benchmark, which has no test framework, can use those.
#pragma once

#include <gtest/gtest.h>

#include "tests/controls/ControlsFixtures.h"

namespace controls_fixtures {

// A test suite whose controls live in one logging parent window. One parent
// for the suite: destroying a shown top-level window costs Wine a two-second
// wait on a display without a window manager.
class ParentedControlsTest : public ::testing::Test {
public:
    static void SetUpTestSuite()
    {
        parent = new CLoggingParent;
        if (!parent->Create(RECT{100, 100, 400, 300})) {
            delete parent;
            parent = nullptr;
        }
    }
    static void TearDownTestSuite()
    {
        if (parent)
            parent->DestroyWindow();
        delete parent;
        parent = nullptr;
    }

protected:
    static inline CLoggingParent* parent = nullptr;
};

}  // namespace controls_fixtures
