#include "data/BackupRestoreThread.h"

#include "data/DataModule.h"
#include "data/SqlScript.h"
#include "data/firebird/Statement.h"
#include "data/firebird/Transaction.h"
#include "support/OtherProgramHolding.h"
#include "support/RecordingMessages.h"
#include "support/TableDump.h"
#include "support/TempFolder.h"
#include "support/TestDatabases.h"
#include "support/TestServer.h"

#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <set>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

using namespace rendo::data;
using rendo::test::readBytes;
using rendo::test::RecordingMessages;
using rendo::test::TempFolder;
using rendo::test::writeBytes;
namespace fs = std::filesystem;

namespace {

void runSql(const fs::path& file, const std::string& script)
{
    auto db = rendo::firebird::Attachment::attach(rendo::test::embeddedParams(file));
    RunSqlScript(db, script);
    db.detach();
}

std::set<std::string> filesIn(const fs::path& folder)
{
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.insert(entry.path().filename().string());
    return names;
}

// A data set with basic settings, a version, journals, assets with
// double-byte names, a generator moved on, and an operator still inside.
class BackupRestoreThreadTest : public ::testing::Test {
protected:
    TempFolder root;
    TSystemDef sys;
    RecordingMessages messages;
    std::unique_ptr<TDM> dm;
    fs::path dataSet = root / "data" / "0001";
    fs::path database = dataSet / "dracc.fdb";
    fs::path backupFolder = root / "backup";
    fs::path backup = backupFolder / "0001.fbk";

    void SetUp() override
    {
        sys.LogFolder = root / "log";
        sys.TempFolder = root / "temp";
        sys.SystemFolder = root / "data";
        for (const auto& f : {sys.LogFolder, sys.TempFolder, backupFolder})
            fs::create_directories(f);
        sys.DbUser = "SYSDBA";
        sys.DbPassword = "unused";
        sys.ComputerName = "PC01";
        dm = std::make_unique<TDM>(sys, DatabaseFileNames{}, messages);
        rendo::test::createDataSetDatabase(database);
        fill(database);
    }

    static void fill(const fs::path& file, int journals = 2500)
    {
        runSql(file, "INSERT INTO ACCDEF1 (REC, ENTTEXT, SHOUGOU, DATATYPE, CODETYPE, NENDO, KISHU, KIMATU) "
                     "VALUES (1, 'テスト商事', '㈱テスト商事～本店～', 1, 1, 12, '2024-04-01', '2025-03-31');"
                     "INSERT INTO ACCVERSION (REC, MAJOR, MINOR1, MINOR2) VALUES (1, 7, 3, 2);"
                     "INSERT INTO ACCREG (AGROUP, ACODE, ATYPE, ATEXT) VALUES ('基本設定', '合算データ区分', '整数', '0');"
                     "INSERT INTO OPINF (OPCODE, PCNAME) VALUES (10010, 'PC02');"
                     "INSERT INTO KS_SISAN (REC, KANRI, MEISYOU) VALUES (1, 'A-001', '本社ビル①');"
                     "INSERT INTO KS_SISAN (REC, KANRI, MEISYOU) VALUES (2, 'A-002', '社用車（ハイブリッド）');"
                     "SET GENERATOR KSSISAN_GEN TO 2;");
        auto db = rendo::firebird::Attachment::attach(rendo::test::embeddedParams(file));
        {
            rendo::firebird::Transaction tr(db);
            rendo::firebird::Statement insert(
                db, tr, "INSERT INTO SIWAKE (REC, TAISHAKU, DELFLG, SCODE, KCODE, R_KCODE) VALUES (:REC, :T, 0, '01', :K, '')");
            for (int i = 1; i <= journals; ++i) {
                insert.setInt("REC", i);
                insert.setInt("T", i % 2);
                insert.setString("K", std::to_string(100 + i % 50));
                insert.execute(tr);
            }
            tr.commit();
        }
        db.detach();
    }

