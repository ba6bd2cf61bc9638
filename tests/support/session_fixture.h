// Where the core's test fixtures start: a session of the English build whose windows a FakeHost
// plays. Base is ::testing::Test, or ::testing::TestWithParam<T> for a parametrized suite.
#pragma once

#include <gtest/gtest.h>

#include "core/session/session.h"
#include "tests/support/fake_host.h"

namespace lumik::testing {

template <class Base = ::testing::Test>
class SessionFixture : public Base {
protected:
    Session session{englishCatalogue()};
    FakeHost fake{session};
    Host host = fake.host();
};

}  // namespace lumik::testing
