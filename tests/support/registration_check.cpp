#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "platform/core/component_registry.h"
#include "support/test_support.h"

namespace cd::test {
namespace {

// A type registers from a static initialiser in its own .cpp, which nothing references: a link
// that drops that file loses the type for every scene file, silently. Linked into every test program.
TEST(ProgramCheck, EveryComponentTypeOfTheSourcesIsRegistered) {
    std::set<std::string> expected = ComponentTypesInSources();
    ASSERT_GT(expected.size(), 10u) << "the scan of the sources found too few registrations";
    std::set<std::string> missing;
    for (const std::string& name : expected)
        if (!ComponentRegistry::Find(name)) missing.insert(name);
    EXPECT_THAT(missing, ::testing::IsEmpty());
}

}  // namespace
}  // namespace cd::test
