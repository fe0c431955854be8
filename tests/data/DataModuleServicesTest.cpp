/*
 * Exercises the data module's backup, restore and validation services, its use of the external
 * gbak tool, its file operations on the local disk and through the server, and its data check
 * hook. ModuleTest gives each test a module with its own log, temp, program and system folders
 * under a temporary root and no databases. DataModuleServicesTest adds a system database and a
 * data set database, and DataModuleServerServicesTest points the module at the server named by
 * RENDO_TEST_FB_SERVER. The runSql and scalar helpers attach to files directly, so data is
 * prepared and checked without the module. Results are read from the messages the module records
 * and from ErrFbAccess.log in the log folder.
 */
#include "data/DataModule.h"

#include "data/SqlScript.h"
#include "data/firebird/Statement.h"
#include "data/firebird/Transaction.h"
#include "support/RecordingMessages.h"
#include "support/TempFolder.h"
#include "support/TestDatabases.h"
#include "support/TestServer.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <optional>
#include <set>

using namespace rendo::data;
using rendo::test::readBytes;
using rendo::test::RecordingMessages;
using rendo::test::ScopedEnv;
using rendo::test::TempFolder;
using rendo::test::writeBytes;
namespace fs = std::filesystem;

namespace {

// Used as DbPassword, so tests can check that it never shows up in messages, tool arguments or
// logs.
constexpr const char* kPassword = "s3cret-Pw";

// Attaches to the file embedded, runs the script and detaches, so the file is changed without
// going through the module.
void runSql(const fs::path& file, const char* script)
{
    auto db = rendo::firebird::Attachment::attach(rendo::test::embeddedParams(file));
    RunSqlScript(db, script);
    db.detach();
}

// Returns the first column of the first row, or -1 when the query gives no row. Transaction and
// Statement live in the inner block, so they are destroyed before the detach.
std::int64_t scalar(const fs::path& file, const char* sql)
{
    auto db = rendo::firebird::Attachment::attach(rendo::test::embeddedParams(file));
    std::int64_t value = -1;
    {
        rendo::firebird::Transaction tr(db);
        rendo::firebird::Statement st(db, tr, sql);
        auto cursor = st.openCursor(tr);
        if (cursor.fetch())
            value = cursor.row().asInt64(std::size_t{0});
        cursor.close();
        tr.commit();
    }
    db.detach();
    return value;
}

// Reads two bytes as a little-endian value: bytes 0x00 and 0x10 give 0x1000 = 4096. Going through
// unsigned char stops bytes of 0x80 and above from sign-extending.
unsigned little16(const std::string& bytes, std::size_t at)
{
    const auto byte = [&](std::size_t i) { return static_cast<unsigned>(static_cast<unsigned char>(bytes[i])); };
    return byte(at) | byte(at + 1) << 8;
}

// Overwrites the line index of the first data page of `relationId`.
void damageFirstDataPage(const fs::path& file, unsigned relationId)
{
    // The page size is read from offset 16 of the file. ASSERT_GE only returns from this helper,
    // so the calling test carries on after a failure.
    std::string bytes = readBytes(file);
    const std::size_t pageSize = little16(bytes, 16);
    ASSERT_GE(pageSize, 1024u);
    // Takes the file in page-size steps and picks the first page whose first byte is 5 and whose
    // 16-bit value at offset 20 is the relation id.
    for (std::size_t page = 0; page + pageSize <= bytes.size(); page += pageSize) {
        if (bytes[page] == 5 && little16(bytes, page + 20) == relationId) {
            // Fills the 64 bytes from offset 24 to 87 with 0xff. The return after the write means
            // only that one page is damaged.
            for (std::size_t i = 24; i < 88; ++i)
                bytes[page + i] = '\xff';
            writeBytes(file, bytes);
            return;
        }
    }
    // Reached only when no page matches. It fails the test but, like the ASSERT above, only leaves
    // this helper.
    FAIL() << "no data page of relation " << relationId;
}

// Adds the shebang line and gives the owner rwx, so the module can run the file as a tool.
void writeScript(const fs::path& file, const std::string& body)
{
    writeBytes(file, "#!/bin/sh\n" + body);
    fs::permissions(file, fs::perms::owner_all);
}

// Returns only the names directly in the folder. A set makes comparisons independent of listing
// order.
std::set<std::string> filesIn(const fs::path& folder)
{
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.insert(entry.path().filename().string());
    return names;
}

// A module with its folders and no databases.
class ModuleTest : public ::testing::Test {
protected:
    // Declared first, so the data set paths in the derived fixture, which are built from it, see a
    // constructed folder.
    TempFolder root;
    TSystemDef sys;
    RecordingMessages messages;
    std::unique_ptr<TDM> dm;