    rendo::test::TableDump dump(const fs::path& file) { return rendo::test::dumpDatabase(file, {"OPINF"}); }
    std::int64_t operatorsIn(const fs::path& file)
    {
        return rendo::test::dumpDatabase(file).at("OPINF").size();
    }

    std::unique_ptr<TBackupRestoreThread> worker(BackupRestoreMode mode)
    {
        auto w = std::make_unique<TBackupRestoreThread>(*dm);
        w->Setup.mode = mode;
        w->Setup.databaseFile = database;
        w->Setup.backupFile = backup;
        return w;
    }

    bool backUp(bool withInfo = false)
    {
        auto w = worker(BackupRestoreMode::Backup);
        w->Setup.writeInfo = withInfo;
        w->Setup.info = info();
        w->Run();
        return w->Success();
    }

    static TBackupInfoBlock info()
    {
        TBackupInfoBlock b;
        b.Shougou = "㈱テスト商事～本店～";
        b.Kishu = "2024/04/01";
        b.Kimatu = "2025/03/31";
        b.Siwake = 2500;
        b.TotalSiwake = 2510;
        b.DataVersion = "7.3.2";
        b.Gassan = 1;
        return b;
    }

    std::string shownText() const
    {
        std::string all;
        for (const auto& m : messages.shown)
            all += m.text + "\n";
        return all;
    }
};

// --- Round trips -------------------------------------------------------------

TEST_F(BackupRestoreThreadTest, RestoredDataSetHoldsEveryTableAsBackedUpAndNobodyInside)
{
    const auto before = dump(database);
    ASSERT_TRUE(backUp(true)) << shownText();
    runSql(database, "DELETE FROM SIWAKE WHERE REC > 100; UPDATE ACCDEF1 SET SHOUGOU = '別の会社';"
                     "INSERT INTO KS_SISAN (REC, KANRI) VALUES (3, 'NEW'); SET GENERATOR KSSISAN_GEN TO 3;");
    ASSERT_NE(dump(database), before);

    std::vector<BackupProgress> seen;
    auto w = worker(BackupRestoreMode::Restore);
    w->SetProgress([&](const BackupProgress& p) {
        seen.push_back(p);
        return true;
    });
    w->Run();
    ASSERT_TRUE(w->Success()) << w->ErrorCode() << " " << w->Message1() << "\n" << shownText();
    EXPECT_TRUE(w->Finished());
    EXPECT_FALSE(w->Failed());
    EXPECT_EQ(dump(database), before);
    EXPECT_EQ(operatorsIn(database), 0) << "a restored data set has nobody in it";
    EXPECT_EQ(filesIn(dataSet), std::set<std::string>{"dracc.fdb"}) << "no work file stays";
    EXPECT_EQ(ReadBackupInfoBlock(backup, false), info()) << "the backup file is left as it was";
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.back().step, BackupProgress::Step::Finishing);
    bool sawSiwake = false;
    for (const auto& p : seen)
        sawSiwake = sawSiwake || (p.step == BackupProgress::Step::Restore && p.table == "SIWAKE" &&
                                  p.tablesTotal > 20 && p.tablesDone > 0 && p.tablesDone <= p.tablesTotal);
    EXPECT_TRUE(sawSiwake) << "the restore names its tables as it goes";
    EXPECT_TRUE(messages.shown.empty()) << shownText();
}

