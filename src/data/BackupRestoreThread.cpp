#include "data/BackupRestoreThread.h"

#include "data/DataInfomation.h"
#include "data/DataModule.h"
#include "data/OperationCancelled.h"
#include "data/firebird/Cursor.h"
#include "data/firebird/FbError.h"
#include "data/firebird/ServiceManager.h"
#include "data/firebird/Statement.h"
#include "data/firebird/Transaction.h"
#include "platform/AsciiCase.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <optional>
#include <stdexcept>
#include <string_view>
#include <system_error>
#include <thread>

#include <fcntl.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace rendo::data {
namespace {

constexpr const char* kLoopback = "127.0.0.1";
constexpr const char* kBackupOperation = "BackupDatabase";
constexpr const char* kRestoreOperation = "RestoreDatabase";
constexpr const char* kCheckLabel = "TBackupRestoreThread.RestoreDatabase";
constexpr const char* kMsgRestoreFailed = "データベースのリストアに失敗しました。";
constexpr const char* kMsgNoBackupFile = "バックアップファイルが見つかりません。";
constexpr const char* kMsgNewer = "このバックアップファイルのデータバージョン(%s)は新しいため、復元できません。";
constexpr const char* kMsgInfoBlockFailed = "バックアップファイルに情報を書き込めませんでした。";
constexpr const char* kMsgCutShort = "バックアップファイルが途中で切れているか、壊れています。";
constexpr const char* kMsgPlaceFailed = "復元したデータベースを元の場所に置けませんでした。";
// Another process's engine has the file open.
constexpr std::int64_t kFbAlreadyOpened = 335545107;
// How long a cancelled backup waits for the engine to let the database go.
constexpr std::chrono::seconds kReleaseWait{60};

std::string fillOne(std::string_view pattern, std::string_view value)
{
    std::string out(pattern);
    if (const auto at = out.find("%s"); at != std::string::npos)
        out.replace(at, 2, value);
    return out;
}

bool containsIgnoreCase(const std::string& text, const std::string& part)
{
    return !part.empty() && platform::lowerAscii(text).find(platform::lowerAscii(part)) != std::string::npos;
}

// "gbak:    writing data for table X" -> "writing data for table X".
std::string_view lineBody(std::string_view line)
{
    if (line.starts_with("gbak:"))
        line.remove_prefix(5);
    while (!line.empty() && (line.front() == ' ' || line.front() == '\t'))
        line.remove_prefix(1);
    while (!line.empty() && (line.back() == ' ' || line.back() == '\r' || line.back() == '\n'))
        line.remove_suffix(1);
    return line;
}

void syncFolder(const fs::path& folder)
{
    const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

void syncFile(const fs::path& file)
{
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        throw std::system_error(errno, std::generic_category(), "cannot open " + file.string());
    const int rc = ::fsync(fd);
    const int err = errno;
    ::close(fd);
    if (rc != 0)
        throw std::system_error(err, std::generic_category(), "cannot write " + file.string());
}

struct Version {
    int major = 0, minor1 = 0, minor2 = 0;
};

std::optional<Version> parseVersion(const std::string& text)
{
    Version v;
    if (std::sscanf(text.c_str(), "%d.%d.%d", &v.major, &v.minor1, &v.minor2) < 1)
        return std::nullopt;
    return v;
}

std::int64_t scalar(firebird::Attachment& db, firebird::Transaction& tr, std::string_view sql)
{
    firebird::Statement st(db, tr, sql);
    auto cursor = st.openCursor(tr);
    std::int64_t value = 0;
    if (cursor.fetch())
        value = cursor.row().asInt64(std::size_t{0});
    cursor.close();
    return value;
}

} // namespace

// Installs the worker's line handler and pump in the module for one run.
class TBackupRestoreThread::Hooks {
public:
    Hooks(TDM& dm, TBackupRestoreThread& worker)
        : dm_(dm), pump_(dm.MessagePump()), lines_(dm.ServiceLineHandler())
    {
        dm.SetServiceLineHandler([&worker, lines = lines_](const std::string& line) {
            if (lines)
                lines(line);
            worker.report(worker.state_.step, line);
        });
        dm.SetMessagePump([&worker, pump = pump_] {
            if (pump)
                pump();
            worker.tick();
        });
    }
    ~Hooks()
    {
        dm_.SetMessagePump(pump_);
        dm_.SetServiceLineHandler(lines_);
    }
    Hooks(const Hooks&) = delete;
    Hooks& operator=(const Hooks&) = delete;

private:
    TDM& dm_;
    std::function<void()> pump_;
    std::function<void(const std::string&)> lines_;
};

TBackupRestoreThread::TBackupRestoreThread(TDM& dm) : dm_(dm) {}

void TBackupRestoreThread::SetInfoFrom(const TDataInfomationRec& rec)
{
    TBackupInfoBlock& info = Setup.info;
    info.Shougou = rec.Shougou;
    info.Kishu = rec.Kishu;
    info.Kimatu = rec.Kimatu;
    info.Siwake = rec.Siwake;
    info.TotalSiwake = rec.TotalSiwake;
    info.DataVersion = std::to_string(rec.VerMajor) + "." + std::to_string(rec.VerMinor1) + "." +
                       std::to_string(rec.VerMinor2);
    info.Gassan = rec.GassanKbn;
}

fs::path TBackupRestoreThread::BackupWorkFile(const fs::path& backupFile)
{
    return backupFile.parent_path() / (backupFile.filename().string() + ".fb_");
}

fs::path TBackupRestoreThread::RestoreWorkFile(const fs::path& databaseFile)
{
    return fs::path(databaseFile).replace_extension(".fr_");
}

bool TBackupRestoreThread::remote() const
{
    return !Setup.host.empty() && Setup.host != kLoopback;
}

bool TBackupRestoreThread::ourDatabase(const fs::path& file) const
{
    const std::string name = file.filename().string();
    return containsIgnoreCase(name, dm_.Files().systemDatabase) || containsIgnoreCase(name, dm_.Files().dataSetDatabase);
}

void TBackupRestoreThread::fail(const char* operation, const char* code, std::string message1, std::string message2)
{
    success_ = false;
    operation_ = operation;
    code_ = code;
    message1_ = std::move(message1);
    message2_ = std::move(message2);
}

void TBackupRestoreThread::report(BackupProgress::Step step, const std::string& line)
{
    if (step != state_.step) {
        state_ = BackupProgress{};
        state_.step = step;
    }
    const std::string_view body = lineBody(line);
    auto after = [&](std::string_view prefix) -> std::optional<std::string> {
        if (!body.starts_with(prefix))
            return std::nullopt;
        return std::string(body.substr(prefix.size()));
    };
    // Metadata names every table before its data follows; a backup names
    // them indented below its heading "writing tables".
    const bool indented = line.size() > 5 && line[5] == ' ';
    if (step == BackupProgress::Step::Backup) {
        if (indented && after("writing table "))
            ++state_.tablesTotal;
        else if (auto table = after("writing data for table ")) {
            ++state_.tablesDone;
            state_.table = *table;
        }
    } else if (step == BackupProgress::Step::Restore) {
        if (after("restoring table "))
            ++state_.tablesTotal;
        else if (auto table = after("restoring data for table ")) {
            ++state_.tablesDone;
            state_.table = *table;
        }
    }
}

void TBackupRestoreThread::tick()
{
    if (progress_ && !progress_(state_))
        throw OperationCancelled();
}

void TBackupRestoreThread::finishing()
{
    state_.step = BackupProgress::Step::Finishing;
    state_.table.clear();
    tick();
}

void TBackupRestoreThread::Run()
{
    if (finished_)
        throw std::logic_error("a backup and restore worker runs once");
    success_ = false;
    failed_ = false;
    fs::path abandoned;
    {
        Hooks hooks(dm_, *this);
        try {
            const bool tool = Setup.transport == 1;
            switch (Setup.mode) {
            case BackupRestoreMode::Backup:
                success_ = backup(Setup.databaseFile, Setup.backupFile, Setup.writeInfo, false);
                break;
            case BackupRestoreMode::Restore:
                success_ = restore(Setup.backupFile, Setup.databaseFile, false);
                break;
            case BackupRestoreMode::Copy:
            case BackupRestoreMode::Rebuild: {
                if (Setup.mode == BackupRestoreMode::Rebuild)
                    Setup.copyTarget = Setup.databaseFile;
                success_ = backup(Setup.databaseFile, Setup.backupFile, false, tool) &&
                           restore(Setup.backupFile, Setup.copyTarget, tool);
                break;
            }
            }
        } catch (const OperationCancelled&) {
            cancelled_ = true;
            abandoned = restoring_ ? restoreWork_ : backupSource_;
            fail(restoring_ ? kRestoreOperation : kBackupOperation,
                 restoring_ ? kRestoreFailedCode : kBackupFailedCode,
                 restoring_ ? kMsgRestoreStopped : kMsgBackupStopped, kMsgCancelled);
        }
    }
    // The engine finishes an abandoned service on its own; the files it
    // holds are given back once it has, and a program may end only then.
    if (!abandoned.empty())
        waitUntilReleased(abandoned);
    failed_ = !success_;
    finished_ = true;
}

void TBackupRestoreThread::waitUntilReleased(const fs::path& file)
{
    if (remote() || dm_.Sys().Mode != DataMode::StandAlone)
        return;
    // The list is the administrator's; the in-process engine checks no password.
    firebird::ServiceParams params;
    params.user = "SYSDBA";
    const std::string name = file.lexically_normal().string();
    const auto until = std::chrono::steady_clock::now() + kReleaseWait;
    for (;;) {
        bool attached = false;
        try {
            auto service = firebird::ServiceManager::attach(params);
            for (const std::string& db : service.attachedDatabases())
                attached = attached || db == name;
            service.detach();
        } catch (const std::exception&) {
            return;
        }
        if (!attached || std::chrono::steady_clock::now() >= until)
            return;
        if (dm_.MessagePump())
            dm_.MessagePump()();
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
}

// --- Backup -----------------------------------------------------------------

bool TBackupRestoreThread::backup(const fs::path& database, const fs::path& backupFile, bool writeInfo, bool tool)
{
    state_ = BackupProgress{};
    state_.step = BackupProgress::Step::Backup;
    restoring_ = false;
    backupSource_ = database;
    if (!ourDatabase(database)) {
        fail(kBackupOperation, kBackupNotOursCode, kMsgNotOurData, kMsgBackupStopped);
        return false;
    }
    bool done = false;
    if (Setup.transport == 0 && !tool && remote()) {
        // The server writes the file where it is told.
        done = dm_.BackupFDB(kProtocolTcp, Setup.host, true, backupFile, database);
        if (done && writeInfo && fs::is_regular_file(backupFile)) {
            try {
                AppendBackupInfoBlock(backupFile, Setup.info);
            } catch (const std::exception& e) {
                dm_.Reporter().ShowErrorMessage(kMsgInfoBlockFailed, e.what(), DialogType::Warning);
            }
        }
    } else {
        done = backupHere(database, backupFile, writeInfo, tool || Setup.transport == 1);
    }
    if (!done && code_.empty())
        fail(kBackupOperation, kBackupFailedCode, kMsgBackupStopped, "");
    return done;
}

// A backup file on this machine: written under its work name, given its
// block, flushed, and only then named as asked.
bool TBackupRestoreThread::backupHere(const fs::path& database, const fs::path& backupFile, bool writeInfo,
                                      bool tool)
{
    const fs::path work = BackupWorkFile(backupFile);
    std::error_code ec;
    fs::remove(work, ec);
    bool done = false;
    try {
        done = tool ? dm_.BackupFDBTool(remote() ? Setup.host : std::string(), true, work, database)
                    : dm_.BackupFDB(kProtocolLocal, Setup.host, true, work, database);
        if (done) {
            finishing();
            if (writeInfo)
                AppendBackupInfoBlock(work, Setup.info);
            syncFile(work);
            fs::rename(work, backupFile);
            syncFolder(backupFile.parent_path());
        }
    } catch (const OperationCancelled&) {
        fs::remove(work, ec);
        throw;
    } catch (const std::exception& e) {
        dm_.Reporter().ShowErrorMessage("データベースのバックアップに失敗しました。", e.what(), DialogType::Error);
        done = false;
    }
    if (!done)
        fs::remove(work, ec);
    return done;
}

// --- Restore ----------------------------------------------------------------

bool TBackupRestoreThread::newer(const std::string& version) const
{
    if (Setup.newestDataMajor <= 0)
        return false;
    const auto v = parseVersion(version);
    return v && v->major > Setup.newestDataMajor;
}

bool TBackupRestoreThread::restore(const fs::path& backupFile, const fs::path& database, bool tool)
{
    state_ = BackupProgress{};
    state_.step = BackupProgress::Step::Restore;
    restoring_ = true;
    if (!ourDatabase(database)) {
        fail(kRestoreOperation, kRestoreNotOursCode, kMsgNotOurData, kMsgRestoreStopped);
        return false;
    }
    // A file the engine never wrote, or a data version this installation
    // cannot open, is refused before anything is touched.
    // A remote server may read a file this machine does not see.
    const bool visible = fs::is_regular_file(backupFile);
    if (!visible && !remote()) {
        fail(kRestoreOperation, kRestoreFailedCode, kMsgRestoreStopped,
             std::string(kMsgNoBackupFile) + "\r" + backupFile.string());
        return false;
    }
    if (visible && !LooksLikeEngineBackup(backupFile)) {
        fail(kRestoreOperation, kRestoreNotOursCode, kMsgNotOurData, kMsgRestoreStopped);
        return false;
    }
    if (const auto block = visible ? ReadBackupInfoBlock(backupFile, false) : std::nullopt;
        block && newer(block->DataVersion)) {
        fail(kRestoreOperation, kRestoreNewerCode, fillOne(kMsgNewer, block->DataVersion), kMsgRestoreStopped);
        return false;
    }

    const bool system = containsIgnoreCase(database.filename().string(), dm_.Files().systemDatabase);
    if (dm_.AccDatInConnection(system ? 0 : 1, Setup.host, true, database.parent_path())) {
        fail(kRestoreOperation, kRestoreInUseCode, kMsgRestoreInUse, kMsgRestoreStopped);
        return false;
    }
    // Stand-alone: another program's engine holds a file it has open. Our
    // own attachment keeps everyone else out until the new file is in place.
    firebird::Attachment holder;
    if (dm_.Sys().Mode == DataMode::StandAlone && !remote() && fs::exists(database)) {
        try {
            holder = firebird::Attachment::attach(dm_.AttachParams(database.string(), true));
        } catch (const firebird::FbError& e) {
            if (e.hasEngineCode(kFbAlreadyOpened)) {
                fail(kRestoreOperation, kRestoreInUseCode, kMsgRestoreInUse, kMsgRestoreStopped);
                return false;
            }
            // A file the engine cannot open (a damaged one) is what a restore is for.
        }
    }

    const fs::path work = RestoreWorkFile(database);
    restoreWork_ = work;
    removeFile(work);
    bool done = false;
    try {
        done = tool ? dm_.RestoreFDBTool(remote() ? Setup.host : std::string(), Setup.keepIndexes, backupFile, work)
                    : dm_.RestoreFDB(remote() ? kProtocolTcp : kProtocolLocal, Setup.host, Setup.keepIndexes,
                                     backupFile, work);
        if (done) {
            finishing();
            done = checkRestored(work, database) && putInPlace(work, database);
        } else {
            fail(kRestoreOperation, kRestoreFailedCode, kMsgRestoreStopped, "");
        }
    } catch (const OperationCancelled&) {
        removeFile(work);
        throw;
    }
    if (!done)
        removeFile(work);
    return done;
}

bool TBackupRestoreThread::checkRestored(const fs::path& work, const fs::path& database)
{
    const bool dataSet = containsIgnoreCase(database.filename().string(), dm_.Files().dataSetDatabase);
    const std::string name = remote() ? Setup.host + ":" + work.string() : work.string();
    std::string version;
    bool ours = false;
    bool whole = true;
    try {
        auto db = firebird::Attachment::attach(dm_.AttachParams(name, !remote()));
        {
            firebird::Transaction tr(db);
            const std::string table = dataSet ? "ACCDEF1" : "DATALIST";
            ours = scalar(db, tr,
                          "SELECT COUNT(*) FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = '" + table + "'") > 0;
            // A backup that ends early can still leave the tables behind.
            whole = !ours || !dataSet || scalar(db, tr, "SELECT COUNT(*) FROM ACCDEF1 WHERE REC = 1") > 0;
            if (ours && dataSet && whole) {
                firebird::Statement st(db, tr,
                                       "SELECT MAJOR, MINOR1, MINOR2 FROM ACCVERSION "
                                       "ORDER BY MAJOR DESC, MINOR1 DESC, MINOR2 DESC");
                auto cursor = st.openCursor(tr);
                if (cursor.fetch())
                    version = std::to_string(cursor.row().asInt(std::size_t{0})) + "." +
                              std::to_string(cursor.row().asInt(std::size_t{1})) + "." +
                              std::to_string(cursor.row().asInt(std::size_t{2}));
                cursor.close();
                // Nobody is in a data set that was just restored.
                if (!newer(version) &&
                    scalar(db, tr, "SELECT COUNT(*) FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = 'OPINF'") > 0) {
                    firebird::Statement clear(db, tr, "DELETE FROM OPINF");
                    clear.execute(tr);
                }
            }
            tr.commit();
        }
        db.detach();
    } catch (const std::exception& e) {
        dm_.Report(e, kCheckLabel, kMsgRestoreFailed, true);
        fail(kRestoreOperation, kRestoreFailedCode, kMsgRestoreStopped, "");
        return false;
    }
    if (!ours) {
        fail(kRestoreOperation, kRestoreNotOursCode, kMsgNotOurData, kMsgRestoreStopped);
        return false;
    }
    if (!whole) {
        fail(kRestoreOperation, kRestoreFailedCode, kMsgRestoreStopped, kMsgCutShort);
        return false;
    }
    if (newer(version)) {
        fail(kRestoreOperation, kRestoreNewerCode, fillOne(kMsgNewer, version), kMsgRestoreStopped);
        return false;
    }
    return true;
}

// The restored file takes the database's place in one step; on a server,
// which only copies, the old file is kept aside until the new one is there.
bool TBackupRestoreThread::putInPlace(const fs::path& work, const fs::path& database)
{
    if (!remote()) {
        try {
            syncFile(work);
            fs::rename(work, database);
            syncFolder(database.parent_path());
            return true;
        } catch (const std::exception& e) {
            dm_.Reporter().ShowErrorMessage(kMsgPlaceFailed, e.what(), DialogType::Error);
            fail(kRestoreOperation, kRestoreFailedCode, kMsgRestoreStopped, "");
            return false;
        }
    }
    const DataMode kind = dm_.Sys().Mode;
    const fs::path old = fs::path(database).replace_extension(".fo_");
    if (dm_.FileOpFExist(old, kind))
        dm_.FileOpFDel(old, kind, false);
    const bool hadOld = dm_.FileOpFExist(database, kind);
    if (hadOld && !dm_.FileOpFMove(database, old, kind)) {
        fail(kRestoreOperation, kRestoreFailedCode, kMsgRestoreStopped, kMsgPlaceFailed);
        return false;
    }
    if (!dm_.FileOpFMove(work, database, kind)) {
        if (hadOld) {
            if (dm_.FileOpFExist(database, kind))
                dm_.FileOpFDel(database, kind, false);
            dm_.FileOpFMove(old, database, kind);
        }
        fail(kRestoreOperation, kRestoreFailedCode, kMsgRestoreStopped, kMsgPlaceFailed);
        return false;
    }
    if (hadOld)
        dm_.FileOpFDel(old, kind, false);
    return true;
}

void TBackupRestoreThread::removeFile(const fs::path& file)
{
    if (!remote()) {
        std::error_code ec;
        fs::remove(file, ec);
        return;
    }
    const DataMode kind = dm_.Sys().Mode;
    if (dm_.FileOpFExist(file, kind))
        dm_.FileOpFDel(file, kind, false);
}

} // namespace rendo::data
