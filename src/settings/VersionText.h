#pragma once
// Dotted version texts such as "7.0.0", as the registry and the data sets
// record them, and their comparison.

#include <cstdint>
#include <string_view>

namespace rendo::settings {

// Major, minor and revision written one after the other with at least two
// digits each ("7.0.0" gives 70000, "7.10.3" gives 71003, "7" gives 70000).
// Missing parts and parts that are not plain decimal numbers count as 0;
// a text of more than three parts, or an empty one, gives 0. A part of more
// than six digits is taken as no number.
std::int64_t VersionNumber(std::string_view text);

// True when `version` is a version at all (its number is above 0) and is
// not older than `required`. Parts are compared one by one, so a part of
// three digits still orders correctly.
bool IsVersionAtLeast(std::string_view version, std::string_view required);

} // namespace rendo::settings
