// Stands in for the calling program: listens at a handle's endpoint and
// prints what the wizard sends, one datagram a line, until the completion
// message arrives.

#include "platform/CallerWindow.h"
#include "settings/ProgramInfo.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <exception>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>

namespace {

volatile std::sig_atomic_t stopRequested = 0;

void requestStop(int)
{
    stopRequested = 1;
}

template <typename T>
std::optional<T> parseDecimal(std::string_view text)
{
    T value{};
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || text.empty())
        return std::nullopt;
    return value;
}

int usage(std::ostream& out, int status)
{
    out << "Usage: rendo-caller-peer HANDLE [TIMEOUT_SECONDS]\n"
           "Listens at the endpoint of window handle HANDLE and prints each message the wizard\n"
           "sends, one a line, until \"post ...\" arrives (exit 0) or TIMEOUT_SECONDS pass\n"
           "(exit 1; without a timeout it waits until interrupted). The endpoint's folder follows\n"
           "RENDO_CALLER_DIR, then XDG_RUNTIME_DIR.\n"
           "\n"
           "Options:\n"
           "  --help      print this text and exit\n"
           "  --version   print the version and exit\n";
    return status;
}

} // namespace

int main(int argc, char** argv)
{
    using namespace std::chrono;
    if (rendo::settings::AnswerVersion("rendo-caller-peer", argc, argv, std::cout))
        return 0;
    if (argc == 2 && std::string_view(argv[1]) == "--help")
        return usage(std::cout, 0);
    if (argc < 2 || argc > 3)
        return usage(std::cerr, 2);
    auto handle = parseDecimal<std::int64_t>(argv[1]);
    if (!handle || *handle == 0) {
        std::cerr << "rendo-caller-peer: HANDLE must be a decimal integer other than 0\n";
        return 2;
    }
    std::optional<steady_clock::time_point> deadline;
    if (argc == 3) {
        auto seconds = parseDecimal<std::uint32_t>(argv[2]);
        if (!seconds) {
            std::cerr << "rendo-caller-peer: TIMEOUT_SECONDS must be a whole number of seconds\n";
            return 2;
        }
        deadline = steady_clock::now() + std::chrono::seconds(*seconds);
    }

    // Interrupted, the endpoint's socket file must still be removed.
    struct sigaction action {};
    action.sa_handler = requestStop;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGHUP, &action, nullptr);

    try {
        auto endpoint = rendo::platform::CallerEndpoint::Listen(*handle);
        std::cerr << "rendo-caller-peer: listening on " << endpoint.Path().string() << std::endl;
        // Short waits, so that a signal ends the loop soon.
        const milliseconds slice(200);
        while (!stopRequested) {
            milliseconds wait = slice;
            if (deadline) {
                auto left = ceil<milliseconds>(*deadline - steady_clock::now());
                if (left.count() <= 0)
                    break;
                wait = std::min(wait, left);
            }
            std::optional<std::string> message = endpoint.Receive(wait);
            if (!message)
                continue;
            std::cout << *message << std::endl;
            if (message->starts_with("post "))
                return 0;
        }
    } catch (const std::exception& e) {
        std::cerr << "rendo-caller-peer: " << e.what() << '\n';
        return 2;
    }
    std::cerr << "rendo-caller-peer: no completion message arrived\n";
    return 1;
}
