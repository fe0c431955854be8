#pragma once
// Another program that holds a database open through its own engine, as the
// source product or a second copy of a tool would: isql-fb, attached until
// the object is dropped.

#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace rendo::test {

class OtherProgramHolding {
public:
    OtherProgramHolding(const std::filesystem::path& database, const std::filesystem::path& marker)
    {
        int in[2];
        if (::pipe(in) != 0)
            throw std::runtime_error("pipe");
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, in[0], 0);
        posix_spawn_file_actions_addclose(&actions, in[1]);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        std::vector<std::string> args = {"isql-fb", "-user", "SYSDBA", "-q", database.string()};
        std::vector<char*> argv;
        for (auto& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        const int rc = ::posix_spawnp(&pid_, "isql-fb", &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        ::close(in[0]);
        toChild_ = in[1];
        if (rc != 0)
            throw std::runtime_error("isql-fb cannot be started");
        // The marker appears once it has the database open.
        const std::string script = "SELECT 1 FROM RDB$DATABASE;\nSHELL touch " + marker.string() + ";\n";
        if (::write(toChild_, script.data(), script.size()) != static_cast<ssize_t>(script.size()))
            throw std::runtime_error("isql-fb does not listen");
        for (int i = 0; i < 400 && !std::filesystem::exists(marker); ++i)
            ::usleep(50 * 1000);
        if (!std::filesystem::exists(marker))
            throw std::runtime_error("isql-fb did not open the database");
    }
    ~OtherProgramHolding()
    {
        ::close(toChild_);
        int status = 0;
        ::waitpid(pid_, &status, 0);
    }

private:
    pid_t pid_ = 0;
    int toChild_ = -1;
};

} // namespace rendo::test
