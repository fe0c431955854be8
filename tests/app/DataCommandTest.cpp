/*
 * Drives the backup, restore and info commands of the data tool against a freshly built demo
 * installation, both in-process through RunDataCommand and as the spawned RENDO_DATA_TOOL program.
 * Tests check exit statuses, messages on the error stream, the marks in the data set's dracc.ini
 * and table dumps. Refusals and interruptions must leave the database, the ini file and the folder
 * listing as they were. The fixture's terminal flag and stop callback go into every in-process
 * run, so a test sets them before calling run.
 */
#include "app/DataCommand.h"

#include "app/ExportCommand.h"
#include "data/BackupInfoBlock.h"
#include "demo/DemoInstallation.h"
#include "platform/IniFile.h"
#include "support/OtherProgramHolding.h"
#include "support/TableDump.h"
#include "support/TempFolder.h"
#include "support/TestDatabases.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <sstream>

#include <csignal>

#include <spawn.h>
#include <unistd.h>
#include <sys/wait.h>

// Declared here for posix_spawn, which is handed the environment the child receives.
extern char** environ;

using namespace rendo::app;
using rendo::demo::DemoDataSet;
using rendo::test::readBytes;
using rendo::test::ScopedEnv;
using rendo::test::TempFolder;
using rendo::test::writeBytes;
namespace fs = std::filesystem;

namespace {

// Returns names only, so a test can assert that no work or temporary file was left beside the data
// set or the backup.
std::set<std::string> filesIn(const fs::path& folder)
{
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.insert(entry.path().filename().string());
    return names;
}

// A demo installation, the folders the tool reads, and a way to run it.
class DataCommandTest : public ::testing::Test {
protected:
    TempFolder root;
    // Declared after root so that they can use its path, and constructed before SetUp runs.
    ScopedEnv appData{"RENDO_COMMON_APPDATA", (root / "common").string()};
    ScopedEnv registry{"RENDO_REGISTRY", (root / "registry.ini").string()};
    ScopedEnv documents{"RENDO_DOCUMENTS", (root / "docs").string()};
    rendo::demo::DemoReport demo;
    fs::path backups = root / "backups";
    std::string out;
    std::string err;
    // Read by every later run: setting it to true makes the command write progress output.
    bool terminal = false;
    // Empty by default; once set, the command consults it, and a true answer cancels the work part
    // way.
    std::function<bool()> stop;

    void SetUp() override
    {
        // Creates the documents and backup folders. Then it makes the three empty databases that
        // the demo receives through emptyDatabases.
        fs::create_directories(root / "docs");
        fs::create_directories(backups);
        rendo::demo::DemoOptions o;
        o.root = root / "common";
        o.registryFile = root / "registry.ini";
        o.sqlFolder = RENDO_SQL_DIR;
        o.settings = {rendo::test::embeddedParams("").user, "unused"};
        o.assets = 36;
        const fs::path empty = root / "empty";
        // current.fdb is created with the flag true and older.fdb with the flag false.
        rendo::test::createSystemDatabase(empty / "system.fdb");
        rendo::test::createDataSetDatabase(empty / "current.fdb", true);
        rendo::test::createDataSetDatabase(empty / "older.fdb", false);
        o.emptyDatabases = rendo::demo::DemoEmptyDatabases{empty / "system.fdb", empty / "current.fdb",
                                                           empty / "older.fdb"};
        demo = rendo::demo::BuildDemoInstallation(o);
    }

    // Looks up a demo data set by rec. An unknown rec throws, which fails the test rather than
    // reading a wrong folder.
    const DemoDataSet& dataSet(int rec) const
    {
        for (const auto& d : demo.dataSets)
            if (d.rec == rec)
                return d;
        throw std::runtime_error("no such demo data set");
    }
    fs::path folder(int rec) const { return dataSet(rec).folder; }
    fs::path database(int rec) const { return folder(rec) / "dracc.fdb"; }
    std::string status(int rec) const
    {
        return rendo::platform::IniFile(folder(rec) / "dracc.ini").readString("DATASTS", "STATUS");
    }