    void SetUp() override
    {
        sys.LocalDataRoot = root.path();
        sys.LogFolder = root / "log";
        sys.TempFolder = root / "temp";
        sys.ProgramFolder = root / "bin";
        sys.SystemFolder = root / "winsys";
        for (const auto& f : {sys.LogFolder, sys.TempFolder, sys.ProgramFolder, sys.SystemFolder})
            fs::create_directories(f);
        sys.DbUser = "SYSDBA";
        sys.DbPassword = kPassword;
        // Matches the PCNAME of the operator row that fillDataSet inserts.
        sys.ComputerName = "PC01";
        dm = std::make_unique<TDM>(sys, DatabaseFileNames{}, messages);
    }

    std::string log() const { return readBytes(sys.LogFolder / "ErrFbAccess.log"); }
    // Joins every recorded message, one per line, to be streamed as failure output.
    std::string shownText() const
    {
        std::string all;
        for (const auto& m : messages.shown)
            all += m.text + "\n";
        return all;
    }
};

// The module with a system database and a data set database.
class DataModuleServicesTest : public ModuleTest {
protected:
    // A data set folder two levels below root/data. The restore tests place copies beside it or
    // elsewhere to compare the results.
    fs::path dataSet = root / "data" / "10000" / "0001";
    fs::path dataSetFile = dataSet / "dracc.fdb";
    fs::path backup = root / "backup" / "dracc.fbk";

    void SetUp() override
    {
        // The base SetUp runs first because the folders and the module it makes are needed before
        // the databases are created.
        ModuleTest::SetUp();
        fs::create_directories(backup.parent_path());
        rendo::test::createSystemDatabase(root / "draccdef.fdb");
        rendo::test::createDataSetDatabase(dataSetFile);
    }

