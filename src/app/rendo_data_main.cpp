#include "app/DataCommand.h"

#include <csignal>
#include <iostream>

#include <unistd.h>

namespace {

volatile std::sig_atomic_t stopSignal = 0;

extern "C" void requestStop(int signal)
{
    stopSignal = signal;
}

} // namespace

int main(int argc, char** argv)
{
    // An interrupted run stops at its next step and removes what it began.
    struct sigaction action {};
    action.sa_handler = requestStop;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);

    rendo::app::DataCommandIo io{std::cout, std::cerr, ::isatty(STDERR_FILENO) == 1,
                                 [] { return stopSignal != 0; }};
    return rendo::app::RunDataCommand({argv + 1, argv + argc}, io);
}
