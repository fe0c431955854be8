/*
 * Turns the rendo-demo argument list into a DemoCommandLine. It walks the arguments once and
 * throws DemoInstallationError on the first bad one.
 */
#include "demo/DemoCommandLine.h"

#include <charconv>
#include <cstdint>
#include <system_error>

namespace rendo::demo {

namespace {

// Accepts only a whole string of decimal digits. An empty text, a leading sign or trailing
// characters such as "12x" fail, and from_chars itself fails on values beyond the uint64 range.
bool parseNumber(const std::string& text, std::uint64_t& out)
{
    if (text.empty() || text.front() == '+' || text.front() == '-')
        return false;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc() && end == text.data() + text.size();
}


} // namespace

DemoCommandLine ParseDemoCommandLine(const std::vector<std::string>& args)
{
    DemoCommandLine cl;
    for (std::size_t i = 0; i < args.size(); ++i) {
        std::string arg = args[i];
        std::string value;
        bool hasValue = false;
        // Only arguments beginning with "--" may carry "=value": "--assets=5" splits into
        // "--assets" and "5". By contrast, "-h=1" stays whole and is rejected as unknown.
        if (const auto eq = arg.find('='); arg.rfind("--", 0) == 0 && eq != std::string::npos) {
            value = arg.substr(eq + 1);
            arg.resize(eq);
            hasValue = true;
        }
        // Returns the inline value if there is one; otherwise it consumes the next argument,
        // advancing i so the loop skips it. A missing next argument throws.
        const auto take = [&]() -> std::string {
            if (hasValue)
                return value;
            if (i + 1 >= args.size())
                throw DemoInstallationError(arg + " needs a value");
            return args[++i];
        };
        // Both range ends are inclusive: with max 5, "5" passes and "6" throws.
        const auto number = [&](std::uint64_t max) {
            const std::string text = take();
            std::uint64_t n = 0;
            if (!parseNumber(text, n) || n > max)
                throw DemoInstallationError(arg + ": not a number from 0 to " + std::to_string(max) + ": " + text);
            return n;
        };
        if (arg == "--help" || arg == "-h") {
            cl.help = true;
        } else if (arg == "--root") {
            cl.root = take();
            cl.rootGiven = true;
            if (cl.root.empty())
                throw DemoInstallationError("--root needs a folder");
        } else if (arg == "--assets") {
            cl.assets = static_cast<int>(number(kDemoMaxAssets));
        } else if (arg == "--companies") {
            cl.companies = static_cast<int>(number(kDemoDataAreas));
            if (cl.companies < 1)
                throw DemoInstallationError("--companies: at least one company");
        } else if (arg == "--seed") {
            cl.seed = number(UINT64_MAX);
        } else if (arg == "--force" && !hasValue) {
            cl.force = true;
        } else {
            throw DemoInstallationError("unknown argument: " + args[i]);
        }
    }
    return cl;
}

} // namespace rendo::demo
