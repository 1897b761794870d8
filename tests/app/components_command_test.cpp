#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <string>

#include "support/test_support.h"

namespace cd::test {
namespace {

// The executable links the game as the release build does; a registration its link drops would
// leave scene files naming that type unloadable.
TEST(ComponentsCommand, ListsEveryComponentTypeOfTheSources) {
    GameRun r = RunGame("components");
    ASSERT_EQ(r.exitCode, 0) << r.output;
    std::set<std::string> listed;
    std::istringstream lines(r.output);
    for (std::string line; std::getline(lines, line);) listed.insert(line);
    EXPECT_EQ(listed, ComponentTypesInSources());
}

}  // namespace
}  // namespace cd::test
