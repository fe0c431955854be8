// The database module's services and file operations: backup, restore and
// validation through the engine's services or the backup tool, and file
// operations on the local disk or through the database server.

#include "data/DataModule.h"

#include "data/OperationCancelled.h"
#include "data/firebird/FbError.h"
#include "data/firebird/ServiceManager.h"
#include "platform/AsciiCase.h"

#include <array>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string_view>
#include <system_error>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace fs = std::filesystem;

namespace rendo::data {
namespace {

constexpr const char* kLoopback = "127.0.0.1";
// Errors of a validation that still count as a sound database: the file
// cannot be opened at all, so there is nothing damaged to report.
constexpr std::int64_t kFbBadDatabaseParameters = 335544325;
constexpr std::int64_t kFbIoError = 335544344;

constexpr const char* kBackupFailed = "データベースのバックアップに失敗しました。";
constexpr const char* kRestoreFailed = "データベースのリストアに失敗しました。";
constexpr const char* kBackupCutShort = "バックアップファイルが途中で切れているか、壊れています。";
constexpr const char* kBackupMoveFailed = "データベースバックアップファイルのMoveに失敗しました。";
constexpr const char* kToolBackupError = "バックアップ中にエラーが発生しました。\r";
constexpr const char* kToolRestoreError = "レストア中にエラーが発生しました。\r";
constexpr const char* kToolBackupNotStarted = "バックアップツール(gbak.exe)が起動出来ませんでした。\r処理を終了します。";
constexpr const char* kToolRestoreNotStarted = "レストアツール(gbak.exe)が起動出来ませんでした。\r処理を終了します。";
constexpr const char* kToolName = "gbak";
constexpr const char* kToolLogName = "gbak.log";
constexpr const char* kPasswordMask = "********";

// --- Guard of local deletes and copies ------------------------------------

// The path a guard judges: trimmed, absolute, without "." and ".." parts
// and without a trailing separator.
fs::path guardedForm(const std::string& text)
{
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos)
        return {};
    const auto last = text.find_last_not_of(" \t\r\n");
    fs::path p = fs::path(text.substr(first, last - first + 1));
    std::error_code ec;
    if (p.is_relative()) {
        p = fs::absolute(p, ec);
        if (ec)
            return {};
    }
    p = p.lexically_normal();
    std::string s = p.string();
    while (s.size() > 1 && s.back() == '/')
        s.pop_back();
    return fs::path(s);
}

// Roots and system folders are never deleted or overwritten by a file
// operation: the root itself, every folder directly under it (where the
// operating system keeps /bin, /etc, /usr, /var and the users' homes) and
// the system folder of the settings.
bool refusedPath(const std::string& text, const fs::path& systemFolder)
{
    const fs::path p = guardedForm(text);
    if (p.empty() || p == "/")
        return true;
    if (p.parent_path() == "/")
        return true;
    if (!systemFolder.empty() && p == guardedForm(systemFolder.string()))
        return true;
    return false;
}

// Fills each "%s" of `pattern` in turn; the values are never read as patterns.
std::string fill(std::string_view pattern, std::initializer_list<std::string_view> values)
{
    std::string out;
    auto value = values.begin();
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        if (pattern[i] == '%' && i + 1 < pattern.size() && pattern[i + 1] == 's' && value != values.end()) {
            out += *value++;
            ++i;
        } else {
            out += pattern[i];
        }
    }
    return out;
}

// Copies a file so that the target is either the old file or the whole new
// one: the bytes go to a temporary file beside the target first.
void copyFileWhole(const fs::path& from, const fs::path& to)
{
    if (!fs::is_regular_file(from))
        throw fs::filesystem_error("cannot copy", from, std::make_error_code(std::errc::no_such_file_or_directory));
    const fs::path temporary =
        to.parent_path() / ("." + to.filename().string() + ".copy-" + std::to_string(::getpid()));
    try {
        fs::copy_file(from, temporary, fs::copy_options::overwrite_existing);
        fs::rename(temporary, to);
    } catch (...) {
        std::error_code ec;
        fs::remove(temporary, ec);
        throw;
    }
}