    // Rows in a table of our own, and one operator still marked as in the data set.
    void fillDataSet()
    {
        // Besides the filler table this adds one OPINF row, which the restore tests count
        // afterwards.
        runSql(dataSetFile, "CREATE TABLE FILLER (ID INTEGER NOT NULL, TXT VARCHAR(200));"
                            "INSERT INTO OPINF (OPCODE, PCNAME) VALUES (10001, 'PC01');");
        auto db = rendo::firebird::Attachment::attach(rendo::test::embeddedParams(dataSetFile));
        {
            rendo::firebird::Transaction tr(db);
            rendo::firebird::Statement insert(db, tr, "INSERT INTO FILLER (ID, TXT) VALUES (:ID, :TXT)");
            // All 3000 inserts run in one transaction and reuse one prepared statement with new
            // parameter values.
            for (int i = 0; i < 3000; ++i) {
                insert.setInt("ID", i);
                insert.setString("TXT", "row " + std::to_string(i) + " of the filler table, long enough to fill pages");
                insert.execute(tr);
            }
            tr.commit();
        }
        db.detach();
    }
    // Both counts go through scalar, so they read the file directly and return -1 when no row
    // comes back.
    std::int64_t fillerRows(const fs::path& file) { return scalar(file, "SELECT COUNT(*) FROM FILLER"); }
    std::int64_t operatorsIn(const fs::path& file) { return scalar(file, "SELECT COUNT(*) FROM OPINF"); }
};

using LocalFileOperationsTest = ModuleTest;
using ServerFileOperationTest = ModuleTest;
using DataCheckHookTest = ModuleTest;

// --- Services ---------------------------------------------------------------

TEST_F(DataModuleServicesTest, BackupRestoreAndValidateRoundTrip)
{
    fillDataSet();
    // Backs up the filled data set, then restores it into a sibling data set folder.
    ASSERT_TRUE(dm->BackupFDB(kProtocolLocal, "", true, backup, dataSetFile)) << shownText();

    const fs::path restored = root / "data" / "10000" / "0002" / "dracc.fdb";
    fs::create_directories(restored.parent_path());
    ASSERT_TRUE(dm->RestoreFDB(kProtocolLocal, "", true, backup, restored)) << shownText();
    EXPECT_FALSE(dm->IBDatabaseDAT.isAttached()) << "the restored data set is left detached";
    EXPECT_EQ(fillerRows(restored), 3000);
    // A restore into the data set layout drops the operator row, unlike the restore to
    // root/copy.fdb further down.
    EXPECT_EQ(operatorsIn(restored), 0) << "a restored data set has nobody in it";
    // The restored file must also pass validation, and none of the three calls may show a message.
    EXPECT_TRUE(dm->ValidateFDB(kProtocolLocal, "", restored));
    EXPECT_TRUE(messages.shown.empty()) << shownText();
}

TEST_F(DataModuleServicesTest, RestoreOverAnExistingDatabaseReplacesIt)
{
    fillDataSet();
    ASSERT_TRUE(dm->BackupFDB(kProtocolLocal, "", true, backup, dataSetFile));
    // The rows are deleted after the backup, so finding 3000 rows proves that the restore replaced
    // the file.
    runSql(dataSetFile, "DELETE FROM FILLER; COMMIT;");
    ASSERT_TRUE(dm->RestoreFDB(kProtocolLocal, "", false, backup, dataSetFile)) << shownText();
    EXPECT_EQ(fillerRows(dataSetFile), 3000);
}

TEST_F(DataModuleServicesTest, RestoreOfAnotherDatabaseKeepsItsRows)
{
    fillDataSet();
    ASSERT_TRUE(dm->BackupFDB(kProtocolLocal, "", true, backup, dataSetFile));
    const fs::path copy = root / "copy.fdb";
    ASSERT_TRUE(dm->RestoreFDB(kProtocolLocal, "", true, backup, copy)) << shownText();
    // This copy lies outside the data folder layout and keeps the one operator row that
    // fillDataSet inserted.
    EXPECT_EQ(operatorsIn(copy), 1);
}

TEST_F(DataModuleServicesTest, BackupWithoutKeepNameLeavesOnlyTheCallersFile)
{
    const fs::path target = root / "out" / "saved.fbk";
    fs::create_directories(target.parent_path());
    // An older backup at the target and a leftover .fb_ file in the data set folder must both be
    // gone after the backup.
    writeBytes(target, "an older backup");
    writeBytes(dataSet / "dracc.fb_", "left over from a broken run");

    ASSERT_TRUE(dm->BackupFDB(kProtocolLocal, "", false, target, dataSetFile)) << shownText();
    EXPECT_EQ(filesIn(dataSet), std::set<std::string>{"dracc.fdb"}) << "the temporary .fb_ file was moved away";
    EXPECT_EQ(filesIn(target.parent_path()), std::set<std::string>{"saved.fbk"});
    // The target now holds new content, and the restore below proves that it is a usable backup.
    EXPECT_NE(readBytes(target), "an older backup");
    EXPECT_TRUE(dm->RestoreFDB(kProtocolLocal, "", true, target, root / "check.fdb")) << shownText();
}

TEST_F(DataModuleServicesTest, FailedBackupIsReportedAndLeavesNoTemporaryFile)
{
    // With the source removed the backup must fail. The data set folder itself remains, so filesIn
    // can still list it.
    fs::remove(dataSetFile);
    EXPECT_FALSE(dm->BackupFDB(kProtocolLocal, "", false, backup, dataSetFile));
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text.rfind("データベースのバックアップに失敗しました。\r\r[詳細情報]\rIBXエラーコード:", 0), 0u);
    EXPECT_NE(log().find("Error=TDM.BackupFDB ["), std::string::npos);
    // A failed run leaves no .fb_ file behind and creates no backup file.
    EXPECT_TRUE(filesIn(dataSet).empty());
    EXPECT_FALSE(fs::exists(backup));
}

TEST_F(DataModuleServicesTest, FailedRestoreIsReported)
{
    // 4096 bytes of 'x' are no valid backup, so the restore fails with one message and a log
    // entry.
    writeBytes(backup, std::string(4096, 'x'));
    EXPECT_FALSE(dm->RestoreFDB(kProtocolLocal, "", true, backup, root / "new" / "dracc.fdb"));
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text.rfind("データベースのリストアに失敗しました。", 0), 0u);
    EXPECT_NE(log().find("Error=TDM.RestoreFDB ["), std::string::npos);
}

