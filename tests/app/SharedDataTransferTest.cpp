// When the wizard fetches a shared data set, stores it back, and checks a
// data set for damage. The "shared server" is another local folder standing
// for the mounted share.

#include "app/SharedDataTransfer.h"

#include "data/DataInfomation.h"
#include "data/DataModule.h"
#include "data/DataSentakuListCtl.h"
#include "data/SqlScript.h"
#include "data/firebird/Statement.h"
#include "data/firebird/Transaction.h"
#include "platform/IniFile.h"
#include "support/RecordingMessages.h"
#include "support/TempFolder.h"
#include "support/TestDatabases.h"

#include <gtest/gtest.h>

#include <unistd.h>

using namespace rendo::app;
using namespace rendo::data;
using rendo::test::readBytes;
using rendo::test::RecordingMessages;
using rendo::test::TempFolder;
using rendo::test::writeBytes;
namespace fs = std::filesystem;

namespace {

constexpr std::int32_t kGroup = 10000;
constexpr std::int32_t kOperator = kGroup * 10000 + 10;

constexpr const char* kServerGone =
    "共有サーバーが起動していない、接続が切断されている または 共有サーバー上のデータ領域が削除された可能性があります。";
constexpr const char* kDamagedNotStored =
    "合算・分散データに破損したデータが存在するため、共有データの自動保管を中止します。\r"
    "データのバックアップを行っている場合は、適正な方法で破損前の状態へ戻して下さい。";
constexpr const char* kDataCheckDamaged =
    "データ検証の結果、このデータは破損している恐れがあります。\r"
    "データのバックアップを行っている場合は、適正な方法で破損前の状態へ戻して下さい。\r"
    "ご不明な点がございましたら、お問い合わせ先をご確認の上ご連絡下さい。";

unsigned little16(const std::string& bytes, std::size_t at)
{
    const auto byte = [&](std::size_t i) { return static_cast<unsigned>(static_cast<unsigned char>(bytes[i])); };
    return byte(at) | byte(at + 1) << 8;
}

// A data set database with rows in a table of its own and the line index of
// that table's first data page overwritten: the engine opens it, and its
// validation finds the damage. Made once per build tree.
fs::path damagedDataSetTemplate()
{
    // The template is cached under RENDO_TEST_TEMPLATES and reused by later runs. It is built
    // under a name carrying the process id and then renamed, so a half-written file never sits
    // under the cached name.
    const fs::path cached = fs::path(RENDO_TEST_TEMPLATES) / "damaged-dracc.fdb";
    if (fs::exists(cached))
        return cached;
    const fs::path building = cached.parent_path() / ("damaged-dracc." + std::to_string(::getpid()) + ".tmp");
    rendo::test::createDataSetDatabase(building);
    // Stays 0 if the catalogue query below fetches no row, and then no page matches in the scan.
    unsigned relationId = 0;
    {
        // The attachment lives only in this block, so it is detached before the file's bytes are
        // read from disk.
        auto db = rendo::firebird::Attachment::attach(rendo::test::embeddedParams(building));
        RunSqlScript(db, "CREATE TABLE FILLER (ID INTEGER NOT NULL, TXT VARCHAR(200));");
        rendo::firebird::Transaction tr(db);
        rendo::firebird::Statement insert(db, tr, "INSERT INTO FILLER (ID, TXT) VALUES (:ID, :TXT)");
        // Writes 3000 rows of about 60 characters each, so the table gets data pages of its own to
        // damage.
        for (int i = 0; i < 3000; ++i) {
            insert.setInt("ID", i);
            insert.setString("TXT", "row " + std::to_string(i) + " of the filler table, long enough to fill pages");
            insert.execute(tr);
        }
        // The table's id from the catalogue is the value the page scan below compares with the
        // 16-bit field at offset 20 of each page.
        rendo::firebird::Statement id(db, tr,
                                      "SELECT RDB$RELATION_ID FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = 'FILLER'");
        auto cursor = id.openCursor(tr);
        if (cursor.fetch())
            relationId = static_cast<unsigned>(cursor.row().asInt64(std::size_t{0}));
        cursor.close();
        // Commits before detaching so the rows are written to the file that is then read raw.
        tr.commit();
        db.detach();
    }
    std::string bytes = readBytes(building);
    // The page size is the 16-bit field at byte 16 of the file. The scan walks the file in whole
    // pages of that size and ignores any trailing partial page.
    const std::size_t pageSize = little16(bytes, 16);
    bool damaged = false;
    for (std::size_t page = 0; !damaged && page + pageSize <= bytes.size(); page += pageSize) {
        // Only the first page whose leading byte is 5 and whose field at offset 20 equals the
        // relation id is altered. Setting `damaged` ends the loop after that page.
        if (bytes[page] == 5 && little16(bytes, page + 20) == relationId) {
            // Overwrites bytes 24 through 87 of that page, 64 bytes in all, with 0xff.
            for (std::size_t i = 24; i < 88; ++i)
                bytes[page + i] = '\xff';
            damaged = true;
        }
    }
    // Throws rather than cache an undamaged file when no page matched, for example when relationId
    // stayed 0.
    if (!damaged)
        throw std::runtime_error("no data page to damage");
    writeBytes(building, bytes);
    // The rename puts the finished file under the cached name, so the next call returns early.
    fs::rename(building, cached);
    return cached;
}

// Records each progress call as text, in order, such as "show <caption> <text>", "stop" and
// "hide", so tests can compare the whole sequence at once.
class RecordingProgress : public ProgressDisplay {
public:
    void Show(const std::string& caption, const std::string& text) override
    {
        calls.push_back("show " + caption + " " + text);
    }
    void StopAnimation() override { calls.push_back("stop"); }
    void Hide() override { calls.push_back("hide"); }