    // Runs in-process with fresh streams and keeps their text in out and err. Each call therefore
    // replaces what an earlier run printed.
    int run(std::vector<std::string> args)
    {
        std::ostringstream o, e;
        DataCommandIo io{o, e, terminal, stop};
        const int result = RunDataCommand(args, io);
        out = o.str();
        err = e.str();
        return result;
    }
    int backUp(int rec, const fs::path& file)
    {
        return run({"backup", "--data-folder", folder(rec).string(), "--file", file.string()});
    }
    int restore(const fs::path& file, int rec, bool force = false)
    {
        std::vector<std::string> args = {"restore", "--file", file.string(), "--data-folder", folder(rec).string()};
        if (force)
            args.push_back("--force");
        return run(args);
    }
    // Writes the export of data set rec under root/export and returns its bytes. It serves as a
    // fingerprint of the data set, so equal results mean a restore brought the same data back.
    std::string exported(int rec)
    {
        const fs::path file = root / "export" / ("hj-" + std::to_string(rec) + ".xml");
        fs::create_directories(file.parent_path());
        std::ostringstream o, e;
        EXPECT_EQ(RunExportCommand({"--data-folder", folder(rec).string(), "--output", file.string()}, o, e), 0)
            << e.str();
        return readBytes(file);
    }
};

// The office's nightly job and the morning after, with the programs themselves.
TEST_F(DataCommandTest, BackupThenRestoreGivesTheSameIntermediateFile)
{
    const std::string before = exported(1);
    const auto tables = rendo::test::dumpDatabase(database(1), {"OPINF"});
    const fs::path file = backups / "0001.fbk";

    // Spawns the built program with the test process's environment and waits for it. It returns
    // the exit status, or -1 when the program ended by a signal.
    auto tool = [&](std::vector<std::string> args) {
        args.insert(args.begin(), RENDO_DATA_TOOL);
        std::vector<char*> argv;
        for (auto& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        pid_t pid = 0;
        EXPECT_EQ(::posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ), 0);
        int status = 0;
        ::waitpid(pid, &status, 0);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    };
    ASSERT_EQ(tool({"backup", "--data-folder", folder(1).string(), "--file", file.string()}), 0);
    // Deleting the assets past REC 3 changes the export, and the next assertion checks that it
    // did. The later equality therefore proves that the restore undid the deletion.
    rendo::test::executeSql(database(1), "DELETE FROM KS_SISAN WHERE REC > 3");
    ASSERT_NE(exported(1), before);
    ASSERT_EQ(tool({"restore", "--file", file.string(), "--data-folder", folder(1).string()}), 0);

    EXPECT_EQ(exported(1), before) << "the file the tax program imports is the same, byte for byte";
    EXPECT_EQ(rendo::test::dumpDatabase(database(1), {"OPINF"}), tables);
    EXPECT_EQ(status(1), "1");
    // Only the database and its ini remain, so the restore left no work file behind.
    EXPECT_EQ(filesIn(folder(1)), (std::set<std::string>{"dracc.fdb", "dracc.ini"}));
}

TEST_F(DataCommandTest, InfoPrintsWhatTheBackupHolds)
{
    const fs::path file = backups / "0001.fbk";
    ASSERT_EQ(backUp(1, file), 0) << err;
    EXPECT_NE(out.find("バックアップを作成しました。\n" + file.string()), std::string::npos) << out;
    EXPECT_EQ(status(1), "1") << "the data set is left as it was";

    // SIWAKE and TOTALSIWAKE are read from the data set's own dracc.ini instead of being written
    // into the expectation. The other lines are fixed by the demo.
    ASSERT_EQ(run({"info", "--file", file.string()}), 0) << err;
    const std::string siwake =
        rendo::platform::IniFile(folder(1) / "dracc.ini").readString("DATAINFO", "SIWAKE");
    EXPECT_EQ(out, "SHOUGOU=㈱ドロメル商事～本店～\n"
                   "KISHU=2024/04/01\n"
                   "KIMATU=2025/03/31\n"
                   "SIWAKE=" + siwake + "\n"
                   "TOTALSIWAKE=" + rendo::platform::IniFile(folder(1) / "dracc.ini").readString("DATAINFO", "TOTALSIWAKE") +
                   "\nDATAVARSION=7.3.2\n"
                   "GASSAN=0\n");

    // Data set 9 is the combined kind, which info reports as GASSAN=1.
    ASSERT_EQ(backUp(9, backups / "0009.fbk"), 0) << err;
    ASSERT_EQ(run({"info", "--file", (backups / "0009.fbk").string()}), 0) << err;
    EXPECT_NE(out.find("GASSAN=1\n"), std::string::npos) << "the combined kind";
}

TEST_F(DataCommandTest, RefusalsExitWithTwoAndTheirMessage)
{
    const fs::path file = backups / "0001.fbk";
    ASSERT_EQ(backUp(1, file), 0) << err;
    // One file is 8192 bytes of 'x', and the other keeps the first half of a real backup. They
    // reach different messages: the first is refused as not being the product's data, and the
    // second fails during the restore itself.
    writeBytes(root / "foreign.fbk", std::string(8192, 'x'));
    writeBytes(root / "truncated.fbk", readBytes(file).substr(0, fs::file_size(file) / 2));
    // A sibling of the demo data set folders that holds no data set.
    const std::string area = folder(1).parent_path() / "0050";

    struct Case {
        const char* name;
        std::vector<std::string> args;
        std::function<void()> prepare;
        const char* message;
    } cases[] = {
        {"no command", {"--file", file.string()}, [] {}, "rendo-data: say backup, restore or info"},
        {"an unknown option", {"backup", "--data-folder", area, "--file", file.string(), "--fast"}, [] {},
         "rendo-data: unknown argument --fast"},
        {"a folder without a data set", {"backup", "--data-folder", area, "--file", (backups / "x.fbk").string()},
         [] {}, "データフォルダに会計データ(dracc.fdb)が見つかりません。"},
        {"a backup folder that does not exist",
         {"backup", "--data-folder", folder(1).string(), "--file", (root / "none" / "x.fbk").string()}, [] {},
         "バックアップファイルの保存先フォルダがありません。"},
        {"info of a file that is no backup", {"info", "--file", (root / "foreign.fbk").string()}, [] {},
         "指定されたファイルはドロメル財務用のデータではありません。"},
        {"restore of a foreign file", {"restore", "--file", (root / "foreign.fbk").string(), "--data-folder",
                                       folder(2).string()},
         [] {}, "指定されたファイルはドロメル財務用のデータではありません。\nデータベースの復元処理を中止しました。"},
        {"restore of a truncated backup",
         {"restore", "--file", (root / "truncated.fbk").string(), "--data-folder", folder(2).string()}, [] {},
         "データベースのリストアに失敗しました。"},
        {"restore onto a data set marked in use",
         {"restore", "--file", file.string(), "--data-folder", folder(2).string()},
         [&] {
             rendo::platform::IniFile ini(folder(2) / "dracc.ini");
             ini.writeString("DATASTS", "STATUS", "2");
             ini.writeString("DATASTS", "OPERATOR", "佐藤　花子");
             ini.save();
         },
         "このデータは、使用中のため処理が行えません。\n【オペレータ名】佐藤　花子\n"
         "前回、異常終了した場合は --force を付けて実行して下さい。"},
    };
    // Every case must leave data set 2's tables, ini bytes and folder listing untouched, whichever
    // data set it names. The in-use case comes last because its prepare step marks data set 2 with
    // STATUS 2. That mark would make the earlier restores onto it fail for that reason instead.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.prepare();
        // Read after prepare, so the in-use mark is part of what must survive the refused run.
        const std::string iniBefore = readBytes(folder(2) / "dracc.ini");
        const auto tablesBefore = rendo::test::dumpDatabase(database(2));
        EXPECT_EQ(run(c.args), 2);
        EXPECT_NE(err.find(c.message), std::string::npos) << err;
        EXPECT_EQ(rendo::test::dumpDatabase(database(2)), tablesBefore);
        EXPECT_EQ(readBytes(folder(2) / "dracc.ini"), iniBefore);
        EXPECT_EQ(filesIn(folder(2)), (std::set<std::string>{"dracc.fdb", "dracc.ini"}));
    }
    // --force goes past the STATUS 2 mark written by the last case, and the successful restore
    // sets the mark back to 1.
    EXPECT_EQ(restore(file, 2, true), 0) << "--force goes past a mark left behind: " << err;
    EXPECT_EQ(status(2), "1");
}

