/*
 * Checks that Log::Dev lines get through only while the development flag is set, and that a
 * LogCapture still receives lines with the console switched off.
 */
#include "platform/core/log.h"

#include <gtest/gtest.h>

#include "platform/core/app_static.h"

namespace cd {

TEST(Log, DevelopmentLinesOnlyInDevelopmentBuilds) {
    LogCapture capture;
    Log::SetConsoleEnabled(false);
    Log::SetDevelopmentBuild(false);
    Log::Dev("hidden");
    Log::SetDevelopmentBuild(true);
    Log::Dev("shown");
    Log::Warningf("n={}", 3);
    Log::SetDevelopmentBuild(false);
    EXPECT_FALSE(capture.Contains("hidden"));
    EXPECT_TRUE(capture.Contains(LogLevel::Info, "shown"));
    EXPECT_TRUE(capture.Contains(LogLevel::Warning, "n=3"));
}

}  // namespace cd