    std::vector<std::string> calls;
};

// Each test gets a fresh temp root. It holds a local data root with the system database, a share
// folder whose sv0001 is the server copy of data set 1, and 0001 as its local copy.
class SharedDataTransferTest : public ::testing::Test {
protected:
    TempFolder root;
    TSystemDef sys;
    RecordingMessages messages;
    RecordingProgress progress;
    std::unique_ptr<TDM> dm;
    std::unique_ptr<SharedDataTransfer> transfer;
    // These initialisers read `root`, which is declared above them, so the members must keep this
    // order.
    fs::path dataRoot = root / "data";
    fs::path systemFile = dataRoot / "draccdef.fdb";
    fs::path shared = root / "share" / "sv0001";
    fs::path local = dataRoot / "0001";

    void SetUp() override
    {
        sys.LocalDataRoot = dataRoot;
        sys.LogFolder = root / "log";
        fs::create_directories(sys.LogFolder);
        sys.DbUser = "SYSDBA";
        sys.DbPassword = "masterkey";
        sys.GroupId = kGroup;
        sys.OperatorKey = kOperator;
        sys.OperatorName = "山田　太郎";
        sys.DataPath = local;
        // The system database must exist before TDM is built and connects to it.
        rendo::test::createSystemDatabase(systemFile);
        dm = std::make_unique<TDM>(sys, DatabaseFileNames{}, messages);
        ASSERT_TRUE(dm->fnAccDefConnected("", true));
        transfer = std::make_unique<SharedDataTransfer>(*dm, messages, &progress);
        // The module's data-check hook forwards to the transfer and turns its bool into 1 or 0.
        // That is why `transfer` is created before the hook is installed.
        dm->SetDataCheckHook([this](const std::string& host, const fs::path& folder, bool quiet) {
            return transfer->DataCheckHook(host, folder, quiet) ? 1 : 0;
        });
    }