TEST_F(DataModuleServicesTest, ValidationTellsSoundFromDamaged)
{
    fillDataSet();
    // Looks up the filler table's relation id so that the damage helper can find one of its data
    // pages.
    const std::int64_t filler =
        scalar(dataSetFile, "SELECT RDB$RELATION_ID FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = 'FILLER'");
    struct Case {
        const char* name;
        std::function<void(const fs::path&)> prepare;
        bool sound;
    } cases[] = {
        {"a copy of a sound database", [&](const fs::path& f) { fs::copy_file(dataSetFile, f); }, true},
        {"a copy with a damaged data page",
         [&](const fs::path& f) {
             fs::copy_file(dataSetFile, f);
             damageFirstDataPage(f, static_cast<unsigned>(filler));
         },
         false},
        {"a file that is no database", [](const fs::path& f) { writeBytes(f, std::string(40000, 'x')); }, false},
        // The engine cannot open it at all: nothing damaged to report.
        {"a missing file", [](const fs::path&) {}, true},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own folder, case1 to case4, so the copies never collide.
        const fs::path file = root / ("case" + std::to_string(++n)) / "dracc.fdb";
        fs::create_directories(file.parent_path());
        c.prepare(file);
        EXPECT_EQ(dm->ValidateFDB(kProtocolLocal, "", file), c.sound);
    }
    // Failing cases return false without showing anything.
    EXPECT_TRUE(messages.shown.empty()) << "validation reports nothing";
}

TEST_F(DataModuleServicesTest, ValidationGivesTheOpenDataSetBack)
{
    // Attaches the data set first, so validation has to give the same attachment back afterwards.
    ASSERT_TRUE(dm->fnAccDatConnected("", dataSet, false));
    EXPECT_TRUE(dm->ValidateFDB(kProtocolLocal, "", dataSetFile));
    EXPECT_TRUE(dm->IBDatabaseDAT.isAttached());
    EXPECT_EQ(dm->IBDatabaseDAT.database(), dataSetFile.string());
}

TEST_F(DataModuleServicesTest, ServiceOutputKeepsTheWindowAlive)
{
    int pumped = 0;
    // The backup must call the pump at least once while service output arrives.
    dm->SetMessagePump([&] { ++pumped; });
    ASSERT_TRUE(dm->BackupFDB(kProtocolLocal, "", true, backup, dataSetFile));
    EXPECT_GT(pumped, 0);
}

// --- The backup tool ----------------------------------------------------------

TEST_F(DataModuleServicesTest, LoopbackHostUsesTheServiceInsteadOfTheTool)
{
    fillDataSet();
    // This fake gbak only creates a marker file. The marker's absence shows that the loopback host
    // sent both calls to the service.
    writeScript(sys.ProgramFolder / "gbak", "touch '" + (root / "tool-ran").string() + "'\nexit 0\n");
    ASSERT_TRUE(dm->BackupFDBTool("127.0.0.1", true, backup, dataSetFile)) << shownText();
    const fs::path restored = root / "restored" / "dracc.fdb";
    fs::create_directories(restored.parent_path());
    ASSERT_TRUE(dm->RestoreFDBTool("127.0.0.1", true, backup, restored)) << shownText();
    EXPECT_FALSE(fs::exists(root / "tool-ran"));
    EXPECT_EQ(fillerRows(restored), 3000);
    EXPECT_EQ(operatorsIn(restored), 0);
}

TEST_F(DataModuleServicesTest, RealToolBacksUpAndRestoresLocalFiles)
{
    if (!fs::exists("/usr/bin/gbak"))
        GTEST_SKIP() << "gbak is not installed";
    // PATH is limited to the system folders, so the gbak that runs is the one installed there.
    ScopedEnv path("PATH", "/usr/bin:/bin");
    fillDataSet();
    ASSERT_TRUE(dm->BackupFDBTool("", true, backup, dataSetFile)) << shownText();
    const fs::path restored = root / "restored" / "dracc.fdb";
    fs::create_directories(restored.parent_path());
    ASSERT_TRUE(dm->RestoreFDBTool("", false, backup, restored)) << shownText();
    EXPECT_EQ(fillerRows(restored), 3000);
    EXPECT_EQ(operatorsIn(restored), 0);
    EXPECT_TRUE(dm->ValidateFDB(kProtocolLocal, "", restored));
    // After the run the temp folder holds only the tool's log.
    EXPECT_EQ(filesIn(sys.TempFolder), std::set<std::string>{"gbak.log"}) << "no password file is left behind";
    EXPECT_TRUE(messages.shown.empty()) << shownText();
}

TEST_F(DataModuleServicesTest, RealToolErrorShowsItsLog)
{
    if (!fs::exists("/usr/bin/gbak"))
        GTEST_SKIP() << "gbak is not installed";
    ScopedEnv path("PATH", "/usr/bin:/bin");
    writeBytes(backup, std::string(4096, 'x'));
    EXPECT_FALSE(dm->RestoreFDBTool("", true, backup, root / "restored.fdb"));
    ASSERT_EQ(messages.shown.size(), 1u);
    const std::string& text = messages.shown[0].text;
    // The message starts with the expected text and then the tool's log line.
    EXPECT_EQ(text.rfind("レストア中にエラーが発生しました。\rgbak: ERROR:", 0), 0u) << text;
    // Log lines are joined with carriage returns, so no newline may remain.
    EXPECT_EQ(text.find('\n'), std::string::npos) << "lines are broken the way messages break them";
    EXPECT_EQ(text.find(kPassword), std::string::npos);
}