// The shell copy: a file onto a file (or into an existing folder), a folder
// with its contents; folders are created as needed and files overwritten.
void copyLocal(const fs::path& from, const fs::path& to)
{
    if (fs::is_directory(from)) {
        fs::create_directories(to);
        fs::copy(from, to, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
        return;
    }
    const fs::path target = fs::is_directory(to) ? to / from.filename() : to;
    if (target.has_parent_path())
        fs::create_directories(target.parent_path());
    copyFileWhole(from, target);
}

// Moves without replacing anything; across file systems by copy and delete.
void moveLocal(const fs::path& from, const fs::path& to)
{
    if (!fs::exists(fs::symlink_status(from)))
        throw fs::filesystem_error("cannot move", from, std::make_error_code(std::errc::no_such_file_or_directory));
    if (fs::exists(fs::symlink_status(to)))
        throw fs::filesystem_error("cannot move", from, to, std::make_error_code(std::errc::file_exists));
    std::error_code ec;
    fs::rename(from, to, ec);
    if (!ec)
        return;
    if (ec != std::errc::cross_device_link)
        throw fs::filesystem_error("cannot move", from, to, ec);
    try {
        if (fs::is_directory(from))
            fs::copy(from, to, fs::copy_options::recursive);
        else
            fs::copy_file(from, to, fs::copy_options::none);
    } catch (...) {
        std::error_code ignored;
        fs::remove_all(to, ignored);
        throw;
    }
    fs::remove_all(from);
}

// Puts a finished file in place of `to` in one step, replacing what was there.
void replaceLocal(const fs::path& from, const fs::path& to)
{
    std::error_code ec;
    fs::rename(from, to, ec);
    if (!ec)
        return;
    if (ec != std::errc::cross_device_link)
        throw fs::filesystem_error("cannot move", from, to, ec);
    copyFileWhole(from, to);
    fs::remove(from);
}

// --- The backup tool --------------------------------------------------------

// A file that only this process can read, removed again when dropped.
class PrivateFile {
public:
    PrivateFile(const fs::path& folder, std::string_view contents)
    {
        std::string pattern = (folder / "rendo-gbak-XXXXXX").string();
        const int fd = ::mkstemp(pattern.data()); // mode 0600
        if (fd < 0)
            throw std::system_error(errno, std::generic_category(), "temporary file");
        path_ = pattern;
        std::size_t done = 0;
        while (done < contents.size()) {
            const ssize_t n = ::write(fd, contents.data() + done, contents.size() - done);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0) {
                const int err = errno;
                ::close(fd);
                ::unlink(path_.c_str());
                throw std::system_error(err, std::generic_category(), "temporary file");
            }
            done += static_cast<std::size_t>(n);
        }
        ::close(fd);
    }
    ~PrivateFile() { ::unlink(path_.c_str()); }
    PrivateFile(const PrivateFile&) = delete;
    PrivateFile& operator=(const PrivateFile&) = delete;
    const fs::path& path() const { return path_; }

private:
    fs::path path_;
};

// The tool in the program folder, else the first one on PATH; empty when none.
fs::path findTool(const fs::path& programFolder)
{
    auto runnable = [](const fs::path& p) { return fs::is_regular_file(p) && ::access(p.c_str(), X_OK) == 0; };
    if (!programFolder.empty() && runnable(programFolder / kToolName))
        return programFolder / kToolName;
    const char* pathVariable = std::getenv("PATH");
    std::string_view rest = pathVariable ? pathVariable : "";
    while (!rest.empty()) {
        const auto colon = rest.find(':');
        const std::string_view dir = rest.substr(0, colon);
        if (!dir.empty() && runnable(fs::path(dir) / kToolName))
            return fs::path(dir) / kToolName;
        rest = colon == std::string_view::npos ? std::string_view() : rest.substr(colon + 1);
    }
    return {};
}

struct ToolRun {
    bool started = false;
    std::string startError;
    int exitStatus = -1; // -1: killed by a signal
    std::string output;  // what the tool wrote to stdout and stderr
};

