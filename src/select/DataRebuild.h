#pragma once
// Rebuilds the database file of one data set: the file is copied aside, then
// the backup and restore worker backs it up and restores it in place, which
// writes every page anew. A failure leaves the database file as it was before.

#include <cstdint>
#include <filesystem>

namespace rendo::data {
class TDM;
class TDataInfomation;
} // namespace rendo::data

namespace rendo::select {

enum class RebuildResult {
    Done,
    // The data set is attached by this program or another one, or another
    // operator locked its catalogue row meanwhile.
    InUse,
    // An earlier rebuild that stopped halfway left its copy (CopyFile); it may
    // be the only sound form of the data set, so nothing was done.
    EarlierCopyFound,
    // The copy aside could not be made; nothing was changed.
    CopyFailed,
    // The backup or the restore failed, or the catalogue row could not be
    // locked; the database file is as it was.
    Failed,
    // The restore failed and the copy could not be put back: the copy
    // (CopyFile) is kept and is the data set now.
    FailedCopyKept,
};

class TDataRebuild {
public:
    TDataRebuild(data::TDM& dm, data::TDataInfomation& info);

    // Rebuilds the database file of `folder` and sets its status back to
    // free. In the server modes the catalogue row `rec` is locked for the
    // operator meanwhile. The database module reports its own failures.
    RebuildResult Run(const std::filesystem::path& folder, std::int32_t rec);

    // Files beside the database file.
    std::filesystem::path DatabaseFile(const std::filesystem::path& folder) const;
    std::filesystem::path CopyFile(const std::filesystem::path& folder) const;   // ".fd_"
    std::filesystem::path BackupFile(const std::filesystem::path& folder) const; // ".fb_"

    // Whether this program has the folder's data set attached.
    bool AttachedHere(const std::filesystem::path& folder) const;

private:
    enum class Stage { Done, BackupFailed, InUse, RestoreFailed };

    bool serverKind() const;
    // DATALOCK of the row: taken only when free, given back as 0.
    bool lockRow(std::int32_t rec);
    void unlockRow(std::int32_t rec);
    Stage backupAndRestore(const std::filesystem::path& database, const std::filesystem::path& backup);
    void remove(const std::filesystem::path& file);
    // Where the worker writes the backup: beside the database, or in the
    // temporary folder in the server kinds.
    std::filesystem::path backupFile(const std::filesystem::path& folder) const;
    void removeBackup(const std::filesystem::path& file);

    data::TDM& dm_;
    data::TDataInfomation& info_;
};

} // namespace rendo::select