TEST_F(DataModuleServicesTest, ToolGetsThePasswordOnlyThroughAPrivateFile)
{
    const fs::path args = root / "args.txt";
    const fs::path pw = root / "pw.txt";
    // This fake gbak writes each argument on its own line. At -fetch_password it copies the named
    // file's content and then its octal mode into pw.
    writeScript(sys.ProgramFolder / "gbak",
                "printf '%s\\n' \"$@\" > '" + args.string() + "'\n"
                "while [ $# -gt 0 ]; do\n"
                "  if [ \"$1\" = -fetch_password ]; then cat \"$2\" > '" + pw.string() + "'; stat -c %a \"$2\" >> '" +
                    pw.string() + "'; fi\n"
                "  shift\n"
                "done\n"
                "exit 0\n");
    ASSERT_TRUE(dm->BackupFDBTool("dbhost", true, backup, "/srv/data/dracc.fdb")) << shownText();

    std::vector<std::string> lines;
    std::ifstream in(args);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    // The password file's name cannot be known in advance, so it is taken from the output as
    // lines[5]. The database is given as host, colon and path.
    ASSERT_EQ(lines.size(), 10u);
    const std::vector<std::string> expected = {"-b", "-g", "-user", "SYSDBA", "-fetch_password", lines[5], "-y",
                                               (sys.TempFolder / "gbak.log").string(), "dbhost:/srv/data/dracc.fdb",
                                               backup.string()};
    EXPECT_EQ(lines, expected);
    // The file holds the password with no newline, followed by stat's "600", which is read and
    // write for the owner only.
    EXPECT_EQ(readBytes(pw), std::string(kPassword) + "600\n");
    // The fake tool writes no log, so an empty temp folder shows that the module removed the
    // password file.
    EXPECT_TRUE(filesIn(sys.TempFolder).empty()) << "the password file is removed";
}

TEST_F(DataModuleServicesTest, ToolFailuresAreReported)
{
    // The log path the module passes with -y. The first case's script writes an error into it.
    const std::string logFile = (sys.TempFolder / "gbak.log").string();
    struct Case {
        const char* name;
        std::optional<std::string> script; // none: no tool anywhere
        const char* expectedStart;
        const char* expectedText;
    } cases[] = {
        {"an error in its log", "echo 'gbak: ERROR: something broke' > '" + logFile + "'\nexit 0\n",
         "バックアップ中にエラーが発生しました。\rgbak: ERROR: something broke", ""},
        {"a bad end without a log", "echo 'killed halfway' >&2\nexit 3\n", "バックアップ中にエラーが発生しました。\r",
         "killed halfway"},
        {"no tool", std::nullopt, "バックアップツール(gbak.exe)が起動出来ませんでした。\r処理を終了します。", ""},
    };
    // PATH names a folder that does not exist, so only gbak in the program folder can be found,
    // and in the last case there is none.
    ScopedEnv path("PATH", (root / "nowhere").string());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        messages.shown.clear();
        // Removed before each case so a script from the previous case cannot run. An empty
        // expectedText is always found.
        fs::remove(sys.ProgramFolder / "gbak");
        if (c.script)
            writeScript(sys.ProgramFolder / "gbak", *c.script);
        EXPECT_FALSE(dm->BackupFDBTool("", true, backup, dataSetFile));
        ASSERT_EQ(messages.shown.size(), 1u);
        EXPECT_EQ(messages.shown[0].text.rfind(c.expectedStart, 0), 0u) << messages.shown[0].text;
        EXPECT_NE(messages.shown[0].text.find(c.expectedText), std::string::npos) << messages.shown[0].text;
    }
}

TEST_F(DataModuleServicesTest, ToolRestoreNeedsAnExistingBackupFile)
{
    writeScript(sys.ProgramFolder / "gbak", "touch '" + (root / "tool-ran").string() + "'\nexit 0\n");
    // A missing backup file is refused before the tool runs, as the absent marker shows.
    EXPECT_FALSE(dm->RestoreFDBTool("", true, root / "missing.fbk", root / "x.fdb"));
    EXPECT_FALSE(fs::exists(root / "tool-ran"));
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text.rfind("データベースのリストアに失敗しました。", 0), 0u);
}

// --- Local file operations ------------------------------------------------------