// Runs the tool with an argument vector (no shell), its output kept aside,
// and waits for it, calling `pump` while it runs.
ToolRun runTool(const fs::path& tool, const std::vector<std::string>& args, const fs::path& tempFolder,
                const std::function<void()>& pump)
{
    ToolRun run;
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(tool.c_str()));
    for (const auto& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);

    // An anonymous file for the tool's own output.
    std::string outName = (tempFolder / "rendo-gbak-out-XXXXXX").string();
    const int outFd = ::mkstemp(outName.data());
    if (outFd >= 0)
        ::unlink(outName.c_str());

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    if (outFd >= 0) {
        posix_spawn_file_actions_adddup2(&actions, outFd, 1);
        posix_spawn_file_actions_adddup2(&actions, outFd, 2);
    } else {
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    }
    pid_t pid = 0;
    const int rc = ::posix_spawn(&pid, tool.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) {
        run.startError = std::strerror(rc);
        if (outFd >= 0)
            ::close(outFd);
        return run;
    }
    run.started = true;

    int status = 0;
    for (;;) {
        const pid_t done = ::waitpid(pid, &status, pump ? WNOHANG : 0);
        if (done == pid)
            break;
        if (done < 0 && errno != EINTR) {
            status = -1;
            break;
        }
        if (pump) {
            try {
                pump();
            } catch (...) {
                // Stopped from the pump: the tool must not go on writing.
                ::kill(pid, SIGTERM);
                while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
                }
                if (outFd >= 0)
                    ::close(outFd);
                throw;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }
    if (status != -1 && WIFEXITED(status))
        run.exitStatus = WEXITSTATUS(status);

    if (outFd >= 0) {
        std::array<char, 4096> buf{};
        off_t at = 0;
        for (;;) {
            const ssize_t n = ::pread(outFd, buf.data(), buf.size(), at);
            if (n <= 0)
                break;
            run.output.append(buf.data(), static_cast<std::size_t>(n));
            at += n;
        }
        ::close(outFd);
    }
    return run;
}

// The tool's log as the user sees it: lines broken with "\r", the password
// masked in case anything ever echoed it.
std::string presentable(std::string text, const std::string& password)
{
    if (!password.empty()) {
        for (auto at = text.find(password); at != std::string::npos; at = text.find(password, at)) {
            text.replace(at, password.size(), kPasswordMask);
            at += std::strlen(kPasswordMask);
        }
    }
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
            continue;
        out += text[i] == '\n' ? '\r' : text[i];
    }
    while (!out.empty() && out.back() == '\r')
        out.pop_back();
    return out;
}

std::string readWhole(const fs::path& file)
{
    std::string text;
    if (FILE* f = std::fopen(file.c_str(), "rb")) {
        std::array<char, 4096> buf{};
        std::size_t n = 0;
        while ((n = std::fread(buf.data(), 1, buf.size(), f)) > 0)
            text.append(buf.data(), n);
        std::fclose(f);
    }
    return text;
}

// A failure whose whole text is the message the user sees.
class ToolFailure : public std::runtime_error {
public:
    explicit ToolFailure(const std::string& message) : std::runtime_error(""), message_(message) {}
    const std::string& message() const { return message_; }

private:
    std::string message_;
};

// Runs the backup tool from `source` to `target`; throws ToolFailure when it
// reports an error and another exception when it cannot run at all.
void runBackupTool(const TSystemDef& sys, const std::function<void()>& pump, bool backup,
                   std::vector<std::string> args, const std::string& source, const std::string& target)
{
    const fs::path tool = findTool(sys.ProgramFolder);
    if (tool.empty())
        throw std::runtime_error(std::string(kToolName) + ": not found");
    const fs::path tempFolder = sys.TempFolder.empty() ? fs::temp_directory_path() : sys.TempFolder;
    const fs::path log = tempFolder / kToolLogName;
    fs::remove(log);

    if (!sys.DbUser.empty()) {
        args.push_back("-user");
        args.push_back(sys.DbUser);
    }
    // The password travels in a private file, never on the command line
    // where every user of the machine could read it.
    std::optional<PrivateFile> password;
    if (!sys.DbPassword.empty()) {
        password.emplace(tempFolder, sys.DbPassword);
        args.push_back("-fetch_password");
        args.push_back(password->path().string());
    }
    args.push_back("-y");
    args.push_back(log.string());
    args.push_back(source);
    args.push_back(target);

    const ToolRun run = runTool(tool, args, tempFolder, pump);
    password.reset();
    if (!run.started)
        throw std::runtime_error(tool.string() + ": " + run.startError);

    const std::string logText = readWhole(log);
    const bool logError = logText.find("ERROR") != std::string::npos;
    if (logError || run.exitStatus != 0) {
        std::string shown = logText;
        // A run that ended badly without a word in its log still failed.
        if (!logError && !run.output.empty())
            shown += (shown.empty() ? "" : "\n") + run.output;
        throw ToolFailure((backup ? kToolBackupError : kToolRestoreError) + presentable(shown, sys.DbPassword));
    }
}