TEST_F(BackupRestoreThreadTest, CopyAndRebuildKeepEveryRow)
{
    const auto before = dump(database);
    const fs::path copy = root / "data" / "0002" / "dracc.fdb";
    fs::create_directories(copy.parent_path());
    for (const BackupRestoreMode mode : {BackupRestoreMode::Copy, BackupRestoreMode::Rebuild}) {
        auto w = worker(mode);
        w->Setup.copyTarget = copy;
        w->Setup.backupFile = dataSet / "dracc.fb_";
        w->Run();
        ASSERT_TRUE(w->Success()) << static_cast<int>(mode) << " " << w->Message1() << "\n" << shownText();
        EXPECT_EQ(dump(mode == BackupRestoreMode::Copy ? copy : database), before);
        EXPECT_EQ(operatorsIn(database), mode == BackupRestoreMode::Copy ? 1 : 0);
        EXPECT_EQ(filesIn(dataSet), (std::set<std::string>{"dracc.fdb", "dracc.fb_"}));
    }
    EXPECT_EQ(filesIn(copy.parent_path()), std::set<std::string>{"dracc.fdb"});
    EXPECT_EQ(operatorsIn(copy), 0);
}

TEST_F(BackupRestoreThreadTest, BackupProgressCountsTheTables)
{
    std::vector<BackupProgress> seen;
    auto w = worker(BackupRestoreMode::Backup);
    w->SetProgress([&](const BackupProgress& p) {
        seen.push_back(p);
        return true;
    });
    w->Run();
    ASSERT_TRUE(w->Success()) << shownText();
    int lastDone = 0;
    int total = 0;
    for (const auto& p : seen) {
        if (p.step != BackupProgress::Step::Backup)
            continue;
        EXPECT_GE(p.tablesDone, lastDone);
        EXPECT_LE(p.tablesDone, p.tablesTotal);
        lastDone = p.tablesDone;
        total = p.tablesTotal;
    }
    EXPECT_GT(total, 20);
    EXPECT_EQ(lastDone, total) << "every table was written";
}

// --- The information block -----------------------------------------------

TEST_F(BackupRestoreThreadTest, InformationBlockReadsBackAndCuttingLeavesThePlainBackup)
{
    ASSERT_TRUE(backUp(true)) << shownText();
    const std::string withBlock = readBytes(backup);
    const auto at = FindBackupInfoBlock(backup);
    ASSERT_TRUE(at);
    EXPECT_EQ(withBlock.substr(*at), FormatBackupInfoBlock(info()));
    EXPECT_EQ(withBlock.substr(*at, 16), "## KestovaZone\r\n");
    EXPECT_NE(withBlock.find("SHOUGOU=\x87\x8a\x83\x65"), std::string::npos) << "the company name is Shift_JIS";

    EXPECT_EQ(TBackupRestoreThread::ReadInfoBlock(backup, false), info());
    EXPECT_EQ(readBytes(backup), withBlock) << "reading alone changes nothing";
    EXPECT_EQ(TBackupRestoreThread::ReadInfoBlock(backup, true), info());
    EXPECT_EQ(readBytes(backup), withBlock.substr(0, *at));
    EXPECT_EQ(filesIn(backupFolder), std::set<std::string>{"0001.fbk"}) << "the .wk_ file is gone";
    EXPECT_FALSE(TBackupRestoreThread::ReadInfoBlock(backup, false));

    auto w = worker(BackupRestoreMode::Restore);
    w->Run();
    EXPECT_TRUE(w->Success()) << "the plain backup restores";
}