TEST_F(LocalFileOperationsTest, DeletesRefuseRootsAndSystemFolders)
{
    writeBytes(sys.SystemFolder / "keep.dll", "x");
    // The list holds blank paths, the root, the root written as "/etc/../", system folders and the
    // module's system folder with and without a trailing slash.
    const std::string refused[] = {"", "   ", "/", "/usr", "/usr/", "/etc/../", "/var", "/home",
                                   sys.SystemFolder.string(), sys.SystemFolder.string() + "/"};
    for (const std::string& p : refused) {
        SCOPED_TRACE("<" + p + ">");
        // Each path is tried both as a file and as a folder, and each try must show one message
        // naming the path in angle brackets.
        for (bool folder : {false, true}) {
            messages.shown.clear();
            EXPECT_FALSE(folder ? dm->FileOpRmDir(p, DataMode::StandAlone, true)
                                : dm->FileOpFDel(p, DataMode::StandAlone, false));
            ASSERT_EQ(messages.shown.size(), 1u);
            EXPECT_EQ(messages.shown[0].text, "ルート・システムディレクトリは、削除できません。<" + p + "> ");
        }
    }
    // Nothing in the system folder may have been deleted.
    EXPECT_TRUE(fs::exists(sys.SystemFolder / "keep.dll"));
}

TEST_F(LocalFileOperationsTest, DeletesRemoveFilesAndFoldersWithTheirContents)
{
    const fs::path folder = root / "work" / "sub";
    fs::create_directories(folder);
    writeBytes(folder / "a.txt", "a");
    writeBytes(root / "work" / "b.txt", "b");

    EXPECT_TRUE(dm->FileOpFDel(root / "work" / "b.txt", DataMode::StandAlone, true));
    EXPECT_FALSE(fs::exists(root / "work" / "b.txt"));
    // The folder is removed along with its subfolder and the file in it.
    EXPECT_TRUE(dm->FileOpRmDir(root / "work", DataMode::StandAlone, false));
    EXPECT_FALSE(fs::exists(root / "work"));
    // Deleting a file that is no longer there returns false without showing a message.
    EXPECT_FALSE(dm->FileOpFDel(root / "work" / "b.txt", DataMode::StandAlone, false)) << "nothing to delete";
    EXPECT_TRUE(messages.shown.empty()) << shownText();
}

TEST_F(LocalFileOperationsTest, CopyCreatesFoldersReplacesFilesAndRefusesSystemFolders)
{
    const fs::path from = root / "a.txt";
    writeBytes(from, "new");
    const fs::path to = root / "x" / "y" / "a.txt";
    // The parent folders x/y are created for the copy. The second copy replaces the file and
    // leaves no other file in the folder.
    ASSERT_TRUE(dm->FileOpFCopy(from, to, DataMode::StandAlone)) << shownText();
    EXPECT_EQ(readBytes(to), "new");
    writeBytes(from, "newer");
    ASSERT_TRUE(dm->FileOpFCopy(from, to, DataMode::StandAlone));
    EXPECT_EQ(readBytes(to), "newer");
    EXPECT_EQ(filesIn(to.parent_path()), std::set<std::string>{"a.txt"});

    // "/" as a target is refused with a message naming both paths.
    EXPECT_FALSE(dm->FileOpFCopy(from, "/", DataMode::StandAlone));
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text, "指定ディレクトリ[" + from.string() + "->/]の複写・移動はできません。 ");

    EXPECT_FALSE(dm->FileOpFCopy(root / "missing.txt", root / "b.txt", DataMode::StandAlone));
    // The count is 2 because the refusal above is still recorded.
    EXPECT_EQ(messages.shown.size(), 2u) << "a failed copy is shown";
    EXPECT_FALSE(fs::exists(root / "b.txt"));
}

TEST_F(LocalFileOperationsTest, MoveRenamesButNeverReplaces)
{
    writeBytes(root / "a.txt", "a");
    writeBytes(root / "b.txt", "b");
    // The move fails because the target exists, and b.txt keeps its content.
    EXPECT_FALSE(dm->FileOpFMove(root / "a.txt", root / "b.txt", DataMode::StandAlone));
    EXPECT_EQ(readBytes(root / "b.txt"), "b");
    EXPECT_TRUE(dm->FileOpFMove(root / "a.txt", root / "c.txt", DataMode::StandAlone));
    EXPECT_FALSE(fs::exists(root / "a.txt"));
    EXPECT_EQ(readBytes(root / "c.txt"), "a");
}