    // The catalogue row of data set 1: kept on the shared server or here.
    void addRow(bool onServer, int kyoyuLock, const std::string& name = "A社")
    {
        // NETDRIVE 1 with PASNAME pointing at the share marks a server data set, and NETDRIVE 0
        // with the local path marks a local one. KYOYULOCK 1 is the taken-out state, as the cases
        // below show.
        exec("INSERT INTO DATALIST(REC,GROUPID,PASNAME,ENTTEXT,NETDRIVE,KYOYULOCK) VALUES(1," + std::to_string(kGroup) +
             ",'" + (onServer ? shared : local).string() + "','" + name + "'," + (onServer ? "1" : "0") + "," +
             std::to_string(kyoyuLock) + ")");
    }
    // The data set in `folder`, free and not taken out.
    void makeDataSet(const fs::path& folder, bool withDatabase = true)
    {
        // With `withDatabase` false the folder gets no dracc.fdb. This is used for an area that
        // lost its database, or before a damaged database is copied in. STATUS 1 and SHARE_STATUS
        // 1 are the free, not-taken-out state.
        fs::create_directories(folder);
        if (withDatabase)
            rendo::test::createDataSetDatabase(folder / "dracc.fdb");
        writeBytes(folder / "dracc.fbk", "backup kept on the server");
        rendo::platform::IniFile ini(folder / "dracc.ini");
        ini.writeString("DATASTS", "STATUS", "1");
        ini.writeString("DATASTS", "SHARE_STATUS", "1");
        ini.writeString("DATAINFO", "DATALISTNAME", "A社");
        ini.save();
    }
    void exec(const std::string& sql) { rendo::test::executeSql(systemFile, sql); }
    std::string column(const std::string& sql) { return rendo::test::queryColumn(systemFile, sql); }
    int iniValue(const fs::path& folder, const char* key)
    {
        // Returns -1 when the key is absent.
        return rendo::platform::IniFile(folder / "dracc.ini").readInteger("DATASTS", key, -1);
    }
    std::vector<std::string> shown() const
    {
        std::vector<std::string> all;
        for (const auto& m : messages.shown)
            all.push_back(m.text);
        return all;
    }
    // Data set 1 fetched from the server, as the wizard has it while in use.
    void takeOut()
    {
        // Fetches automatically, then clears the recorded messages and progress calls so a test
        // sees only what it does next.
        makeDataSet(shared);
        addRow(true, 0);
        ASSERT_EQ(transfer->ReceiveSharedData(true), 1);
        messages.shown.clear();
        progress.calls.clear();
    }
};

// --- Fetching -------------------------------------------------------------------

TEST_F(SharedDataTransferTest, DataSetsThatNeedNoFetchAreUsedAsTheyAre)
{
    struct Case {
        const char* name;
        DataMode mode;
        bool onServer;
        int kyoyuLock;
    };
    // Each case runs both with and without automatic transfer. All of them must return 1 with no
    // dialog, no progress and nothing copied.
    const Case cases[] = {
        {"a local data set", DataMode::StandAlone, false, 0},
        {"a shared data set already taken out", DataMode::StandAlone, true, 1},
        {"a server mode", DataMode::ClientServer, true, 0},
    };
    for (const Case& c : cases) {
        for (const bool automatic : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (automatic ? ", automatic" : ""));
            // The catalogue and sys.Mode are reset for each case, since both carry over between
            // loop passes.
            exec("DELETE FROM DATALIST");
            addRow(c.onServer, c.kyoyuLock);
            sys.Mode = c.mode;

            EXPECT_EQ(transfer->ReceiveSharedData(automatic), 1);
            // Storing back is tried only when nothing is taken out, and it must also return 1
            // without moving anything.
            if (c.kyoyuLock == 0) {
                EXPECT_EQ(transfer->SendSharedData(automatic), 1) << "nothing was taken out";
            }

            EXPECT_TRUE(shown().empty());
            EXPECT_TRUE(progress.calls.empty());
            EXPECT_FALSE(fs::exists(local / "dracc.ini")) << "nothing moved";
            EXPECT_EQ(column("SELECT KYOYULOCK FROM DATALIST"), std::to_string(c.kyoyuLock));
        }
    }
}

