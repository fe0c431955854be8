// Taking data sets out of their shared-server areas and putting them back:
// the file copies with their markers, and the catalogue rows around them.
// The "shared server" is another local folder standing for the mounted share.

#include "data/DataInfomation.h"
#include "data/DataModule.h"
#include "data/DataSentakuListCtl.h"
#include "data/firebird/Statement.h"
#include "data/firebird/Transaction.h"
#include "platform/IniFile.h"
#include "support/RecordingMessages.h"
#include "support/TempFolder.h"
#include "support/TestDatabases.h"

#include <gtest/gtest.h>

#include <set>

using namespace rendo::data;
using rendo::test::readBytes;
using rendo::test::RecordingMessages;
using rendo::test::TempFolder;
using rendo::test::writeBytes;
namespace fs = std::filesystem;

namespace {

constexpr std::int32_t kGroup = 10000;
constexpr std::int32_t kOperator = kGroup * 10000 + 10;
constexpr std::int32_t kOtherOperator = kGroup * 10000 + 12;

// Markers and names of one copy's information file.
struct Markers {
    int status = 1;
    int shareStatus = 1;
    std::int32_t opCode = 0;
    std::int32_t shareOpCode = 0;
    std::string shareOperator;
    std::string name;
    int gassan = 0;
};

Markers named(const std::string& name, int gassan = 0)
{
    Markers m;
    m.name = name;
    m.gassan = gassan;
    return m;
}

Markers damaged(std::int32_t opCode = 0)
{
    Markers m;
    m.status = 10;
    m.opCode = opCode;
    return m;
}

Markers takenOutBy(std::int32_t opCode, const std::string& opName, const std::string& name = "")
{
    Markers m;
    m.shareStatus = 2;
    m.shareOpCode = opCode;
    m.shareOperator = opName;
    m.name = name;
    return m;
}

void writeMarkers(const fs::path& folder, const Markers& m)
{
    rendo::platform::IniFile ini(folder / "dracc.ini");
    ini.writeString("DATASTS", "STATUS", std::to_string(m.status));
    if (m.opCode != 0)
        ini.writeString("DATASTS", "OPCODE", std::to_string(m.opCode));
    ini.writeString("DATASTS", "SHARE_STATUS", std::to_string(m.shareStatus));
    if (m.shareOpCode != 0) {
        ini.writeString("DATASTS", "SHARE_OPCODE", std::to_string(m.shareOpCode));
        ini.writeString("DATASTS", "SHARE_OPERATOR", m.shareOperator);
    }
    ini.writeString("DATAINFO", "DATALISTNAME", m.name);
    ini.writeString("DATAINFO", "SHOUGOU", m.name.empty() ? "" : m.name + "商事");
    ini.writeString("DATAINFO", "GASSANKBN", std::to_string(m.gassan));
    ini.save();
}

Markers readMarkers(const fs::path& folder)
{
    const rendo::platform::IniFile ini(folder / "dracc.ini");
    Markers m;
    m.status = ini.readInteger("DATASTS", "STATUS", -1);
    m.shareStatus = ini.readInteger("DATASTS", "SHARE_STATUS", -1);
    m.opCode = ini.readInteger("DATASTS", "OPCODE", 0);
    m.shareOpCode = ini.readInteger("DATASTS", "SHARE_OPCODE", 0);
    m.shareOperator = ini.readString("DATASTS", "SHARE_OPERATOR");
    m.name = ini.readString("DATAINFO", "DATALISTNAME");
    return m;
}

std::set<std::string> filesIn(const fs::path& folder)
{
    std::set<std::string> names;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
        if (it->is_regular_file())
            names.insert(it->path().filename().string());
    return names;
}

class SharedAreasTest : public ::testing::Test {
protected:
    TempFolder root;
    TSystemDef sys;
    RecordingMessages messages;
    std::unique_ptr<TDM> dm;
    std::unique_ptr<TDataInfomation> info;
    fs::path dataRoot = root / "data";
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
        rendo::test::createSystemDatabase(dataRoot / "draccdef.fdb");
        dm = std::make_unique<TDM>(sys, DatabaseFileNames{}, messages);
        ASSERT_TRUE(dm->fnAccDefConnected("", true));
        info = std::make_unique<TDataInfomation>(*dm, DataMode::StandAlone);
    }