TEST_F(LocalFileOperationsTest, ExistenceFoldersAndShortNames)
{
    writeBytes(root / "f.txt", "f");
    EXPECT_TRUE(dm->FileOpFExist(root / "f.txt", DataMode::StandAlone));
    EXPECT_FALSE(dm->FileOpFExist(root.path(), DataMode::StandAlone)) << "a folder is no file";
    EXPECT_TRUE(dm->FileOpDExist(root.path(), DataMode::StandAlone));
    EXPECT_FALSE(dm->FileOpDExist(root / "f.txt", DataMode::StandAlone));
    EXPECT_TRUE(dm->FileOpMkDir(root / "p" / "q", DataMode::StandAlone));
    EXPECT_TRUE(dm->FileOpDExist(root / "p" / "q", DataMode::StandAlone));
    // Locally the short name is the path unchanged, spaces included.
    EXPECT_EQ(dm->FileOpShortName("/a long/name.fdb", DataMode::StandAlone), "/a long/name.fdb");
    // 7 is no known DataMode value, and the call returns false.
    EXPECT_FALSE(dm->FileOpFExist(root / "f.txt", static_cast<DataMode>(7))) << "an unknown kind does nothing";
}

// --- File operations through the server -----------------------------------------

TEST_F(ServerFileOperationTest, RefusesBadRequestsWithoutAStatement)
{
    // The cases cover a missing first or second path, both paths empty, an unknown mode and an
    // empty mode. "FCOPY" is spelled in upper case.
    struct Case {
        const char* mode;
        const char* path1;
        const char* path2;
    } cases[] = {
        {"fcopy", "/srv/a", ""},
        {"FCOPY", "", "/srv/b"},
        {"fexist", "", ""},
        {"rename", "/srv/a", "/srv/b"},
        {"", "/srv/a", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.mode) + " " + c.path1 + " " + c.path2);
        EXPECT_FALSE(dm->ServerFileOperation(c.mode, c.path1, c.path2));
    }
    EXPECT_TRUE(messages.shown.empty()) << shownText();
    // No log file means that every request was refused before a statement ran.
    EXPECT_FALSE(fs::exists(sys.LogFolder / "ErrFbAccess.log")) << "no statement ran";
}

TEST_F(DataModuleServicesTest, ServerWithoutFileProceduresReportsTheFailure)
{
    // The test system database has no file procedures, so FEXIST through the server fails with an
    // error code and a log entry.
    ASSERT_TRUE(dm->fnAccDefConnected("", true));
    EXPECT_FALSE(dm->FileOpFExist("/srv/a.txt", DataMode::ClientServer));
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text.rfind("サーバーへのファイル操作(FEXIST)に失敗しました。\r\r[詳細情報]\rIBXエラーコード:", 0),
              0u);
    EXPECT_NE(log().find("Error=TDM.ServerFileOperation ["), std::string::npos);
    // The failure leaves the system database's transaction closed.
    EXPECT_FALSE(dm->IBTransactionDEF.InTransaction());
}

TEST_F(DataModuleServicesTest, ServerShortNameAttachesTheSystemDatabaseOnlyForItself)
{
    // With no system database attached, the call attaches it only for itself and detaches again,
    // even though it fails.
    EXPECT_EQ(dm->FileOpShortName("/srv/a long name.fdb", DataMode::ServerComputing), "");
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text.rfind("サーバーからのファイル名の変換(LongToShort)に失敗しました。", 0), 0u);
    EXPECT_NE(log().find("Error=TDM.ServerLongToShortFileName ["), std::string::npos);
    EXPECT_FALSE(dm->IBDatabaseDEF.isAttached());

    // When the system database was attached beforehand, the call leaves it attached.
    ASSERT_TRUE(dm->fnAccDefConnected("", true));
    dm->ServerLongToShortFileName("/srv/x.fdb");
    EXPECT_TRUE(dm->IBDatabaseDEF.isAttached()) << "an attachment made by others stays";
}

// --- Data check ---------------------------------------------------------------------

