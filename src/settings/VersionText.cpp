/*
 * Splits dotted version texts into at most three non-negative parts, then either packs them into
 * one integer or compares the part arrays directly. splitVersion feeds both public functions,
 * partValue turns each piece into a number, and digitsOf widens the packing step for parts of
 * three or more digits.
 */
#include "settings/VersionText.h"

#include <algorithm>
#include <array>
#include <optional>
#include <string>

namespace rendo::settings {

namespace {

// Six digits keep the packed number in range: 999999 for every part packs to about 10^18, below
// the int64_t limit.
constexpr std::size_t kMaxPartDigits = 6;

using Parts = std::array<std::int64_t, 3>;

std::int64_t partValue(std::string_view part)
{
    if (part.empty() || part.size() > kMaxPartDigits)
        return 0;
    std::int64_t value = 0;
    for (char c : part) {
        if (c < '0' || c > '9')
            return 0;
        value = value * 10 + (c - '0');
    }
    return value;
}

// nullopt for a text of more than three parts.
std::optional<Parts> splitVersion(std::string_view text)
{
    Parts parts{0, 0, 0};
    std::size_t index = 0;
    for (;;) {
        if (index == parts.size())
            return std::nullopt;
        std::size_t dot = text.find('.');
        parts[index++] = partValue(text.substr(0, dot));
        if (dot == std::string_view::npos)
            return parts;
        text.remove_prefix(dot + 1);
    }
}

// Smallest power of ten above n, and at least 10: 3 gives 10, 10 gives 100 and 123 gives 1000.
std::int64_t digitsOf(std::int64_t n)
{
    std::int64_t scale = 10;
    while (n >= scale)
        scale *= 10;
    return scale;
}

} // namespace

std::int64_t VersionNumber(std::string_view text)
{
    std::optional<Parts> parts = splitVersion(text);
    if (!parts)
        return 0;
    std::int64_t number = (*parts)[0];
    for (std::size_t i = 1; i < parts->size(); ++i) {
        std::int64_t part = (*parts)[i];
        number = number * std::max<std::int64_t>(100, digitsOf(part)) + part;
    }
    return number;
}

bool IsVersionAtLeast(std::string_view version, std::string_view required)
{
    std::optional<Parts> have = splitVersion(version);
    if (!have || *have == Parts{0, 0, 0})
        return false;
    std::optional<Parts> need = splitVersion(required);
    // std::array compares part by part, so 7.10.0 is above 7.9.9; a required text of more than
    // three parts counts as 0.0.0, which every real version passes.
    return *have >= need.value_or(Parts{0, 0, 0});
}

} // namespace rendo::settings