// The root-and-system-folder guard of a delete, with its message.
bool deleteLocal(const fs::path& path, const fs::path& systemFolder, FailureReporter& reporter)
{
    if (refusedPath(path.string(), systemFolder)) {
        reporter.ShowErrorMessage(fill("ルート・システムディレクトリは、削除できません。<%s> ", {path.string()}), "",
                                  DialogType::Error);
        return false;
    }
    try {
        return fs::remove_all(path) > 0;
    } catch (const std::exception& e) {
        reporter.ShowErrorMessage(e.what(), "", DialogType::Error);
        return false;
    }
}

bool copyAllowed(const fs::path& from, const fs::path& to, const fs::path& systemFolder, FailureReporter& reporter)
{
    if (!refusedPath(from.string(), systemFolder) && !refusedPath(to.string(), systemFolder))
        return true;
    reporter.ShowErrorMessage(
        fill("指定ディレクトリ[%s->%s]の複写・移動はできません。 ", {from.string(), to.string()}), "",
        DialogType::Error);
    return false;
}

bool isDataSetDatabase(const fs::path& file, const DatabaseFileNames& files)
{
    return platform::equalsIgnoreCaseAscii(file.filename().string(), files.dataSetDatabase);
}

// A restored data set carries the operators that were in it when it was
// backed up; nobody is in a data set that was just restored. The data set
// is left detached.
bool clearOperatorsInUse(TDM& dm, const std::string& host, const fs::path& folder,
                         const std::function<void(const std::exception&)>& failed)
{
    bool cleared = false;
    try {
        if (dm.fnAccDatConnected(host, folder, false)) {
            Query query(dm.IBDatabaseDAT, dm.IBTransactionDAT);
            InOwnTransaction(dm.IBTransactionDAT, OnFailure::Rollback, [&] {
                query.SQL = {"DELETE FROM OPINF"};
                query.ExecSQL();
            });
            cleared = true;
        }
    } catch (const std::exception& e) {
        failed(e);
    }
    dm.AccDatDisconnect(folder, false, false);
    return cleared;
}

firebird::ServiceParams serviceParams(int protocol, const std::string& host, const TSystemDef& sys)
{
    firebird::ServiceParams p;
    if (protocol != kProtocolLocal)
        p.host = host.empty() ? sys.ServerName : host;
    p.user = sys.DbUser;
    p.password = sys.DbPassword;
    return p;
}

// A line in which the backup program reports an error, such as a backup
// file that ends before its data does: the service itself ends without one.
bool errorLine(std::string_view line)
{
    if (line.starts_with("gbak:"))
        line.remove_prefix(5);
    while (!line.empty() && line.front() == ' ')
        line.remove_prefix(1);
    return line.starts_with("ERROR:");
}

// The last line of a restore that read its backup to the end. A backup
// file cut short ends the service without an error: only this line tells.
bool restoreFinishedLine(std::string_view line)
{
    if (line.starts_with("gbak:"))
        line.remove_prefix(5);
    return line.starts_with("finishing, closing, and going home");
}

// Collects the error lines of a run while passing every line on.
class ErrorLines {
public:
    explicit ErrorLines(const std::function<void(const std::string&)>& next)
        : sink_([this, &next](const std::string& line) {
              if (errorLine(line))
                  text_ += (text_.empty() ? "" : "\n") + line;
              finished_ = finished_ || restoreFinishedLine(line);
              if (next)
                  next(line);
          })
    {
    }
    const std::function<void(const std::string&)>& sink() const { return sink_; }
    // Throws when the run reported an error, or, with `toTheEnd`, when a
    // restore stopped before the end of its backup.
    void check(bool toTheEnd = false) const
    {
        if (!text_.empty())
            throw std::runtime_error(text_);
        if (toTheEnd && !finished_)
            throw std::runtime_error(kBackupCutShort);
    }

private:
    std::string text_;
    bool finished_ = false;
    std::function<void(const std::string&)> sink_;
};

