// The fixture of every core test: the core's wiring (core_wiring.h: the core over fakes of the
// window and the simulated panel on a virtual clock) as a GoogleTest fixture, whose setup steps
// report their failures as test failures.
#pragma once

#include <gtest/gtest.h>

#include "core_wiring.h"

class CoreTest : public ::testing::Test, public CoreWiring {
protected:
    CoreTest() {
        onFailure = [](const std::string& message) { ADD_FAILURE() << message; };
    }
};
