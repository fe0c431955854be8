#include "settings/ProgramInfo.h"

#include <gtest/gtest.h>

#include <sstream>
#include <vector>

namespace rendo::settings {
namespace {

TEST(ProgramInfoTest, VersionIsTheBuildsProjectVersion)
{
    EXPECT_EQ(ProductVersion(), RENDO_EXPECTED_VERSION);
}

TEST(ProgramInfoTest, VersionIsAnsweredOnlyForAFirstArgumentVersion)
{
    struct Case {
        std::vector<const char*> args;
        bool answered;
    } cases[] = {
        {{"prog", "--version"}, true},
        {{"prog", "--version", "--help"}, true},
        {{"prog"}, false},
        {{"prog", "--help"}, false},
        {{"prog", "--output", "--version"}, false},  // a file called --version
        {{"prog", "-version"}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.size() > 1 ? c.args[1] : "(none)");
        std::ostringstream out;
        EXPECT_EQ(AnswerVersion("rendo-export", static_cast<int>(c.args.size()), c.args.data(), out), c.answered);
        EXPECT_EQ(out.str(), c.answered ? "rendo-export (rendo) " RENDO_EXPECTED_VERSION "\n" : "");
    }
}

TEST(ProgramInfoTest, EnvironmentHelpKeepsTheOrderGivenAndShowsUnknownNames)
{
    EXPECT_EQ(EnvironmentHelp({"TEMP", "RENDO_DOCUMENTS", "RENDO_NO_SUCH"}),
              "Environment:\n"
              "  TEMP              temporary folder\n"
              "  RENDO_DOCUMENTS   the user's documents folder (default: the XDG documents\n"
              "                    folder, else $HOME)\n"
              "  RENDO_NO_SUCH     \n");
}

} // namespace
} // namespace rendo::settings