TEST_F(BackupRestoreThreadTest, OnlyABlockAtTheEndCounts)
{
    ASSERT_TRUE(backUp(false));
    const std::string plain = readBytes(backup);
    const std::string block = FormatBackupInfoBlock(info());
    const std::string marker = "## KestovaZone";
    struct Case {
        const char* name;
        std::string bytes;
        std::optional<std::size_t> found; // offset of the block
    } cases[] = {
        {"no block", plain, std::nullopt},
        {"a block at the end", plain + block, plain.size()},
        {"a block appended twice", plain + block + block, plain.size()},
        {"block lines ending in LF only", plain + marker + "\nSHOUGOU=A\nGASSAN=0\n", plain.size()},
        {"the marker's text inside the backup's data", plain.substr(0, plain.size() - 300) + marker + "\r\n" +
                                                            plain.substr(plain.size() - 300),
         std::nullopt},
        {"the marker's text inside the data, then a block", plain.substr(0, plain.size() - 300) + marker +
                                                                plain.substr(plain.size() - 300) + block,
         plain.size() + marker.size()},
        {"a file that is only a block", block, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path file = root / "case.fbk";
        writeBytes(file, c.bytes);
        const auto at = FindBackupInfoBlock(file);
        EXPECT_EQ(at ? std::optional<std::size_t>(static_cast<std::size_t>(*at)) : std::nullopt, c.found);
        ReadBackupInfoBlock(file, true);
        EXPECT_EQ(readBytes(file), c.bytes.substr(0, c.found.value_or(c.bytes.size())))
            << "only the block is ever cut";
    }
}

// --- Refusals and faults ---------------------------------------------------

TEST_F(BackupRestoreThreadTest, RefusedRestoresLeaveTheDataSetAsItWas)
{
    ASSERT_TRUE(backUp(true));
    const std::string good = readBytes(backup);
    runSql(database, "UPDATE ACCDEF1 SET SHOUGOU = '今のデータ';");
    const auto current = dump(database);

    struct Case {
        const char* name;
        std::function<void(BackupRestoreSetup&)> prepare;
        const char* code;
        const char* message1;
        bool shown; // the module shows the engine's error as well
    } cases[] = {
        {"a target that is no database of ours",
         [&](BackupRestoreSetup& s) { s.databaseFile = dataSet / "other.fdb"; }, kRestoreNotOursCode,
         kMsgNotOurData, false},
        {"a missing backup file", [&](BackupRestoreSetup& s) { s.backupFile = root / "none.fbk"; },
         kRestoreFailedCode, kMsgRestoreStopped, false},
        {"a foreign file",
         [&](BackupRestoreSetup& s) {
             writeBytes(root / "foreign.fbk", "PK\x03\x04 a zip archive, not a backup" + std::string(4096, 'x'));
             s.backupFile = root / "foreign.fbk";
         },
         kRestoreNotOursCode, kMsgNotOurData, false},
        {"a backup of another program's database",
         [&](BackupRestoreSetup& s) {
             const fs::path other = root / "other" / "dracc.fdb";
             rendo::test::createSystemDatabase(other);
             TBackupRestoreThread b(*dm);
             b.Setup.databaseFile = root / "other" / "draccdef.fdb";
             fs::rename(other, b.Setup.databaseFile);
             b.Setup.backupFile = root / "system.fbk";
             b.Run();
             ASSERT_TRUE(b.Success());
             s.backupFile = root / "system.fbk";
         },
         kRestoreNotOursCode, kMsgNotOurData, false},
        {"a truncated backup",
         [&](BackupRestoreSetup& s) {
             writeBytes(root / "truncated.fbk", good.substr(0, good.size() / 2));
             s.backupFile = root / "truncated.fbk";
         },
         kRestoreFailedCode, kMsgRestoreStopped, true},
        {"a backup of a newer data version (its block)",
         [&](BackupRestoreSetup& s) {
             s.newestDataMajor = 6;
         },
         kRestoreNewerCode, "このバックアップファイルのデータバージョン(7.3.2)は新しいため、復元できません。", false},
        {"a backup of a newer data version (no block)",
         [&](BackupRestoreSetup& s) {
             writeBytes(root / "plain.fbk", good.substr(0, *FindBackupInfoBlock(backup)));
             s.backupFile = root / "plain.fbk";
             s.newestDataMajor = 6;
         },
         kRestoreNewerCode, "このバックアップファイルのデータバージョン(7.3.2)は新しいため、復元できません。", false},
        {"a data set this program has open",
         [&](BackupRestoreSetup&) { ASSERT_TRUE(dm->fnAccDatConnected("", dataSet, false)); }, kRestoreInUseCode,
         kMsgRestoreInUse, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        messages.shown.clear();
        auto w = worker(BackupRestoreMode::Restore);
        c.prepare(w->Setup);
        w->Run();
        dm->AccDatDisconnect(dataSet, false, false);
        EXPECT_FALSE(w->Success());
        EXPECT_TRUE(w->Failed());
        EXPECT_EQ(w->OperationName(), "RestoreDatabase");
        EXPECT_EQ(w->ErrorCode(), c.code);
        EXPECT_EQ(w->Message1(), c.message1);
        if (std::string(c.code) != kRestoreFailedCode) {
            EXPECT_EQ(w->Message2(), kMsgRestoreStopped);
        }
        EXPECT_EQ(!messages.shown.empty(), c.shown) << shownText();
        EXPECT_EQ(dump(database), current);
        EXPECT_EQ(filesIn(dataSet), std::set<std::string>{"dracc.fdb"});
    }
    EXPECT_EQ(readBytes(backup), good);
}

TEST_F(BackupRestoreThreadTest, RestoreOntoADataSetAnotherProgramHasOpenIsRefused)
{
    ASSERT_TRUE(backUp());
    runSql(database, "UPDATE ACCDEF1 SET SHOUGOU = '今のデータ';");
    const auto current = dump(database);
    {
        rendo::test::OtherProgramHolding other(database, root / "attached");
        auto w = worker(BackupRestoreMode::Restore);
        w->Run();
        EXPECT_EQ(w->ErrorCode(), kRestoreInUseCode);
        EXPECT_EQ(w->Message1(), kMsgRestoreInUse);
        EXPECT_EQ(filesIn(dataSet), std::set<std::string>{"dracc.fdb"});
    }
    EXPECT_EQ(dump(database), current);
    auto w = worker(BackupRestoreMode::Restore);
    w->Run();
    EXPECT_TRUE(w->Success()) << "once the other program is gone the restore runs";
}

TEST_F(BackupRestoreThreadTest, BackupOfAFileNotOursIsRefused)
{
    auto w = worker(BackupRestoreMode::Backup);
    w->Setup.databaseFile = root / "employee.fdb";
    w->Run();
    EXPECT_EQ(w->OperationName(), "BackupDatabase");
    EXPECT_EQ(w->ErrorCode(), kBackupNotOursCode);
    EXPECT_EQ(w->Message1(), kMsgNotOurData);
    EXPECT_EQ(w->Message2(), kMsgBackupStopped);
    EXPECT_TRUE(filesIn(backupFolder).empty());
}

TEST_F(BackupRestoreThreadTest, FailedBackupKeepsTheOlderBackupAndLeavesNoPartialFile)
{
    writeBytes(backup, "last night's backup");
    fs::remove(database);
    auto w = worker(BackupRestoreMode::Backup);
    w->Run();
    EXPECT_EQ(w->ErrorCode(), kBackupFailedCode);
    EXPECT_EQ(w->Message1(), kMsgBackupStopped);
    EXPECT_EQ(readBytes(backup), "last night's backup");
    EXPECT_EQ(filesIn(backupFolder), std::set<std::string>{"0001.fbk"});
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text.rfind("データベースのバックアップに失敗しました。", 0), 0u);
}

TEST_F(BackupRestoreThreadTest, CancelledRunsLeaveNothingBehind)
{
    writeBytes(backup, "last night's backup");
    {
        auto w = worker(BackupRestoreMode::Backup);
        w->SetProgress([](const BackupProgress& p) { return p.tablesDone < 3; });
        w->Run();
        EXPECT_TRUE(w->Cancelled());
        EXPECT_TRUE(w->Failed());
        EXPECT_EQ(w->ErrorCode(), kBackupFailedCode);
        EXPECT_EQ(w->Message2(), kMsgCancelled);
        EXPECT_EQ(readBytes(backup), "last night's backup");
        EXPECT_EQ(filesIn(backupFolder), std::set<std::string>{"0001.fbk"});
    }
    ASSERT_TRUE(backUp());
    runSql(database, "UPDATE ACCDEF1 SET SHOUGOU = '今のデータ';");
    const auto current = dump(database);
    {
        auto w = worker(BackupRestoreMode::Restore);
        w->SetProgress([](const BackupProgress& p) { return p.tablesDone < 3; });
        w->Run();
        EXPECT_TRUE(w->Cancelled());
        EXPECT_EQ(w->OperationName(), "RestoreDatabase");
        EXPECT_EQ(w->ErrorCode(), kRestoreFailedCode);
        EXPECT_EQ(w->Message2(), kMsgCancelled);
    }
    EXPECT_EQ(dump(database), current);
    EXPECT_EQ(filesIn(dataSet), std::set<std::string>{"dracc.fdb"});
    EXPECT_TRUE(messages.shown.empty()) << shownText();
}

// The file size limit stands in for a full disk: the engine cannot write
// the backup past it. The backup runs in a program of its own so the limit
// ends with it.
TEST_F(BackupRestoreThreadTest, BackupOntoAFullDiskKeepsTheOlderBackup)
{
    writeBytes(backup, "last night's backup");
    std::vector<std::string> args = {RENDO_FSIZE_LIMITED_BACKUP, database.string(), backup.string()};
    std::vector<char*> argv;
    for (auto& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    ASSERT_EQ(::posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ), 0);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status)) << "signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the backup failed with its code and message, leaving no work file";
    EXPECT_EQ(readBytes(backup), "last night's backup");
    EXPECT_EQ(filesIn(backupFolder), std::set<std::string>{"0001.fbk"});
}