    // A data set in `folder`: its database, a companion and a file of another name.
    void makeDataSet(const fs::path& folder, const Markers& m)
    {
        rendo::test::createDataSetDatabase(folder / "dracc.fdb");
        writeBytes(folder / "dracc.fbk", "backup of " + folder.filename().string());
        writeBytes(folder / "notes.txt", "not part of the data set");
        writeMarkers(folder, m);
    }

    std::string shown() const
    {
        std::string all;
        for (const auto& m : messages.shown)
            all += m.text + "\n";
        return all;
    }
};

// --- Copies and markers ----------------------------------------------------------

TEST_F(SharedAreasTest, TakingOutCopiesTheDataSetAndMarksBothCopies)
{
    makeDataSet(shared, named("A社"));

    EXPECT_EQ(info->CopyShareToLocal(shared, local, false), TDataInfomation::kShareDone);

    EXPECT_EQ(filesIn(local), (std::set<std::string>{"dracc.fbk", "dracc.fdb", "dracc.ini"}));
    EXPECT_EQ(readBytes(local / "dracc.fdb"), readBytes(shared / "dracc.fdb"));
    for (const fs::path& copy : {shared, local}) {
        SCOPED_TRACE(copy.string());
        const Markers m = readMarkers(copy);
        EXPECT_EQ(m.status, 1);
        EXPECT_EQ(m.shareStatus, 2);
        EXPECT_EQ(m.shareOpCode, kOperator);
        EXPECT_EQ(m.shareOperator, "山田　太郎");
        EXPECT_EQ(m.name, "A社");
    }
    EXPECT_EQ(shown(), "");
}

TEST_F(SharedAreasTest, RefusedOrFailedTakeOuts)
{
    struct Case {
        const char* name;
        std::function<void()> prepare;
        int result;
        // The local folder afterwards; empty: nothing copied.
        std::set<std::string> localFiles;
        std::string message; // shown unless quiet
    };
    const Case cases[] = {
        {"a damaged shared copy",
         [this] { makeDataSet(shared, damaged(kOtherOperator)); },
         TDataInfomation::kShareRefused,
         {},
         kMsgSharedDataDamaged},
        {"a shared copy taken out elsewhere is copied to look at",
         [this] { makeDataSet(shared, takenOutBy(kOtherOperator, "鈴木")); },
         TDataInfomation::kShareRefused,
         {"dracc.fbk", "dracc.fdb", "dracc.ini"},
         ""},
        {"an area missing on the server",
         [] {},
         TDataInfomation::kShareFailed,
         {},
         kMsgSharedServerUnreachable},
    };
    for (const Case& c : cases) {
        for (const bool quiet : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (quiet ? " (quiet)" : ""));
            fs::remove_all(root / "share");
            fs::remove_all(local);
            messages.shown.clear();
            c.prepare();
            const std::string sharedIni = readBytes(shared / "dracc.ini");

            EXPECT_EQ(info->CopyShareToLocal(shared, local, quiet), c.result);

            EXPECT_EQ(filesIn(local), c.localFiles);
            EXPECT_EQ(readBytes(shared / "dracc.ini"), sharedIni) << "the shared copy keeps its markers";
            EXPECT_EQ(shown(), quiet || c.message.empty() ? "" : c.message + "\n");
        }
    }
}

TEST_F(SharedAreasTest, OwnWorkTakenOutHereIsNeverOverwritten)
{
    makeDataSet(shared, takenOutBy(kOperator, "山田　太郎"));
    fs::create_directories(local);
    writeBytes(local / "dracc.fdb", "work not yet stored back");
    writeMarkers(local, takenOutBy(kOperator, "山田　太郎"));

    EXPECT_EQ(info->CopyShareToLocal(shared, local, true), TDataInfomation::kShareRefused);
    EXPECT_EQ(readBytes(local / "dracc.fdb"), "work not yet stored back");
}