firebird::ServiceLineSink pumping(const std::function<void()>& pump,
                                  const std::function<void(const std::string&)>& lines = {})
{
    return [&pump, &lines](const std::string& line) {
        if (lines)
            lines(line);
        if (pump)
            pump();
    };
}

} // namespace

// --- Backup, restore, validation --------------------------------------------

bool TDM::BackupFDB(int protocol, const std::string& host, bool keepName, const fs::path& backupFile,
                    const fs::path& databaseFile)
{
    const bool local = sys_.Mode == DataMode::StandAlone;
    fs::path target = backupFile;
    if (!keepName)
        target = (databaseFile.parent_path() / files_.dataSetBackup).replace_extension(".fb_");
    // A server may keep its files without regard to case; this disk does not.
    const bool moveAfterwards = !keepName && (local ? target != backupFile
                                                    : !platform::equalsIgnoreCaseAscii(target.string(),
                                                                                       backupFile.string()));
    bool written = false;
    try {
        auto service = firebird::ServiceManager::attach(serviceParams(protocol, host, sys_));
        firebird::BackupOptions options;
        options.database = databaseFile.string();
        options.backupFile = target.string();
        ErrorLines errors(serviceLineHandler_);
        service.backup(options, pumping(messagePump_, errors.sink()));
        service.detach();
        errors.check();
        written = true;

        if (moveAfterwards) {
            if (local) {
                try {
                    replaceLocal(target, backupFile);
                } catch (const std::exception& e) {
                    throw std::runtime_error(std::string(kBackupMoveFailed) + "\r" + e.what());
                }
            } else {
                if (FileOpFExist(backupFile, sys_.Mode))
                    FileOpFDel(backupFile, sys_.Mode, false);
                if (!FileOpFMove(target, backupFile, sys_.Mode))
                    throw std::runtime_error(kBackupMoveFailed);
            }
        }
        return true;
    } catch (const OperationCancelled&) {
        if (!written) {
            std::error_code ec;
            fs::remove(target, ec);
        }
        throw;
    } catch (const std::exception& e) {
        // A half-written temporary file is no backup anyone should find
        // later; a whole one that could not be moved stays.
        if (moveAfterwards && local && !written) {
            std::error_code ec;
            fs::remove(target, ec);
        }
        report(e, "TDM.BackupFDB", kBackupFailed, true);
        return false;
    }
}

bool TDM::RestoreFDB(int protocol, const std::string& host, bool keepIndexes, const fs::path& backupFile,
                     const fs::path& databaseFile)
{
    try {
        auto service = firebird::ServiceManager::attach(serviceParams(protocol, host, sys_));
        firebird::RestoreOptions options;
        options.backupFile = backupFile.string();
        options.database = databaseFile.string();
        options.deactivateIndexes = !keepIndexes;
        ErrorLines errors(serviceLineHandler_);
        service.restore(options, pumping(messagePump_, errors.sink()));
        service.detach();
        errors.check(options.verbose);
    } catch (const OperationCancelled&) {
        throw;
    } catch (const std::exception& e) {
        report(e, "TDM.RestoreFDB", kRestoreFailed, true);
        return false;
    }
    if (!isDataSetDatabase(databaseFile, files_))
        return true;
    std::string h = host;
    if (sys_.Mode != DataMode::StandAlone && protocol == kProtocolLocal && h.empty())
        h = kLoopback;
    return clearOperatorsInUse(*this, h, databaseFile.parent_path(),
                               [this](const std::exception& e) { report(e, "TDM.RestoreFDB", kRestoreFailed, true); });
}

bool TDM::BackupFDBTool(const std::string& host, bool keepName, const fs::path& backupFile,
                        const fs::path& databaseFile)
{
    if (host == kLoopback)
        return BackupFDB(kProtocolLocal, host, keepName, backupFile, databaseFile);
    const std::string database = host.empty() ? databaseFile.string() : host + ":" + databaseFile.string();
    try {
        runBackupTool(sys_, messagePump_, true, {"-b", "-g"}, database, backupFile.string());
        return true;
    } catch (const OperationCancelled&) {
        if (host.empty()) {
            std::error_code ec;
            fs::remove(backupFile, ec);
        }
        throw;
    } catch (const ToolFailure& e) {
        report(e, "TDM.BackupFDBTool", e.message(), true);
    } catch (const std::exception& e) {
        report(e, "TDM.BackupFDBTool", kToolBackupNotStarted, true);
    }
    return false;
}