TEST_F(BackupRestoreThreadTest, AWorkerRunsOnce)
{
    auto w = worker(BackupRestoreMode::Backup);
    w->Run();
    EXPECT_THROW(w->Run(), std::logic_error);
}

} // namespace

// --- Against a database server (RENDO_TEST_FB_SERVER names it) ----------------

class BackupRestoreThreadServerTest : public BackupRestoreThreadTest {
protected:
    std::string host;

    void SetUp() override
    {
        const auto server = rendo::test::testServer();
        if (!server)
            GTEST_SKIP() << "RENDO_TEST_FB_SERVER is not set";
        host = server->server;
        BackupRestoreThreadTest::SetUp();
        sys.DbPassword = server->password;
        sys.Mode = DataMode::ClientServer;
        sys.ServerName = host;
        // The server runs as its own user: it must reach these files.
        for (const auto& entry : fs::recursive_directory_iterator(root.path()))
            fs::permissions(entry.path(), entry.is_directory() ? fs::perms::all : fs::perms(0666));
        fs::permissions(root.path(), fs::perms::all);
    }
};

TEST_F(BackupRestoreThreadServerTest, TheServerWritesTheBackupWithItsBlock)
{
    auto w = worker(BackupRestoreMode::Backup);
    w->Setup.host = host;
    w->Setup.writeInfo = true;
    w->Setup.info = info();
    std::vector<BackupProgress> seen;
    w->SetProgress([&](const BackupProgress& p) {
        seen.push_back(p);
        return true;
    });
    w->Run();
    ASSERT_TRUE(w->Success()) << w->Message1() << "\n" << shownText();
    EXPECT_EQ(ReadBackupInfoBlock(backup, false), info());
    EXPECT_FALSE(seen.empty()) << "the server's service reports its tables as well";

    // Restored here, it is the data set that was backed up.
    const auto before = dump(database);
    sys.Mode = DataMode::StandAlone;
    runSql(database, "DELETE FROM SIWAKE;");
    auto r = worker(BackupRestoreMode::Restore);
    r->Run();
    ASSERT_TRUE(r->Success()) << r->Message1() << "\n" << shownText();
    EXPECT_EQ(dump(database), before);
}