TEST_F(SharedDataTransferTest, NotTakenOutWithoutAutomaticTransferGoesBackToTheSelection)
{
    makeDataSet(shared);
    addRow(true, 0);

    // Without automatic transfer, a server data set not yet taken out returns 0 and shows one
    // warning. The server's SHARE_STATUS stays 1.
    EXPECT_EQ(transfer->ReceiveSharedData(false), 0);

    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].type, DialogType::Warning);
    EXPECT_EQ(messages.shown[0].text, "このデータは共有取得が行われていません。データ選択画面を開きます。");
    EXPECT_FALSE(fs::exists(local / "dracc.fdb"));
    EXPECT_EQ(iniValue(shared, "SHARE_STATUS"), 1);
}

TEST_F(SharedDataTransferTest, AutomaticTransferFetchesAndStoresBack)
{
    makeDataSet(shared);
    addRow(true, 0);

    // A fetch copies the data set here, sets KYOYULOCK to 1 and the server ini's SHARE_STATUS to
    // 2, and shows progress then hides it.
    EXPECT_EQ(transfer->ReceiveSharedData(true), 1);
    EXPECT_TRUE(fs::exists(local / "dracc.fdb"));
    EXPECT_EQ(column("SELECT KYOYULOCK FROM DATALIST"), "1");
    EXPECT_EQ(iniValue(shared, "SHARE_STATUS"), 2);
    EXPECT_EQ(progress.calls, (std::vector<std::string>{"show 共有データ受信中 共有データから受信中…", "hide"}));

    // Work done here goes back with the data set.
    writeBytes(local / "dracc.fbk", "backup made here");
    progress.calls.clear();
    // Storing back copies the local files to the server, returning KYOYULOCK to 0 and SHARE_STATUS
    // to 1 on both sides.
    EXPECT_EQ(transfer->SendSharedData(true), 1);
    EXPECT_EQ(readBytes(shared / "dracc.fbk"), "backup made here");
    EXPECT_EQ(column("SELECT KYOYULOCK FROM DATALIST"), "0");
    EXPECT_EQ(iniValue(shared, "SHARE_STATUS"), 1);
    EXPECT_EQ(iniValue(local, "SHARE_STATUS"), 1);
    EXPECT_EQ(progress.calls, (std::vector<std::string>{"show 共有データ送信中 共有データへ送信中…", "hide"}));
    EXPECT_TRUE(shown().empty());
    EXPECT_FALSE(sys.DamagedFlag);
}

