#pragma once
// TBackupRestoreThread: one backup, restore, copy or rebuild of a database
// file, through the engine's services, the backup tool, or the
// file-transfer database. The work runs on the calling thread, so the
// database module is used from one thread only; a window shows its progress
// dialog and lets events through from the progress callback.
//
// Whatever happens, nothing is left half-done: a backup is written under a
// work name beside its file and takes the file's name only once it is whole
// (an older backup of that name stays until then); a restore is made beside
// the database, checked, and only then takes the database's place.

#include "data/BackupInfoBlock.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

namespace rendo::data {

class TDM;
struct TDataInfomationRec;

enum class BackupRestoreMode : int { Backup = 0, Restore = 1, Copy = 2, Rebuild = 3 };

// What the worker is doing; the table counts come from the service's output
// (0 while unknown) and move as its tables are written or restored.
struct BackupProgress {
    enum class Step { Backup, Restore, Finishing };
    Step step = Step::Backup;
    std::string table;
    int tablesDone = 0;
    int tablesTotal = 0;
};

// Called on every output line of a service and regularly while the backup
// tool runs; answering false stops the work.
using BackupProgressHandler = std::function<bool(const BackupProgress&)>;

struct BackupRestoreSetup {
    BackupRestoreMode mode = BackupRestoreMode::Backup;
    // 0 the services (the tool for copies to a remote host), 1 the
    // file-transfer database or, without it, the backup tool.
    std::uint8_t transport = 0;
    // Database server; empty or "127.0.0.1" is this machine.
    std::string host;
    // Source (backup, copy, rebuild) or target (restore).
    std::filesystem::path databaseFile;
    std::filesystem::path copyTarget;
    // On this machine.
    std::filesystem::path backupFile;
    // Clear: the indexes are deactivated during the restore.
    bool keepIndexes = true;
    // Append the information block to a finished backup.
    bool writeInfo = false;
    TBackupInfoBlock info;
    // Highest data version major this installation opens; a backup of a
    // newer one is refused. 0: no limit.
    int newestDataMajor = 0;
};

// Failure codes.
inline constexpr const char* kBackupFailedCode = "100";
inline constexpr const char* kBackupNotOursCode = "101";
inline constexpr const char* kRestoreFailedCode = "200";
inline constexpr const char* kRestoreNotOursCode = "201";
inline constexpr const char* kRestoreInUseCode = "202";
// A backup of a data version newer than this installation opens.
inline constexpr const char* kRestoreNewerCode = "203";

inline constexpr const char* kMsgNotOurData = "指定されたファイルはドロメル財務用のデータではありません。";
inline constexpr const char* kMsgBackupStopped = "データベースの保存処理を中止しました。";
inline constexpr const char* kMsgRestoreStopped = "データベースの復元処理を中止しました。";
inline constexpr const char* kMsgRestoreInUse =
    "このデータは、他のオペレータが使用中のため復元処理を行うことが出来ません。";
inline constexpr const char* kMsgCancelled = "処理がキャンセルされました。";

class TBackupRestoreThread {
public:
    explicit TBackupRestoreThread(TDM& dm);
    TBackupRestoreThread(const TBackupRestoreThread&) = delete;
    TBackupRestoreThread& operator=(const TBackupRestoreThread&) = delete;

    BackupRestoreSetup Setup;
    void SetProgress(BackupProgressHandler handler) { progress_ = std::move(handler); }
    // The information block values of a data set's record.
    void SetInfoFrom(const TDataInfomationRec& rec);

    // Runs the work on the calling thread; a worker runs once.
    void Run();

    bool Finished() const noexcept { return finished_; }
    bool Success() const noexcept { return success_; }
    bool Failed() const noexcept { return failed_; }
    bool Cancelled() const noexcept { return cancelled_; }
    // On failure: "BackupDatabase" or "RestoreDatabase", a code above, and
    // the texts for the caller to show (the module has shown the engine's).
    const std::string& OperationName() const noexcept { return operation_; }
    const std::string& ErrorCode() const noexcept { return code_; }
    const std::string& Message1() const noexcept { return message1_; }
    const std::string& Message2() const noexcept { return message2_; }

    // The information block of a backup file (see ReadBackupInfoBlock).
    static std::optional<TBackupInfoBlock> ReadInfoBlock(const std::filesystem::path& file, bool cut)
    {
        return ReadBackupInfoBlock(file, cut);
    }

    // Where a backup is written until it is whole, and where a restore is
    // made until it takes the database's place.
    static std::filesystem::path BackupWorkFile(const std::filesystem::path& backupFile);
    static std::filesystem::path RestoreWorkFile(const std::filesystem::path& databaseFile);

private:
    class Hooks;
    class Holder;

    bool remote() const;
    bool ourDatabase(const std::filesystem::path& file) const;
    void fail(const char* operation, const char* code, std::string message1, std::string message2);

    bool backup(const std::filesystem::path& database, const std::filesystem::path& backupFile, bool writeInfo,
                bool tool);
    bool backupHere(const std::filesystem::path& database, const std::filesystem::path& backupFile,
                    bool writeInfo, bool tool);
    bool restore(const std::filesystem::path& backupFile, const std::filesystem::path& database, bool tool);
    // Opens the restored work file: ours, not newer, nobody left in it.
    bool checkRestored(const std::filesystem::path& work, const std::filesystem::path& database);
    bool putInPlace(const std::filesystem::path& work, const std::filesystem::path& database);
    void removeFile(const std::filesystem::path& file);
    // Waits (bounded) until this process's engine no longer has `file` open.
    void waitUntilReleased(const std::filesystem::path& file);
    bool newer(const std::string& version) const;

    void report(BackupProgress::Step step, const std::string& line);
    // Tells the progress handler; throws OperationCancelled when it says stop.
    void tick();
    void finishing();

    TDM& dm_;
    BackupProgressHandler progress_;
    BackupProgress state_;
    bool finished_ = false;
    bool success_ = false;
    bool failed_ = false;
    bool cancelled_ = false;
    bool restoring_ = false;
    std::filesystem::path backupSource_;
    std::filesystem::path restoreWork_;
    std::string operation_;
    std::string code_;
    std::string message1_;
    std::string message2_;
};

} // namespace rendo::data
