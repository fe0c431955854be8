#include "app/DataCommand.h"
#include "settings/ProgramInfo.h"

#include <atomic>
#include <csignal>
#include <iostream>
#include <thread>

#include <pthread.h>
#include <unistd.h>

int main(int argc, char** argv)
{
    if (rendo::settings::AnswerVersion("rendo-data", argc, argv, std::cout))
        return 0;
    // SIGINT and SIGTERM are taken by a thread of their own and only ask the
    // run to stop at its next step, which removes what it began. Blocked
    // before the database engine starts its threads, they never reach the
    // engine's own handlers, which would end the process halfway.
    static std::atomic<bool> stop{false};
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);
    std::thread([signals] {
        int signal = 0;
        while (sigwait(&signals, &signal) == 0)
            stop = true;
    }).detach();

    rendo::app::DataCommandIo io{std::cout, std::cerr, ::isatty(STDERR_FILENO) == 1, [] { return stop.load(); }};
    return rendo::app::RunDataCommand({argv + 1, argv + argc}, io);
}
