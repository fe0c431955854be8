#include "select/DataRebuild.h"

#include "data/BackupRestoreThread.h"
#include "data/DataInfomation.h"
#include "data/DataModule.h"
#include "data/Query.h"
#include "platform/AsciiCase.h"

namespace rendo::select {

namespace fs = std::filesystem;
using data::DataMode;

namespace {

constexpr const char* kLoopbackHost = "127.0.0.1";
constexpr const char* kMsgLock = "データリストの更新に失敗しました。";

} // namespace

TDataRebuild::TDataRebuild(data::TDM& dm, data::TDataInfomation& info) : dm_(dm), info_(info) {}

fs::path TDataRebuild::DatabaseFile(const fs::path& folder) const
{
    return folder / dm_.Files().dataSetDatabase;
}

fs::path TDataRebuild::CopyFile(const fs::path& folder) const
{
    return DatabaseFile(folder).replace_extension(".fd_");
}

fs::path TDataRebuild::BackupFile(const fs::path& folder) const
{
    return DatabaseFile(folder).replace_extension(".fb_");
}

bool TDataRebuild::serverKind() const
{
    const DataMode mode = dm_.Sys().Mode;
    return mode == DataMode::ClientServer || mode == DataMode::ServerComputing;
}

bool TDataRebuild::AttachedHere(const fs::path& folder) const
{
    if (!dm_.IBDatabaseDAT.isAttached())
        return false;
    const std::string attached = dm_.IBDatabaseDAT.database();
    const std::string file = DatabaseFile(folder).lexically_normal().string();
    if (attached.size() < file.size())
        return false;
    const std::string tail = attached.substr(attached.size() - file.size());
    // A server may name its files without regard to case.
    return serverKind() ? platform::equalsIgnoreCaseAscii(tail, file) : tail == file;
}

bool TDataRebuild::lockRow(std::int32_t rec)
{
    const data::TSystemDef& sys = dm_.Sys();
    const std::int32_t groupBase = sys.GroupId * 10000;
    const std::int32_t number = groupBase > 0 ? sys.OperatorKey % groupBase : sys.OperatorKey;
    try {
        return data::InOwnTransaction(dm_.IBTransactionDEF, data::OnFailure::Rollback, [&] {
            data::Query q(dm_.IBDatabaseDEF, dm_.IBTransactionDEF);
            // Only a free row: a lock another operator took meanwhile stays his.
            q.SQL = {"UPDATE DATALIST SET DATALOCK=:DATALOCK",
                     "WHERE (REC=:REC) AND (GROUPID=:GROUPID) AND (DATALOCK=0)"};
            q.SetParam("DATALOCK", number);
            q.SetParam("REC", rec);
            q.SetParam("GROUPID", sys.GroupId);
            return q.ExecSQL() > 0;
        });
    } catch (const std::exception& e) {
        dm_.Report(e, "TDataSyosaiInfoBox.DataLock", kMsgLock, true);
        throw;
    }
}

void TDataRebuild::unlockRow(std::int32_t rec)
{
    try {
        data::InOwnTransaction(dm_.IBTransactionDEF, data::OnFailure::Rollback, [&] {
            data::Query q(dm_.IBDatabaseDEF, dm_.IBTransactionDEF);
            q.SQL = {"UPDATE DATALIST SET DATALOCK=:DATALOCK", "WHERE (REC=:REC) AND (GROUPID=:GROUPID)"};
            q.SetParam("DATALOCK", 0);
            q.SetParam("REC", rec);
            q.SetParam("GROUPID", dm_.Sys().GroupId);
            q.ExecSQL();
        });
    } catch (const std::exception& e) {
        dm_.Report(e, "TDataSyosaiInfoBox.DataUnlock", kMsgLock, true);
    }
}

TDataRebuild::Stage TDataRebuild::backupAndRestore(const fs::path& database, const fs::path& backup)
{
    data::TBackupRestoreThread worker(dm_);
    data::BackupRestoreSetup& setup = worker.Setup;
    setup.mode = data::BackupRestoreMode::Rebuild;
    // The server kinds go through the backup tool, which writes the backup
    // on this machine.
    setup.transport = serverKind() ? 1 : 0;
    setup.host = dm_.Sys().ServerName;
    setup.databaseFile = database;
    setup.backupFile = backup;
    // The indexes stay active: the rebuilt file is used as it is.
    setup.keepIndexes = true;
    worker.Run();
    if (worker.Success())
        return Stage::Done;
    if (worker.ErrorCode() == data::kRestoreInUseCode)
        return Stage::InUse;
    return worker.OperationName() == "BackupDatabase" ? Stage::BackupFailed : Stage::RestoreFailed;
}

fs::path TDataRebuild::backupFile(const fs::path& folder) const
{
    // The backup tool of the server kinds writes on this machine.
    if (serverKind() && !dm_.Sys().TempFolder.empty())
        return dm_.Sys().TempFolder / BackupFile(folder).filename();
    return BackupFile(folder);
}

void TDataRebuild::removeBackup(const fs::path& file)
{
    std::error_code ec;
    fs::remove(file, ec);
}

void TDataRebuild::remove(const fs::path& file)
{
    const DataMode kind = dm_.Sys().Mode;
    if (dm_.FileOpFExist(file, kind))
        dm_.FileOpFDel(file, kind, false);
}

RebuildResult TDataRebuild::Run(const fs::path& folder, std::int32_t rec)
{
    if (AttachedHere(folder))
        return RebuildResult::InUse;
    const DataMode kind = dm_.Sys().Mode;
    const fs::path database = DatabaseFile(folder);
    const fs::path copy = CopyFile(folder);
    if (dm_.FileOpFExist(copy, kind))
        return RebuildResult::EarlierCopyFound;

    bool locked = false;
    if (serverKind()) {
        try {
            if (!lockRow(rec))
                return RebuildResult::InUse;
        } catch (const std::exception&) {
            return RebuildResult::Failed;
        }
        locked = true;
    }

    const fs::path backup = backupFile(folder);
    removeBackup(backup);
    RebuildResult result = RebuildResult::Failed;
    if (!dm_.FileOpFCopy(database, copy, kind)) {
        result = RebuildResult::CopyFailed;
    } else {
        switch (backupAndRestore(database, backup)) {
        case Stage::Done:
            info_.SetDataStatus(folder, data::kDataStatusFree);
            result = RebuildResult::Done;
            break;
        case Stage::BackupFailed:
            // The database file was only read.
            result = RebuildResult::Failed;
            break;
        case Stage::InUse:
            result = RebuildResult::InUse;
            break;
        case Stage::RestoreFailed:
            // The restored file takes the database's place only when whole;
            // the copy is needed only when the database went missing on the way.
            if (dm_.FileOpFExist(database, kind))
                result = RebuildResult::Failed;
            else
                result = dm_.FileOpFCopy(copy, database, kind) ? RebuildResult::Failed
                                                               : RebuildResult::FailedCopyKept;
            break;
        }
    }
    if (result != RebuildResult::FailedCopyKept)
        remove(copy);
    removeBackup(backup);
    if (locked)
        unlockRow(rec);
    return result;
}

} // namespace rendo::select