TEST_F(SharedAreasTest, LocalFolderThatCannotBeMadeIsReported)
{
    makeDataSet(shared, named("A社"));
    writeBytes(root / "plainfile", "");
    const fs::path impossible = root / "plainfile" / "0001";

    EXPECT_EQ(info->CopyShareToLocal(shared, impossible, false), TDataInfomation::kShareFailed);
    EXPECT_EQ(shown(), "\"" + impossible.string() + "\"の作成に失敗しました。\n");
    EXPECT_EQ(readMarkers(shared).status, 1) << "nothing was marked";
}

TEST_F(SharedAreasTest, PuttingBackCopiesTheDataSetAndClearsTheMarks)
{
    makeDataSet(shared, named("A社"));
    ASSERT_EQ(info->CopyShareToLocal(shared, local, true), TDataInfomation::kShareDone);
    writeBytes(local / "dracc.fbk", "newer backup made here");

    EXPECT_EQ(info->CopyLocalToShare(shared, local, false), TDataInfomation::kShareDone);

    EXPECT_EQ(readBytes(shared / "dracc.fbk"), "newer backup made here");
    EXPECT_EQ(readBytes(shared / "dracc.fdb"), readBytes(local / "dracc.fdb"));
    for (const fs::path& copy : {shared, local}) {
        SCOPED_TRACE(copy.string());
        const Markers m = readMarkers(copy);
        EXPECT_EQ(m.status, 1);
        EXPECT_EQ(m.shareStatus, 1);
        EXPECT_EQ(m.shareOpCode, 0);
    }
    EXPECT_EQ(shown(), "");
}