bool TDM::RestoreFDBTool(const std::string& host, bool keepIndexes, const fs::path& backupFile,
                         const fs::path& databaseFile)
{
    if (host == kLoopback)
        return RestoreFDB(kProtocolLocal, host, keepIndexes, backupFile, databaseFile);
    if (!fs::is_regular_file(backupFile)) {
        reporter_.ShowErrorMessage(kRestoreFailed, backupFile.string(), DialogType::Error);
        return false;
    }
    const std::string database = host.empty() ? databaseFile.string() : host + ":" + databaseFile.string();
    // "-rep" restores over an existing database, which "-r" no longer does.
    std::vector<std::string> options = {"-rep", "-bu", "4096", "-p", "16384"};
    if (!keepIndexes)
        options.push_back("-i");
    try {
        runBackupTool(sys_, messagePump_, false, options, backupFile.string(), database);
    } catch (const OperationCancelled&) {
        throw;
    } catch (const ToolFailure& e) {
        report(e, "TDM.RestoreFDBTool", e.message(), true);
        return false;
    } catch (const std::exception& e) {
        report(e, "TDM.RestoreFDBTool", kToolRestoreNotStarted, true);
        return false;
    }
    if (!isDataSetDatabase(databaseFile, files_))
        return true;
    return clearOperatorsInUse(*this, host, databaseFile.parent_path(), [this](const std::exception& e) {
        report(e, "TDM.RestoreFDBTool", kRestoreFailed, true);
    });
}

bool TDM::ValidateFDB(int protocol, const std::string& host, const fs::path& databaseFile)
{
    // The validation needs the file to itself.
    const bool wasAttached = IBDatabaseDAT.isAttached();
    const std::string ownHost = dataSetHost_;
    const fs::path ownFolder = dataSetFolder_;
    if (wasAttached)
        AccDatDisconnect(ownFolder, false, false);

    bool sound = false;
    try {
        auto service = firebird::ServiceManager::attach(serviceParams(protocol, host, sys_));
        sound = service.validate(databaseFile.string(), pumping(messagePump_));
        service.detach();
    } catch (const firebird::FbError& e) {
        sound = e.engineCode() == kFbBadDatabaseParameters || e.engineCode() == kFbIoError;
    } catch (const std::exception&) {
        sound = false;
    }

    if (wasAttached)
        fnAccDatConnected(ownHost, ownFolder, false);
    return sound;
}

// --- File operations through the server ---------------------------------

bool TDM::ServerFileOperation(const std::string& mode, const std::string& path1, const std::string& path2)
{
    const std::string m = platform::upperAscii(mode);
    const bool fileMode = m == "FEXIST" || m == "FCOPY" || m == "FDEL";
    const bool folderMode = m == "DEXIST" || m == "MKDIR" || m == "RMDIR";
    if ((!fileMode && !folderMode) || path1.empty() || (m == "FCOPY" && path2.empty()))
        return false;
    try {
        Query query(IBDatabaseDEF, IBTransactionDEF);
        return InOwnTransaction(IBTransactionDEF, OnFailure::Rollback, [&] {
            if (fileMode) {
                query.SQL = {"SELECT WBOOL FROM FILEOPERATION(:MODE,:FILEPATH1,:FILEPATH2)"};
                query.SetParam("FILEPATH2", path2);
            } else {
                query.SQL = {"SELECT WBOOL FROM DIRECTORYTEST(:MODE,:FILEPATH1)"};
            }
            query.SetParam("MODE", m);
            query.SetParam("FILEPATH1", path1);
            query.Open();
            const bool done = !query.Eof() && query.Fields().asInt("WBOOL") == 1;
            query.Close();
            return done;
        });
    } catch (const std::exception& e) {
        report(e, "TDM.ServerFileOperation", fill("サーバーへのファイル操作(%s)に失敗しました。", {m}), true);
        return false;
    }
}