TEST_F(DataCommandTest, RestoreOntoADataSetAProgramHasOpenIsRefusedEvenWhenForced)
{
    const fs::path file = backups / "0002.fbk";
    ASSERT_EQ(backUp(2, file), 0) << err;
    const auto tables = rendo::test::dumpDatabase(database(2));
    {
        // While other holds the database open, even --force is refused. Leaving the block ends
        // that hold before the tables are compared.
        rendo::test::OtherProgramHolding other(database(2), root / "attached");
        EXPECT_EQ(restore(file, 2, true), 2);
        EXPECT_NE(err.find("このデータは、他のオペレータが使用中のため復元処理を行うことが出来ません。"), std::string::npos)
            << err;
        EXPECT_EQ(status(2), "1") << "its mark is put back";
    }
    EXPECT_EQ(rendo::test::dumpDatabase(database(2)), tables);
}

TEST_F(DataCommandTest, RestoreIntoADamagedDataSetClearsItsMarks)
{
    const fs::path file = backups / "0008.fbk";
    ASSERT_EQ(backUp(8, file), 0) << err;
    // Data set 8 starts with STATUS 10. Restoring its own backup clears that mark and also clears
    // DATA_STATUS in the system database's DATALIST.
    ASSERT_EQ(status(8), "10");
    ASSERT_EQ(restore(file, 8), 0) << err;
    EXPECT_EQ(status(8), "1");
    EXPECT_EQ(rendo::test::queryInt(demo.systemDatabase, "SELECT DATA_STATUS FROM DATALIST WHERE REC = 8"), 0);
    EXPECT_NE(out.find("データを復元しました。"), std::string::npos);

    // Into an empty area: the data set appears there, with its information file.
    const fs::path area = folder(1).parent_path() / "0050";
    // 0050 holds nothing yet, so the restore creates dracc.ini there. Its SHOUGOU comes from the
    // backup.
    ASSERT_EQ(run({"restore", "--file", file.string(), "--data-folder", area.string()}), 0) << err;
    EXPECT_EQ(rendo::platform::IniFile(area / "dracc.ini").readString("DATAINFO", "SHOUGOU"), "株式会社ハヤテ運輸");
}

