#pragma once
// The Firebird server of the client/server tests, as scripts/firebird-server.sh
// announces it: RENDO_TEST_FB_SERVER is "host" or "host/port" (Firebird's own
// form, so "host/port:path" and "host/port:service_mgr" name its files and
// services), RENDO_TEST_FB_PASSWORD is SYSDBA's password.

#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

namespace rendo::test {

struct TestServer {
    std::string server;
    std::string password;

    // The same server reached through another host name, its port kept.
    std::string onHost(std::string_view hostName) const
    {
        const auto slash = server.find('/');
        return std::string(hostName) + (slash == std::string::npos ? "" : server.substr(slash));
    }
};

// Empty when no test server is set: the tests that need one are skipped.
inline std::optional<TestServer> testServer()
{
    const char* server = std::getenv("RENDO_TEST_FB_SERVER");
    if (!server || !*server)
        return std::nullopt;
    const char* password = std::getenv("RENDO_TEST_FB_PASSWORD");
    return TestServer{server, password ? password : ""};
}

} // namespace rendo::test