TEST_F(DataCheckHookTest, RunsWhenForcedOrEnabled)
{
    // The hook runs when it is installed and either force is set or DamageCheck is 1. Otherwise
    // the call returns 1, so setting 2 without force gives 1 and no call.
    struct Case {
        const char* name;
        bool installed;
        bool force;
        std::int64_t setting;
        bool runs;
    } cases[] = {
        {"enabled by the setting", true, false, 1, true},
        {"disabled by the setting", true, false, 0, false},
        {"other setting values disable it", true, false, 2, false},
        {"forced against the setting", true, true, 0, true},
        {"no hook installed", false, true, 1, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh module for each case, so a hook installed in one case cannot reach the next.
        TDM module(sys, DatabaseFileNames{}, messages);
        module.Settings().DamageCheck = c.setting;
        std::vector<std::string> calls;
        if (c.installed) {
            module.SetDataCheckHook([&](const std::string& host, const fs::path& folder, bool quiet) {
                calls.push_back(host + "|" + folder.string() + "|" + (quiet ? "quiet" : "loud"));
                return 0;
            });
        }
        // quiet is passed as true, so a run records "dbhost|/d/1|quiet", and the hook's 0 becomes
        // the result.
        const int result = module.CallDataCheckHook("dbhost", "/d/1", c.force, true);
        EXPECT_EQ(result, c.runs ? 0 : 1);
        EXPECT_EQ(calls, c.runs ? std::vector<std::string>{"dbhost|/d/1|quiet"} : std::vector<std::string>{});
    }
}

// --- Against a database server (RENDO_TEST_FB_SERVER names it) ----------------

class DataModuleServerServicesTest : public DataModuleServicesTest {
protected:
    // host goes to the service calls, and toolHost names the same server for the tool.
    std::string host;
    std::string toolHost;

    void SetUp() override
    {
        const auto server = rendo::test::testServer();
        if (!server)
            GTEST_SKIP() << "RENDO_TEST_FB_SERVER is not set";
        // The skip comes before the base SetUp, so no databases are created when no server is
        // configured.
        host = server->server;
        // The loopback address would take the service instead of the tool.
        toolHost = server->onHost("localhost");
        DataModuleServicesTest::SetUp();
        // The data set is filled before the module is pointed at the server and before the
        // permissions below change.
        fillDataSet();
        sys.DbPassword = server->password;
        sys.Mode = DataMode::ClientServer;
        sys.ServerName = host;
        // The server runs as its own user: it must reach these files.
        for (const auto& entry : fs::recursive_directory_iterator(root.path()))
            fs::permissions(entry.path(), entry.is_directory() ? fs::perms::all : fs::perms(0666));
        fs::permissions(root.path(), fs::perms::all);
    }

    // Makes a folder under root that every user may write to, for the server to restore into.
    fs::path serverFolder(const char* name)
    {
        const fs::path f = root / name;
        fs::create_directories(f);
        fs::permissions(f, fs::perms::all);
        return f;
    }
};

TEST_F(DataModuleServerServicesTest, BackupRestoreAndValidateThroughTheServer)
{
    // Every call goes over TCP to the server named by host.
    ASSERT_TRUE(dm->BackupFDB(kProtocolTcp, host, true, backup, dataSetFile)) << shownText();
    const fs::path restored = serverFolder("restored") / "dracc.fdb";
    ASSERT_TRUE(dm->RestoreFDB(kProtocolTcp, host, true, backup, restored)) << shownText();
    EXPECT_TRUE(dm->ValidateFDB(kProtocolTcp, host, restored));
    EXPECT_EQ(fillerRows(restored), 3000);
    EXPECT_EQ(operatorsIn(restored), 0);
    EXPECT_TRUE(messages.shown.empty()) << shownText();
}

TEST_F(DataModuleServerServicesTest, ToolBacksUpAndRestoresThroughTheServer)
{
    if (!fs::exists("/usr/bin/gbak"))
        GTEST_SKIP() << "gbak is not installed";
    ScopedEnv path("PATH", "/usr/bin:/bin");
    // The tool calls use toolHost, and validation and the counts check its results.
    ASSERT_TRUE(dm->BackupFDBTool(toolHost, true, backup, dataSetFile)) << shownText();
    const fs::path restored = serverFolder("restored") / "dracc.fdb";
    ASSERT_TRUE(dm->RestoreFDBTool(toolHost, true, backup, restored)) << shownText();
    EXPECT_TRUE(dm->ValidateFDB(kProtocolTcp, host, restored));
    EXPECT_EQ(fillerRows(restored), 3000);
    EXPECT_EQ(operatorsIn(restored), 0);
    EXPECT_TRUE(messages.shown.empty()) << shownText();
}

TEST_F(DataModuleServerServicesTest, WrongPasswordIsReported)
{
    sys.DbPassword = "not-the-password";
    // A wrong password fails the backup, and the message carries the error code but never the
    // password.
    EXPECT_FALSE(dm->BackupFDB(kProtocolTcp, host, true, backup, dataSetFile));
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_NE(messages.shown[0].text.find("IBXエラーコード:335544472"), std::string::npos) << messages.shown[0].text;
    EXPECT_EQ(messages.shown[0].text.find("not-the-password"), std::string::npos);
}

} // namespace