TEST_F(DataCommandTest, InterruptedRunsLeaveEverythingAsItWas)
{
    const fs::path file = backups / "0001.fbk";
    ASSERT_EQ(backUp(1, file), 0) << err;
    const std::string good = readBytes(file);
    const std::string ini = readBytes(folder(1) / "dracc.ini");
    const auto tables = rendo::test::dumpDatabase(database(1));

    int calls = 0;
    // Calls 1 to 5 answer false and the sixth answers true, so the run stops after it has begun
    // work. calls is reset before the restore so that the restore gets the same allowance.
    stop = [&] { return ++calls > 5; };
    EXPECT_EQ(backUp(1, file), 2);
    EXPECT_NE(err.find("データベースの保存処理を中止しました。\n処理がキャンセルされました。"), std::string::npos) << err;
    // The earlier good backup keeps its bytes, and no partial file is left in the backup folder.
    EXPECT_EQ(readBytes(file), good);
    EXPECT_EQ(filesIn(backups), std::set<std::string>{"0001.fbk"});

    calls = 0;
    EXPECT_EQ(restore(file, 1), 2);
    EXPECT_NE(err.find("データベースの復元処理を中止しました。\n処理がキャンセルされました。"), std::string::npos) << err;
    EXPECT_EQ(rendo::test::dumpDatabase(database(1)), tables);
    EXPECT_EQ(readBytes(folder(1) / "dracc.ini"), ini);
    EXPECT_EQ(filesIn(folder(1)), (std::set<std::string>{"dracc.fdb", "dracc.ini"}));
}