std::string TDM::ServerLongToShortFileName(const std::string& longName)
{
    bool attachedHere = false;
    std::string shortName;
    try {
        if (!IBDatabaseDEF.isAttached()) {
            fnAccDefConnected(sys_.ServerName, false);
            attachedHere = true;
        }
        Query query(IBDatabaseDEF, IBTransactionDEF);
        shortName = InOwnTransaction(IBTransactionDEF, OnFailure::Rollback, [&] {
            query.SQL = {"SELECT SHORTNAME FROM LONGTOSHORTFILENAME(:LONGNAME)"};
            query.SetParam("LONGNAME", longName);
            query.Open();
            std::string name = query.Eof() ? std::string() : query.Fields().asString("SHORTNAME");
            query.Close();
            return name;
        });
    } catch (const std::exception& e) {
        report(e, "TDM.ServerLongToShortFileName", "サーバーからのファイル名の変換(LongToShort)に失敗しました。", true);
        shortName.clear();
    }
    if (attachedHere) {
        IBTransactionDEF.EndQuietly();
        IBDatabaseDEF = firebird::Attachment();
    }
    return shortName;
}

// --- File operations by connection kind ---------------------------------

namespace {

bool serverKind(DataMode kind)
{
    return kind == DataMode::ClientServer || kind == DataMode::ServerComputing;
}

} // namespace

bool TDM::FileOpDExist(const fs::path& path, DataMode kind)
{
    if (kind == DataMode::StandAlone) {
        std::error_code ec;
        return fs::is_directory(path, ec);
    }
    return serverKind(kind) && ServerFileOperation("DExist", path.string(), "");
}

bool TDM::FileOpMkDir(const fs::path& path, DataMode kind)
{
    if (kind == DataMode::StandAlone) {
        if (path.empty())
            return false;
        std::error_code ec;
        fs::create_directories(path, ec);
        return fs::is_directory(path, ec);
    }
    return serverKind(kind) && ServerFileOperation("MkDir", path.string(), "");
}

// There is no recycle bin here: `recycle` deletes as well.
bool TDM::FileOpRmDir(const fs::path& path, DataMode kind, bool /*recycle*/)
{
    if (kind == DataMode::StandAlone)
        return deleteLocal(path, sys_.SystemFolder, reporter_);
    return serverKind(kind) && ServerFileOperation("RmDir", path.string(), "");
}

bool TDM::FileOpFExist(const fs::path& path, DataMode kind)
{
    if (kind == DataMode::StandAlone) {
        std::error_code ec;
        return fs::exists(path, ec) && !fs::is_directory(path, ec);
    }
    return serverKind(kind) && ServerFileOperation("FExist", path.string(), "");
}

bool TDM::FileOpFDel(const fs::path& path, DataMode kind, bool /*recycle*/)
{
    if (kind == DataMode::StandAlone)
        return deleteLocal(path, sys_.SystemFolder, reporter_);
    return serverKind(kind) && ServerFileOperation("FDel", path.string(), "");
}

bool TDM::FileOpFMove(const fs::path& from, const fs::path& to, DataMode kind)
{
    if (kind == DataMode::StandAlone) {
        if (!copyAllowed(from, to, sys_.SystemFolder, reporter_))
            return false;
        try {
            moveLocal(from, to);
            return true;
        } catch (const std::exception&) {
            return false;
        }
    }
    if (!serverKind(kind))
        return false;
    if (!ServerFileOperation("FCopy", from.string(), to.string()))
        return false;
    ServerFileOperation("FDel", from.string(), "");
    return true;
}

bool TDM::FileOpFCopy(const fs::path& from, const fs::path& to, DataMode kind)
{
    if (kind == DataMode::StandAlone) {
        if (!copyAllowed(from, to, sys_.SystemFolder, reporter_))
            return false;
        try {
            copyLocal(from, to);
            return true;
        } catch (const std::exception& e) {
            reporter_.ShowErrorMessage(e.what(), "", DialogType::Error);
            return false;
        }
    }
    return serverKind(kind) && ServerFileOperation("FCopy", from.string(), to.string());
}

std::string TDM::FileOpShortName(const std::string& path, DataMode kind)
{
    // This file system has no short names: a path is its own short form.
    if (kind == DataMode::StandAlone)
        return path;
    return serverKind(kind) ? ServerLongToShortFileName(path) : std::string();
}

// --- Data check -------------------------------------------------------------

int TDM::CallDataCheckHook(const std::string& host, const fs::path& folder, bool force, bool quiet)
{
    if ((force || settings_.DamageCheck == 1) && dataCheckHook_)
        return dataCheckHook_(host, folder, quiet);
    return 1;
}

} // namespace rendo::data
