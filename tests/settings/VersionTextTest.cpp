#include "settings/VersionText.h"

#include <gtest/gtest.h>

namespace rendo::settings {
namespace {

struct NumberCase {
    const char* name;
    const char* text;
    std::int64_t number;
};

const NumberCase kNumberCases[] = {
    {"OnePart", "7", 70000},
    {"TwoParts", "7.1", 70100},
    {"ThreeParts", "7.0.0", 70000},
    {"TwoDigitMinor", "7.10.3", 71003},
    {"TwoDigitEverything", "12.34.56", 123456},
    {"ThreeDigitRevisionIsWrittenWhole", "7.1.123", 701123},
    {"FourParts", "7.0.0.1", 0},
    {"Empty", "", 0},
    {"OnlyDots", "..", 0},
    {"TrailingDot", "7.", 70000},
    {"NotANumber", "abc", 0},
    {"NonNumberPartCountsAsZero", "7.x.5", 70005},
    {"SignIsNoNumber", "7.-1.0", 70000},
    {"SpaceIsNoNumber", "7. 1.0", 70000},
    {"HugePartIsNoNumber", "7.0.99999999999999999999", 70000},
};

TEST(VersionTextTest, VersionNumber)
{
    for (const NumberCase& c : kNumberCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(VersionNumber(c.text), c.number);
    }
}

struct AtLeastCase {
    const char* name;
    const char* version;
    const char* required;
    bool atLeast;
};

const AtLeastCase kAtLeastCases[] = {
    {"Equal", "7.0.0", "7.0.0", true},
    {"OnePartEqualsZeroMinorAndRevision", "7", "7.0.0", true},
    {"NewerRevision", "7.0.1", "7.0.0", true},
    {"OlderMajor", "6.99.99", "7.0.0", false},
    {"TwoDigitMinorIsNewer", "7.10.0", "7.9.9", true},
    {"TwoDigitMinorIsOlder", "7.9.9", "7.10.0", false},
    {"FourPartsAlwaysTooOld", "7.0.0.1", "7.0.0", false},
    {"EmptyAlwaysTooOld", "", "7.0.0", false},
    {"ZeroIsNoVersion", "0.0.0", "", false},
    {"AnythingMeetsAnEmptyRequirement", "1", "", true},
    {"ThreeDigitMinorStillOrdered", "7.100.0", "8.0.0", false},
    {"ThreeDigitRevisionNewer", "7.0.100", "7.0.99", true},
};

TEST(VersionTextTest, IsVersionAtLeast)
{
    for (const AtLeastCase& c : kAtLeastCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(IsVersionAtLeast(c.version, c.required), c.atLeast);
    }
}

} // namespace
} // namespace rendo::settings