// The real program, stopped by SIGTERM once its work file shows that the
// engine is at work.
TEST_F(DataCommandTest, ASignalStopsTheProgramAndLeavesEverythingAsItWas)
{
    // Enough journals that a backup and a restore take a while.
    const std::string n = "(SELECT FIRST 50 ROW_NUMBER() OVER () AS N FROM RDB$FIELDS)";
    // Crossing three copies of the numbers 1 to 50 gives 125000 journal rows with unique RECs. For
    // example, A=1, B=2, C=3 gives 1010203, and because B and C stay below 100 no two rows
    // collide.
    rendo::test::executeSql(database(1), "INSERT INTO SIWAKE (REC, TAISHAKU, SCODE, KCODE) "
                                         "SELECT 1000000 + A.N * 10000 + B.N * 100 + C.N, 1, '01', '1110' FROM " +
                                             n + " A CROSS JOIN " + n + " B CROSS JOIN " + n + " C");
    const fs::path file = backups / "0001.fbk";
    // Existing backup bytes that a stopped backup must not overwrite.
    writeBytes(file, "last night's backup");
    const std::string ini = readBytes(folder(1) / "dracc.ini");

    // Spawns the program, then polls every 2 ms for at most 3000 rounds (about 6 s) until the work
    // file appears, then sends SIGTERM. A death by signal returns 128 plus the signal number, so
    // the expected 2 holds only when the program handles SIGTERM and exits by itself.
    auto stopped = [&](std::vector<std::string> args, const fs::path& workFile) {
        args.insert(args.begin(), RENDO_DATA_TOOL);
        std::vector<char*> argv;
        for (auto& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        pid_t pid = 0;
        EXPECT_EQ(::posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ), 0);
        for (int i = 0; i < 3000 && !fs::exists(workFile); ++i)
            ::usleep(2000);
        EXPECT_TRUE(fs::exists(workFile)) << "the engine is at work";
        ::kill(pid, SIGTERM);
        int status = 0;
        ::waitpid(pid, &status, 0);
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    };
    EXPECT_EQ(stopped({"backup", "--data-folder", folder(1).string(), "--file", file.string()},
                      backups / "0001.fbk.fb_"),
              2);
    EXPECT_EQ(readBytes(file), "last night's backup");
    EXPECT_EQ(filesIn(backups), std::set<std::string>{"0001.fbk"});
    EXPECT_EQ(readBytes(folder(1) / "dracc.ini"), ini);

    // A real backup is made first, so the stopped restore has a file to read and the tables dumped
    // next are what it must leave intact.
    ASSERT_EQ(backUp(1, file), 0) << err;
    const auto tables = rendo::test::dumpDatabase(database(1));
    EXPECT_EQ(stopped({"restore", "--file", file.string(), "--data-folder", folder(1).string()},
                      folder(1) / "dracc.fr_"),
              2);
    EXPECT_EQ(rendo::test::dumpDatabase(database(1)), tables);
    EXPECT_EQ(readBytes(folder(1) / "dracc.ini"), ini);
    // The listing also shows that the restore's work file dracc.fr_ was removed.
    EXPECT_EQ(filesIn(folder(1)), (std::set<std::string>{"dracc.fdb", "dracc.ini"}));
}

TEST_F(DataCommandTest, ProgressGoesToATerminalOnly)
{
    ASSERT_EQ(backUp(1, backups / "a.fbk"), 0) << err;
    EXPECT_EQ(err.find("バックアップ中…"), std::string::npos) << "not a terminal";
    terminal = true;
    ASSERT_EQ(backUp(1, backups / "b.fbk"), 0) << err;
    // Progress lines start with a carriage return and the ESC [ K erase-line sequence, so each
    // update overwrites the previous one on a single line.
    EXPECT_NE(err.find("\r\x1b[Kバックアップ中… "), std::string::npos) << err;
    EXPECT_NE(err.find("/23 KS_SISAN"), std::string::npos) << err;
    // The last four bytes are that same carriage return and escape sequence.
    EXPECT_EQ(err.substr(err.size() - 4), "\r\x1b[K") << "the line is cleared at the end";
    ASSERT_EQ(restore(backups / "b.fbk", 1), 0) << err;
    EXPECT_NE(err.find("\r\x1b[K復元中… "), std::string::npos) << err;
}

} // namespace