TEST_F(SharedAreasTest, RefusedPutBacksLeaveTheSharedCopyAlone)
{
    struct Case {
        const char* name;
        Markers localMarkers;
        Markers sharedMarkers;
    };
    const Markers takenOut = takenOutBy(kOperator, "山田　太郎");
    Markers damagedTakenOut = takenOut;
    damagedTakenOut.status = 10;
    const Case cases[] = {
        {"a damaged local copy", damagedTakenOut, takenOut},
        {"a shared copy marked damaged", takenOut, damagedTakenOut},
        {"a shared copy taken out by another operator", takenOut,
         takenOutBy(kOtherOperator, "鈴木")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(root / "share");
        fs::remove_all(local);
        makeDataSet(shared, c.sharedMarkers);
        makeDataSet(local, c.localMarkers);
        writeBytes(local / "dracc.fbk", "made here");
        const std::string sharedIni = readBytes(shared / "dracc.ini");

        EXPECT_EQ(info->CopyLocalToShare(shared, local, false), TDataInfomation::kShareRefused);
        EXPECT_NE(readBytes(shared / "dracc.fbk"), "made here");
        EXPECT_EQ(readBytes(shared / "dracc.ini"), sharedIni);
        EXPECT_EQ(readMarkers(local).shareStatus, 2);
    }
    EXPECT_EQ(shown(), "") << "the caller explains a refusal";
}

TEST_F(SharedAreasTest, PuttingBackIntoAVanishedAreaMakesItAgain)
{
    makeDataSet(shared, named("A社"));
    ASSERT_EQ(info->CopyShareToLocal(shared, local, true), TDataInfomation::kShareDone);
    fs::remove_all(shared);

    EXPECT_EQ(info->CopyLocalToShare(shared, local, false), TDataInfomation::kShareDone);
    EXPECT_EQ(shown(), std::string("共有サーバー上のデータ領域が削除された可能性があります。\r"
                                   "現在の領域設定情報でデータ領域を作成します。\n"));
    EXPECT_EQ(filesIn(shared), (std::set<std::string>{"dracc.fbk", "dracc.fdb", "dracc.ini"}));
    EXPECT_EQ(readMarkers(shared).shareStatus, 1);
}

TEST_F(SharedAreasTest, PutBackThatStopsHalfWayKeepsTheLocalCopyTakenOut)
{
    makeDataSet(shared, named("A社"));
    ASSERT_EQ(info->CopyShareToLocal(shared, local, true), TDataInfomation::kShareDone);
    // The companion cannot be written on the server: a folder stands in its place.
    fs::remove(shared / "dracc.fbk");
    fs::create_directories(shared / "dracc.fbk" / "dracc.fbk");

    EXPECT_EQ(info->CopyLocalToShare(shared, local, true), TDataInfomation::kShareFailed);
    EXPECT_EQ(readMarkers(local).shareStatus, 2);
    EXPECT_EQ(readMarkers(shared).shareStatus, 2);
    EXPECT_EQ(readMarkers(shared).status, 7) << "the shared copy shows it was being written";
}

// --- Catalogue rows ----------------------------------------------------------------

class SharedCatalogueTest : public SharedAreasTest {
protected:
    std::unique_ptr<TDataSentakuListCtl> ctl;
    std::vector<std::string> boxes;

    void SetUp() override
    {
        SharedAreasTest::SetUp();
        ctl = std::make_unique<TDataSentakuListCtl>(*dm);
        ctl->SetConnectKind(DataMode::StandAlone);
        ctl->SetStateBox([this](const std::string& caption, const std::string& text) {
            boxes.push_back(caption + "|" + text);
        });
    }

    void addRow(const std::string& name, int gassan = 0)
    {
        exec("INSERT INTO DATALIST(REC,GROUPID,PASNAME,ENTTEXT,SHOUGOU,NETDRIVE,KYOYULOCK,GASSAN) VALUES(1," +
             std::to_string(kGroup) + ",'" + shared.string() + "','" + name + "','',1,0," + std::to_string(gassan) +
             ")");
    }
    void exec(const std::string& sql) { rendo::test::executeSql(dataRoot / "draccdef.fdb", sql); }
    std::string column(const std::string& sql) { return rendo::test::queryColumn(dataRoot / "draccdef.fdb", sql); }
    TDataSentakuRec entry()
    {
        TDataSentakuRec e;
        EXPECT_EQ(ctl->GetDataListRecordOfPath(local, e), 1);
        return e;
    }
};

TEST_F(SharedCatalogueTest, TakingOutRefreshesTheRowAndMarksItTakenOut)
{
    makeDataSet(shared, named("A社"));
    addRow("古い名前");
    TDataSentakuRec e = entry();
    ASSERT_EQ(e.Folder, local);

    EXPECT_EQ(ctl->AcquireShareData(e, true), TDataInfomation::kShareDone);

    EXPECT_EQ(e.KYOYULOCK, 1);
    EXPECT_EQ(column("SELECT ENTTEXT||'/'||SHOUGOU||'/'||KYOYULOCK FROM DATALIST WHERE REC=1"), "A社/A社商事/1");
    SharePathInfo share;
    ASSERT_TRUE(ctl->ConvLocalPathToSharePath(local, share));
    EXPECT_EQ(share.KYOYULOCK, 1);
    EXPECT_TRUE(fs::exists(local / "dracc.fdb"));
    EXPECT_TRUE(boxes.empty());

    EXPECT_EQ(ctl->ReleaseShareData(e, true), TDataInfomation::kShareDone);
    EXPECT_EQ(column("SELECT KYOYULOCK FROM DATALIST WHERE REC=1"), "0");
    EXPECT_EQ(readMarkers(shared).shareStatus, 1);
    EXPECT_EQ(readMarkers(local).shareStatus, 1);
}

TEST_F(SharedCatalogueTest, RefusedTakeOutShowsWhoHoldsTheDataSet)
{
    struct Case {
        const char* name;
        Markers markers;
        std::string box;
        std::set<std::string> localFiles;
    };
    const std::string folderLines = "【データフォルダ】\r　" + shared.string() + "\r";
    Markers damagedNamed = named("A社");
    damagedNamed.status = 10;
    const Case cases[] = {
        {"taken out by another operator",
         takenOutBy(kOtherOperator, "鈴木　一郎", "A社"),
         folderLines + "\r【オペレータ】\r　12\r\r【オペレータ名】\r　鈴木　一郎\r\r共有データは現在使用されています。",
         {"dracc.fbk", "dracc.fdb", "dracc.ini"}},
        {"damaged on the server",
         damagedNamed,
         folderLines + "\r" + kMsgSharedDataDamaged,
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(root / "share");
        fs::remove_all(local);
        exec("DELETE FROM DATALIST");
        boxes.clear();
        makeDataSet(shared, c.markers);
        addRow("A社");
        TDataSentakuRec e = entry();

        EXPECT_EQ(ctl->AcquireShareData(e, true), TDataInfomation::kShareRefused);

        EXPECT_EQ(boxes, std::vector<std::string>{"選択データの状態|" + c.box});
        EXPECT_EQ(filesIn(local), c.localFiles);
        EXPECT_EQ(column("SELECT KYOYULOCK FROM DATALIST WHERE REC=1"), "0");
    }
    EXPECT_EQ(shown(), "");
}

TEST_F(SharedCatalogueTest, AnAreaThatCannotBeReadIsTakenOutOnlyWhenUnused)
{
    struct Case {
        const char* name;
        const char* rowName;
        int result;
    };
    const Case cases[] = {
        {"an unused area", kEmptyAreaName, TDataInfomation::kShareDone},
        {"a new area", kNewAreaName, TDataInfomation::kShareDone},
        {"a named data set whose files are gone", "A社", TDataInfomation::kShareFailed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(root / "share");
        fs::remove_all(local);
        exec("DELETE FROM DATALIST");
        fs::create_directories(shared);
        addRow(c.rowName);
        TDataSentakuRec e = entry();

        EXPECT_EQ(ctl->AcquireShareData(e, true), c.result);
        EXPECT_EQ(column("SELECT KYOYULOCK FROM DATALIST WHERE REC=1"), c.result == 1 ? "1" : "0");
    }
}

TEST_F(SharedCatalogueTest, CombinedDataSetTakesItsMembersAlong)
{
    makeDataSet(shared, named("連結", 1));
    makeDataSet(shared / "02", named("B社"));
    makeDataSet(shared / "01", named("A社"));
    fs::create_directories(shared / "03"); // no database: not a member
    addRow("連結");
    exec("INSERT INTO CHILD_DATALIST(REC,ROWNO,GROUPID,PASNAME,ENTTEXT) VALUES(1,5," + std::to_string(kGroup) +
         ",'/gone','古い')");
    TDataSentakuRec e = entry();

    EXPECT_EQ(ctl->AcquireShareData(e, true), TDataInfomation::kShareDone);

    const std::string sharedText = shared.string();
    EXPECT_EQ(column("SELECT ROWNO||':'||PASNAME||':'||ENTTEXT||':'||KYOYULOCK FROM CHILD_DATALIST ORDER BY ROWNO"),
              "1:" + sharedText + "/01:A社:1,2:" + sharedText + "/02:B社:1");
    EXPECT_EQ(column("SELECT GASSAN FROM DATALIST WHERE REC=1"), "1");
    for (const char* member : {"01", "02"}) {
        SCOPED_TRACE(member);
        EXPECT_TRUE(fs::exists(local / member / "dracc.fdb"));
        EXPECT_EQ(readMarkers(local / member).shareStatus, 2);
        EXPECT_EQ(readMarkers(shared / member).shareStatus, 2);
    }

    writeBytes(local / "02" / "dracc.fbk", "made here");
    EXPECT_EQ(ctl->ReleaseShareData(e, true), TDataInfomation::kShareDone);
    EXPECT_EQ(readBytes(shared / "02" / "dracc.fbk"), "made here");
    EXPECT_EQ(column("SELECT KYOYULOCK FROM CHILD_DATALIST ORDER BY ROWNO"), "0,0");
    EXPECT_EQ(readMarkers(shared / "01").shareStatus, 1);
}

TEST_F(SharedCatalogueTest, DamagedLocalCopyIsNotPutBack)
{
    makeDataSet(shared, named("A社"));
    addRow("A社");
    TDataSentakuRec e = entry();
    ASSERT_EQ(ctl->AcquireShareData(e, true), TDataInfomation::kShareDone);
    writeBytes(local / "dracc.fbk", "made here");
    info->SetDataStatus(local, kDataStatusDamaged);

    EXPECT_EQ(ctl->ReleaseShareData(e, true), TDataInfomation::kShareRefused);

    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].find("【オペレータ名】\r　山田　太郎"), std::string::npos) << boxes[0];
    EXPECT_NE(boxes[0].find("データが破損しているため、共有データの保管を中止します。"), std::string::npos);
    EXPECT_NE(readBytes(shared / "dracc.fbk"), "made here");
    EXPECT_EQ(column("SELECT KYOYULOCK FROM DATALIST WHERE REC=1"), "1") << "still taken out";
}

} // namespace