TEST_F(SharedDataTransferTest, FailedFetchesShowTheServerMessageOnce)
{
    struct Case {
        const char* name;
        std::function<void()> prepare;
    };
    const Case cases[] = {
        // The fetch reports success, but no database arrives.
        {"an area that lost its database", [this] { makeDataSet(shared, false); }},
        {"an area missing on the server", [] {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts with no share and no local folder, so leftovers from the previous case
        // cannot make a fetch succeed.
        fs::remove_all(root / "share");
        fs::remove_all(local);
        exec("DELETE FROM DATALIST");
        messages.shown.clear();
        progress.calls.clear();
        c.prepare();
        addRow(true, 0);

        // Both failures return 0 with one Information dialog. The dialog holds kServerGone, "\r",
        // a path label and the shared path. FailedFetchFolder then names the local folder that was
        // to be filled, and the progress still ends with "hide".
        EXPECT_EQ(transfer->ReceiveSharedData(true), 0);

        ASSERT_EQ(messages.shown.size(), 1u);
        EXPECT_EQ(messages.shown[0].type, DialogType::Information);
        EXPECT_EQ(messages.shown[0].text, std::string(kServerGone) + "\r共有データパス: " + shared.string());
        ASSERT_TRUE(transfer->FailedFetchFolder());
        EXPECT_EQ(*transfer->FailedFetchFolder(), local);
        EXPECT_FALSE(fs::exists(local / "dracc.fdb"));
        EXPECT_EQ(progress.calls.back(), "hide");
    }
}

TEST_F(SharedDataTransferTest, DamagedSharedCopyIsRefused)
{
    makeDataSet(shared);
    rendo::platform::IniFile ini(shared / "dracc.ini");
    // STATUS 10 in the server's ini marks its copy damaged. The fetch then returns -1, unlike the
    // 0 of a server failure, and copies nothing.
    ini.writeString("DATASTS", "STATUS", "10");
    ini.save();
    addRow(true, 0);

    EXPECT_EQ(transfer->ReceiveSharedData(true), -1);

    ASSERT_EQ(messages.shown.size(), 1u);
    // Only containment is checked, since the shown text may carry more than kMsgSharedDataDamaged.
    EXPECT_NE(messages.shown[0].text.find(kMsgSharedDataDamaged), std::string::npos);
    EXPECT_FALSE(fs::exists(local / "dracc.fdb"));
    EXPECT_EQ(column("SELECT KYOYULOCK FROM DATALIST"), "0");
}

// --- Storing back ------------------------------------------------------------------

TEST_F(SharedDataTransferTest, NothingGoesBackWhenNotAskedOrNothingIsChosen)
{
    takeOut();
    writeBytes(local / "dracc.fbk", "backup made here");
    struct Case {
        const char* name;
        fs::path dataPath;
        bool automatic;
        int result;
    };
    // Both cases return 1 and leave the server backup and KYOYULOCK 1 in place.
    const Case cases[] = {
        {"automatic transfer off", local, false, 1},
        {"no data set chosen", "", true, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sys.DataPath = c.dataPath;
        EXPECT_EQ(transfer->SendSharedData(c.automatic), c.result);
        EXPECT_EQ(readBytes(shared / "dracc.fbk"), "backup kept on the server");
        EXPECT_EQ(column("SELECT KYOYULOCK FROM DATALIST"), "1");
    }
    EXPECT_TRUE(shown().empty());
    EXPECT_TRUE(progress.calls.empty());
}

TEST_F(SharedDataTransferTest, DamageFoundOnTheWayBackStopsTheStoreAndIsRemembered)
{
    takeOut();
    // After taking out, the local database is replaced with the damaged template, and the server
    // database is kept for byte comparison.
    fs::copy_file(damagedDataSetTemplate(), local / "dracc.fdb", fs::copy_options::overwrite_existing);
    const std::string sharedDatabase = readBytes(shared / "dracc.fdb");

    // Storing back runs the check quietly. The only dialog is kDamagedNotStored, and the progress
    // gets "stop" before "hide".
    EXPECT_EQ(transfer->SendSharedData(true), 0);

    EXPECT_EQ(shown(), std::vector<std::string>{kDamagedNotStored}) << "the check itself is quiet";
    EXPECT_EQ(messages.shown[0].type, DialogType::Information);
    EXPECT_EQ(progress.calls,
              (std::vector<std::string>{"show 共有データ送信中 共有データへ送信中…", "stop", "hide"}));
    EXPECT_TRUE(sys.DamagedFlag);
    EXPECT_TRUE(readBytes(shared / "dracc.fdb") == sharedDatabase) << "the shared copy is untouched";
    // The row stays taken out (KYOYULOCK 1) with DATA_STATUS 1, and the local ini gets STATUS 10.
    EXPECT_EQ(column("SELECT KYOYULOCK||'/'||DATA_STATUS FROM DATALIST"), "1/1");
    EXPECT_EQ(iniValue(local, "STATUS"), 10);

    // Closing the wizard later: the damage blocks the store without a word.
    messages.shown.clear();
    progress.calls.clear();
    // With the damage flag now set, the second store returns 0 before any progress or dialog.
    EXPECT_EQ(transfer->SendSharedData(true), 0);
    EXPECT_TRUE(shown().empty());
    EXPECT_TRUE(progress.calls.empty());
    EXPECT_TRUE(readBytes(shared / "dracc.fdb") == sharedDatabase);
}

TEST_F(SharedDataTransferTest, DamageFlagFromAnEarlierCheckBlocksTheStoreSilently)
{
    takeOut();
    // Setting the flag directly is enough: the store returns 0, the server backup is unchanged and
    // the lock stays 1.
    sys.DamagedFlag = true;
    writeBytes(local / "dracc.fbk", "backup made here");

    EXPECT_EQ(transfer->SendSharedData(true), 0);

    EXPECT_TRUE(shown().empty());
    EXPECT_TRUE(progress.calls.empty());
    EXPECT_EQ(readBytes(shared / "dracc.fbk"), "backup kept on the server");
    EXPECT_EQ(column("SELECT KYOYULOCK FROM DATALIST"), "1");
}

// --- The data check ------------------------------------------------------------------

TEST_F(SharedDataTransferTest, DataCheckOfASoundDataSetClearsTheDamageFlag)
{
    makeDataSet(local);
    addRow(false, 0);
    for (const char* server : {"127.0.0.1", ""}) {
        SCOPED_TRACE(server);
        // The flag is set to true before each pass, so each pass shows that a sound check clears
        // it, whether with a host address or an empty one.
        sys.DamagedFlag = true;
        EXPECT_TRUE(transfer->DataCheckHook(server, local, false));
        EXPECT_FALSE(sys.DamagedFlag);
    }
    EXPECT_TRUE(shown().empty());
    // A sound data set leaves DATA_STATUS 0 and the ini STATUS 1.
    EXPECT_EQ(column("SELECT DATA_STATUS FROM DATALIST"), "0");
    EXPECT_EQ(iniValue(local, "STATUS"), 1);
}

TEST_F(SharedDataTransferTest, DataCheckMarksADamagedDataSet)
{
    struct Case {
        const char* name;
        bool quiet;
        fs::path folder; // data set 1 or its member 2
        const char* parentStatus;
        const char* memberStatus;
    };
    // For a member, the CHILD_DATALIST row gets DATA_STATUS 1 while the parent row keeps 0. In
    // every case the checked folder's ini gets STATUS 10 and OPCODE kOperator.
    const Case cases[] = {
        {"shown", false, local, "1", "0"},
        {"quiet", true, local, "1", "0"},
        {"a member of a combined data set", true, local / "02", "0", "1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The folder is removed first because copy_file below is called without overwrite and
        // would fail on an existing dracc.fdb.
        fs::remove_all(local);
        exec("DELETE FROM DATALIST");
        exec("DELETE FROM CHILD_DATALIST");
        messages.shown.clear();
        addRow(false, 0);
        // Member row 2 of data set 1, kept in the subfolder 02.
        exec("INSERT INTO CHILD_DATALIST(REC,ROWNO,GROUPID,PASNAME,ENTTEXT) VALUES(1,2," + std::to_string(kGroup) +
             ",'" + (local / "02").string() + "','B社')");
        makeDataSet(c.folder, false);
        fs::copy_file(damagedDataSetTemplate(), c.folder / "dracc.fdb");

        // Damage makes the hook return false and set DamagedFlag. A dialog, of type Error, appears
        // only when not quiet.
        EXPECT_FALSE(transfer->DataCheckHook("127.0.0.1", c.folder, c.quiet));

        EXPECT_TRUE(sys.DamagedFlag);
        EXPECT_EQ(shown(), c.quiet ? std::vector<std::string>{} : std::vector<std::string>{kDataCheckDamaged});
        if (!c.quiet) {
            EXPECT_EQ(messages.shown[0].type, DialogType::Error);
        }
        EXPECT_EQ(column("SELECT DATA_STATUS FROM DATALIST"), c.parentStatus);
        EXPECT_EQ(column("SELECT DATA_STATUS FROM CHILD_DATALIST"), c.memberStatus);
        EXPECT_EQ(iniValue(c.folder, "STATUS"), 10);
        EXPECT_EQ(iniValue(c.folder, "OPCODE"), kOperator);
    }
}

TEST_F(SharedDataTransferTest, InstalledAsTheModulesHookItAnswersTheModule)
{
    makeDataSet(local, false);
    fs::copy_file(damagedDataSetTemplate(), local / "dracc.fdb");
    addRow(false, 0);
    // Goes through the module hook installed in SetUp, so the transfer's false comes back as 0,
    // and Damaged() then reports true.
    EXPECT_EQ(dm->CallDataCheckHook("", local, false, true), 0);
    EXPECT_TRUE(transfer->Damaged());
    EXPECT_EQ(column("SELECT DATA_STATUS FROM DATALIST"), "1");
}

} // namespace
