// Backs a data set up under a small file size limit, as onto a full disk:
// fsize-limited-backup DATABASE BACKUP. Exit status 0 when the backup
// failed as it should (its code, its message, no work file left), 1 when
// it did not, 2 when the test could not be set up.

#include "data/BackupRestoreThread.h"
#include "data/DataModule.h"
#include "support/RecordingMessages.h"

#include <csignal>
#include <cstdio>
#include <filesystem>

#include <sys/resource.h>

int main(int argc, char** argv)
{
    namespace fs = std::filesystem;
    using namespace rendo::data;
    if (argc != 3)
        return 2;
    const fs::path database = argv[1];
    const fs::path backup = argv[2];
    TSystemDef sys;
    sys.LogFolder = database.parent_path();
    sys.DbUser = "SYSDBA";
    rendo::test::RecordingMessages messages;
    TDM dm(sys, DatabaseFileNames{}, messages);
    // The engine makes its own files (lock tables, kept while the data set
    // is attached) before the limit.
    if (!dm.fnAccDatConnected("", database.parent_path(), false))
        return 2;
    std::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{32 * 1024, 32 * 1024};
    if (::setrlimit(RLIMIT_FSIZE, &limit) != 0)
        return 2;

    TBackupRestoreThread w(dm);
    w.Setup.databaseFile = database;
    w.Setup.backupFile = backup;
    w.Run();
    const bool shown = messages.shown.size() == 1 &&
                       messages.shown[0].text.rfind("データベースのバックアップに失敗しました。", 0) == 0;
    const bool ok = !w.Success() && w.ErrorCode() == kBackupFailedCode && shown &&
                    !fs::exists(TBackupRestoreThread::BackupWorkFile(backup));
    if (!ok)
        std::fprintf(stderr, "success %d, code %s, messages %zu\n", w.Success(), w.ErrorCode().c_str(),
                     messages.shown.size());
    return ok ? 0 : 1;
}
