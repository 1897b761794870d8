/*
 * Writes files of chosen sizes into a temporary directory and reads them back through
 * UserFile::Read with a cap of 1000 bytes. A refused read must throw UserFileError with the path
 * and the cap in its text. The wording of sizes is then checked by itself.
 */
#include "platform/io/user_file.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "support/test_support.h"

namespace cd::test {
namespace {

using ::testing::HasSubstr;

// The cap is the most a file may hold: exactly that much reads, one byte more does not.
TEST(UserFile, ReadsARegularFileUpToItsCapAndNamesTheFileWhenItRefuses) {
    TempDir dir;
    struct Case {
        size_t bytes;
        bool reads;
    };
    for (const Case& c : {Case{0, true}, Case{1000, true}, Case{1001, false}, Case{200000, false}}) {
        SCOPED_TRACE(c.bytes);
        const auto file = dir / "f.txt";
        WriteFile(file, std::string(c.bytes, 'x'));
        if (c.reads) {
            EXPECT_EQ(UserFile::Read(file, 1000).size(), c.bytes);
        } else {
            try {
                UserFile::Read(file, 1000);
                // Reached when Read returns without throwing; without it a missing refusal would
                // go unnoticed.
                ADD_FAILURE() << "read past its cap";
            } catch (const UserFileError& e) {
                EXPECT_THAT(e.what(),
                            HasSubstr("cannot read '" + file.string() + "': it is larger than the 1000 bytes"));
            }
        }
    }
    EXPECT_EQ(UserFile::SizeText(64u << 20), "64 MiB");
    EXPECT_EQ(UserFile::SizeText(2048), "2 KiB");
}

}  // namespace
}  // namespace cd::test
