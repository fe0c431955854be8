#include "data/GassanDataCtl.h"

#include "data/DataInfomation.h"
#include "data/DataModule.h"
#include "data/DataSentakuListCtl.h"
#include "data/SqlScript.h"
#include "platform/IniFile.h"
#include "support/OtherProgramHolding.h"
#include "support/RecordingMessages.h"
#include "support/TableDump.h"
#include "support/TempFolder.h"
#include "support/TestDatabases.h"

#include <gtest/gtest.h>

#include <set>

using namespace rendo::data;
using rendo::test::queryInt;
using rendo::test::queryText;
using rendo::test::RecordingMessages;
using rendo::test::TempFolder;
namespace fs = std::filesystem;

namespace {

constexpr std::int32_t kGroup = 10000;

void runSql(const fs::path& file, const std::string& script)
{
    auto db = rendo::firebird::Attachment::attach(rendo::test::embeddedParams(file));
    RunSqlScript(db, script);
    db.detach();
}

// A combined data set (REC 9) with journals, assets, balances, audit marks,
// moved generators and three facilities, registered in the catalogue.
class GassanDataCtlTest : public ::testing::Test {
protected:
    TempFolder root;
    TSystemDef sys;
    RecordingMessages messages;
    std::unique_ptr<TDM> dm;
    std::unique_ptr<TDataSentakuListCtl> list;
    std::unique_ptr<TDataInfomation> info;
    std::unique_ptr<TGassanDataCtl> gassan;
    fs::path dataRoot = root / "data";
    fs::path parent = dataRoot / "0009";
    fs::path parentFile = parent / "dracc.fdb";
    std::vector<std::string> progress;

    void SetUp() override
    {
        sys.LocalDataRoot = dataRoot;
        sys.SystemFolder = dataRoot;
        sys.LogFolder = root / "log";
        fs::create_directories(sys.LogFolder);
        sys.DbUser = "SYSDBA";
        sys.DbPassword = "unused";
        sys.GroupId = kGroup;
        sys.OperatorKey = kGroup * 10000 + 10;
        sys.OperatorName = "山田　太郎";
        rendo::test::createSystemDatabase(dataRoot / "draccdef.fdb");
        rendo::test::createDataSetDatabase(parentFile);
        runSql(parentFile,
               "INSERT INTO ACCDEF1 (REC, SHOUGOU, DATATYPE, CODETYPE, NENDO, KISHU, KIMATU, SITEN, KANSA_FIXDATE, "
               "KANSA_DATE, KANSA_LOCK) VALUES (1, '合算商事', 1, 1, 5, '2024-04-01', '2025-03-31', 0, "
               "'2025-01-31', '2025-02-15', 1);"
               "INSERT INTO ACCVERSION (REC, MAJOR, MINOR1, MINOR2) VALUES (1, 7, 3, 2);"
               "INSERT INTO ACCREG (AGROUP, ACODE, ATYPE, ATEXT) VALUES ('基本設定', '合算データ区分', '整数', '1');"
               "INSERT INTO ACCREG (AGROUP, ACODE, ATYPE, ATEXT) VALUES ('基本設定', '合算データ数', '整数', '2');"
               "INSERT INTO KAMOKUMST (KCODE, USERCODE, KNAME) VALUES ('1110', '111', '現金');"
               "INSERT INTO SISETUMST (SCODE, SNAME, SIWAKECOUNT) VALUES ('00', '本院', 40);"
               "INSERT INTO SISETUMST (SCODE, SNAME, SIWAKECOUNT) VALUES ('01', '第一診療所', 12);"
               "INSERT INTO SISETUMST (SCODE, SNAME, SIWAKECOUNT) VALUES ('02', '第二診療所', 7);"
               "INSERT INTO KAMOKU_SZ (SCODE, KCODE, HCODE, BCODE, KAISIZAN, HAIBUN01, HAIBUN16, KAKOZAN, "
               "KISHU_KOMI, KISHU_NUKI) VALUES ('00', '1110', '', '', 1000, 10, 16, 5, 3, 2);"
               "INSERT INTO KAMOKU_SZ (SCODE, KCODE, HCODE, BCODE, KAISIZAN) VALUES ('01', '1110', '', '', 500);"
               "INSERT INTO KAMOKU_SZ (SCODE, KCODE, HCODE, BCODE, KAISIZAN) VALUES (' ', '1120', '', '', 70);"
               "INSERT INTO KAMOKU_MS (SCODE, KCODE, HCODE, BCODE, TUKI, KAR_NUK, KAS_TAX, RYOSAN, KAS_IKKATSU) "
               "VALUES ('00', '1110', '', '', 0, 100, 8, 30, 4);"
               "INSERT INTO KAKOZAN (SCODE, KCODE, HCODE, BCODE, KISHU, KOMIZAN_1, NUKIZAN_16, IKKATSU_8, HAIBUN_3) "
               "VALUES ('00', '1110', '', '', 900, 1, 2, 3, 4);"
               "INSERT INTO KAMOKU_TAX (SCODE, KCODE, TAXCODE, KAR, KAS) VALUES ('00', '1110', 1, 80, 60);"
               "INSERT INTO SIWAKE (REC, TAISHAKU, SCODE, KCODE) VALUES (1, 1, '00', '1110');"
               "INSERT INTO KAKOSIWAKE1 (REC, TAISHAKU, SCODE, KCODE) VALUES (1, 1, '00', '1110');"
               "INSERT INTO KAKOSIWAKE2 (REC, TAISHAKU, SCODE, KCODE) VALUES (1, 1, '00', '1110');"
               "INSERT INTO KS_SISAN (REC, KANRI, MEISYOU) VALUES (1, 'A-1', '本社ビル');"
               "SET GENERATOR SIWAKE_REC_GEN TO 41; SET GENERATOR SIWAKE00_GEN TO 7;"
               "SET GENERATOR SIWAKE99_GEN TO 9; SET GENERATOR KSSISAN_GEN TO 1;");
        rendo::test::executeSql(dataRoot / "draccdef.fdb",
                                "INSERT INTO DATALIST (REC, GROUPID, PASNAME, ENTTEXT, SHOUGOU, GASSAN) VALUES (9, " +
                                    std::to_string(kGroup) + ", '" + parent.string() + "', '合算', '合算商事', 1)");
        dm = std::make_unique<TDM>(sys, DatabaseFileNames{}, messages);
        ASSERT_TRUE(dm->fnAccDefConnected("", true));
        list = std::make_unique<TDataSentakuListCtl>(*dm);
        info = std::make_unique<TDataInfomation>(*dm, DataMode::StandAlone);
        dm->SetDataSetStateWriter(info.get());
        gassan = std::make_unique<TGassanDataCtl>(*dm, *list, *info);
        gassan->SetFolder(parent.string() + "/");
        gassan->SetProgress([this](const std::string& text) { progress.push_back(text); });
    }

    std::int64_t count(const fs::path& file, const std::string& table)
    {
        return queryInt(file, "SELECT COUNT(*) FROM " + table);
    }
    std::string reg(const fs::path& file, const char* code)
    {
        return queryText(file, std::string("SELECT ATEXT FROM ACCREG WHERE AGROUP = '基本設定' AND ACODE = '") +
                                   code + "'");
    }
    std::string shown() const
    {
        std::string all;
        for (const auto& m : messages.shown)
            all += m.text + "\n";
        return all;
    }
};

TEST_F(GassanDataCtlTest, NewMemberIsAnEmptyCopyOfTheCombinedSet)
{
    EXPECT_EQ(gassan->Folder(), parent);
    ASSERT_TRUE(gassan->CreateMember("")) << shown();
    const fs::path member = parent / "001";
    const fs::path file = member / "dracc.fdb";
    EXPECT_EQ(gassan->MemberFolder(), member);
    ASSERT_TRUE(fs::exists(file));
    EXPECT_TRUE(messages.shown.empty()) << shown();

    for (const char* table : {"SIWAKE", "KAKOSIWAKE1", "KAKOSIWAKE2", "KS_SISAN"})
        EXPECT_EQ(count(file, table), 0) << table;
    EXPECT_EQ(queryText(file, "SELECT KANSA_FIXDATE FROM ACCDEF1"), "");
    EXPECT_EQ(queryText(file, "SELECT KANSA_DATE FROM ACCDEF1"), "");
    EXPECT_EQ(queryInt(file, "SELECT KANSA_LOCK FROM ACCDEF1"), 0);
    EXPECT_EQ(queryInt(file,
                       "SELECT COUNT(*) FROM KAMOKU_SZ WHERE KAISIZAN <> 0 OR HAIBUN01 <> 0 OR HAIBUN16 <> 0 OR "
                       "KAKOZAN <> 0 OR KISHU_KOMI <> 0 OR KISHU_NUKI <> 0"),
              0);
    EXPECT_EQ(queryInt(file, "SELECT COUNT(*) FROM KAMOKU_MS WHERE KAR_NUK <> 0 OR KAS_TAX <> 0 OR RYOSAN <> 0 OR "
                             "KAS_IKKATSU <> 0"),
              0);
    EXPECT_EQ(queryInt(file, "SELECT COUNT(*) FROM KAKOZAN WHERE KISHU <> 0 OR KOMIZAN_1 <> 0 OR NUKIZAN_16 <> 0 OR "
                             "IKKATSU_8 <> 0 OR HAIBUN_3 <> 0 OR TRIGGER_SWITCH <> 1"),
              0);
    EXPECT_EQ(queryInt(file, "SELECT COUNT(*) FROM KAMOKU_TAX WHERE KAR <> 0 OR KAS <> 0"), 0);
    EXPECT_EQ(queryInt(file, "SELECT SUM(SIWAKECOUNT) FROM SISETUMST"), 0);
    for (const char* generator : {"SIWAKE_REC_GEN", "SIWAKE00_GEN", "SIWAKE99_GEN", "KSSISAN_GEN"})
        EXPECT_EQ(queryInt(file, std::string("SELECT GEN_ID(") + generator + ", 0) FROM RDB$DATABASE"), 0)
            << generator;
    EXPECT_EQ(reg(file, "合算データ区分"), "10");
    EXPECT_EQ(reg(file, "合算データ数"), "0");

    // What a member keeps is the combined set's.
    const auto kept = [](const fs::path& f) {
        auto d = rendo::test::dumpDatabase(f);
        rendo::test::TableDump out;
        for (const char* t : {"ACCVERSION", "KAMOKUMST", "ACCDEF2", "ACCTOTALNAME", "BUMONMST"})
            out[t] = d[t];
        return out;
    };
    EXPECT_EQ(kept(file), kept(parentFile));
    EXPECT_EQ(count(file, "SISETUMST"), 3) << "facilities stay outside a medical corporation";
    EXPECT_EQ(count(parentFile, "SIWAKE"), 1) << "the combined set is untouched";
    EXPECT_EQ(reg(parentFile, "合算データ区分"), "1");

    EXPECT_EQ(progress, (std::vector<std::string>{"分散データ[001]の作成中です(監査情報クリア)…",
                                                  "分散データ[001]の作成中です(残高クリア)…",
                                                  "分散データ[001]の作成中です(仕訳クリア)…"}));
    EXPECT_EQ(rendo::platform::IniFile(member / "dracc.ini").readString("DATASTS", "STATUS"), "1")
        << "the member is left free";
    EXPECT_FALSE(dm->IBDatabaseDAT.isAttached());

    ASSERT_TRUE(gassan->CreateMember("")) << shown();
    EXPECT_EQ(gassan->MemberFolder(), parent / "002");
}

TEST_F(GassanDataCtlTest, NextFolderNameFollowsTheLargestNumberUpTo999)
{
    struct Case {
        const char* name;
        std::vector<const char*> folders;
        int increment;
        const char* next;
    } cases[] = {
        {"no members yet", {}, 1, "001"},
        {"numbers and a name", {"001", "002", "abc"}, 1, "003"},
        {"a gap is not filled", {"001", "005"}, 1, "006"},
        {"a longer number", {"0042"}, 2, "044"},
        {"the last one", {"998"}, 1, "999"},
        {"beyond the last one", {"999"}, 1, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        messages.shown.clear();
        const fs::path folder = root / "names" / c.name;
        fs::create_directories(folder);
        for (const char* f : c.folders)
            fs::create_directories(folder / f);
        rendo::test::writeBytes(folder / "123", "a file, not a folder");
        EXPECT_EQ(gassan->NextFolderName(folder, c.increment), c.next);
        if (std::string(c.next).empty()) {
            ASSERT_EQ(messages.shown.size(), 1u);
            EXPECT_EQ(messages.shown[0].text, "作成できるフォルダ名は[999]までです。");
        } else {
            EXPECT_TRUE(messages.shown.empty()) << shown();
        }
    }
    fs::create_directories(parent / "999");
    EXPECT_FALSE(gassan->CreateMember(""));
    EXPECT_FALSE(fs::exists(parent / "1000"));
}

TEST_F(GassanDataCtlTest, RefreshListsExpectedAndExistingMembers)
{
    ASSERT_TRUE(gassan->CreateMember(""));
    fs::create_directories(parent / "abc");
    fs::create_directories(parent / "000");
    rendo::test::executeSql(dataRoot / "draccdef.fdb",
                            "INSERT INTO CHILD_DATALIST (REC, ROWNO, GROUPID, PASNAME, ENTTEXT) VALUES (9, 4, " +
                                std::to_string(kGroup) + ", '" + (parent / "001").string() + "', '本店分')");
    gassan->Refresh(true);
    EXPECT_FALSE(gassan->Dirty());
    ASSERT_EQ(gassan->Expected().size(), 2u);
    EXPECT_EQ(gassan->Expected()[0].Folder, parent / "001");
    EXPECT_EQ(gassan->Expected()[1].Folder, parent / "002");
    ASSERT_EQ(gassan->Existing().size(), 1u) << "only numbered folders above 0";
    EXPECT_EQ(gassan->Existing()[0].Name, "001");
    EXPECT_EQ(gassan->Existing()[0].RowNo, 4) << "the member number comes from the catalogue";
    EXPECT_EQ(gassan->Existing()[0].REC, 9);
    EXPECT_EQ(gassan->IndexOfMember(parent / "001"), 0);
    EXPECT_EQ(gassan->IndexOfMember(parent / "002"), -1);
    EXPECT_EQ(gassan->NextMemberNumber(1), 5);
    EXPECT_FALSE(dm->IBDatabaseDAT.isAttached()) << "the combined set is closed again";

    gassan->SetRec(9);
    EXPECT_TRUE(gassan->Dirty());
    sys.Mode = DataMode::ClientServer;
    gassan->Refresh(true);
    EXPECT_TRUE(gassan->Expected().empty());
    EXPECT_TRUE(gassan->Existing().empty());
    EXPECT_FALSE(gassan->CreateMember(""));
    sys.Mode = DataMode::StandAlone;
}

TEST_F(GassanDataCtlTest, MedicalMembersKeepTheMainFacilityAndTheirOwn)
{
    runSql(parentFile, "UPDATE ACCDEF1 SET DATATYPE = 3, CODETYPE = 1, SITEN = 1;");
    gassan->Refresh(true);
    ASSERT_TRUE(gassan->PerFacility());
    ASSERT_EQ(gassan->Expected().size(), 3u);
    EXPECT_EQ(gassan->Expected()[1].Folder, parent / "01");
    EXPECT_EQ(gassan->Expected()[1].Name, "第一診療所");

    ASSERT_TRUE(gassan->CreateMember("01")) << shown();
    EXPECT_EQ(gassan->FacilityCode(), "01");
    const fs::path first = parent / "01" / "dracc.fdb";
    EXPECT_EQ(rendo::test::queryColumn(first, "SELECT SCODE FROM SISETUMST ORDER BY SCODE"), "00,01");
    EXPECT_EQ(progress.back(), "分散データ[01]の作成中です(施設調整)…");
    EXPECT_EQ(count(first, "KAMOKU_SZ"), 3);

    ASSERT_TRUE(gassan->CreateMember("00")) << shown();
    const fs::path main = parent / "00" / "dracc.fdb";
    EXPECT_EQ(rendo::test::queryColumn(main, "SELECT SCODE FROM SISETUMST ORDER BY SCODE"), "00");
    // The rows of a balance that only one facility has, under the blank code.
    EXPECT_EQ(rendo::test::queryColumn(main, "SELECT SCODE || ':' || KCODE FROM KAMOKU_SZ ORDER BY KCODE, SCODE"),
              "00:1110,01:1110");

    gassan->Refresh(true);
    ASSERT_EQ(gassan->Existing().size(), 2u);
    EXPECT_EQ(gassan->Existing()[0].Name, "00") << "a medical corporation's main facility is a member";
    EXPECT_EQ(gassan->Existing()[1].Name, "01");
}

TEST_F(GassanDataCtlTest, CreationIsRefusedWhereItWouldLoseOrDoubleData)
{
    struct Case {
        const char* name;
        std::function<void()> prepare;
        const char* message;
    } cases[] = {
        {"the member already holds a database",
         [&] {
             fs::create_directories(parent / "001");
             rendo::test::writeBytes(parent / "001" / "dracc.fdb", "the member's own journals");
         },
         "分散データ[001]は既に存在します。"},
        {"the combined set is open in this program",
         [&] { ASSERT_TRUE(dm->fnAccDatConnected("", parent, false)); },
         "合算データが使用中のため、分散データを作成できません。"},
        {"a member that cannot be initialised", [&] { runSql(parentFile, "DROP SEQUENCE SIWAKE50_GEN;"); },
         "分散入力用データの初期化に失敗しました。"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        messages.shown.clear();
        c.prepare();
        const bool had = fs::exists(parent / "001");
        EXPECT_FALSE(gassan->CreateMember("001"));
        ASSERT_FALSE(messages.shown.empty());
        EXPECT_EQ(messages.shown[0].text.rfind(c.message, 0), 0u) << shown();
        EXPECT_EQ(fs::exists(parent / "001"), had) << "a folder made for the member goes again";
        dm->AccDatDisconnect(parent, false, false);
        if (had) {
            EXPECT_EQ(rendo::test::readBytes(parent / "001" / "dracc.fdb"), "the member's own journals");
            fs::remove_all(parent / "001");
        }
    }
}

TEST_F(GassanDataCtlTest, CreationWaitsForAnotherProgramToLetTheCombinedSetGo)
{
    {
        rendo::test::OtherProgramHolding other(parentFile, root / "attached");
        EXPECT_FALSE(gassan->CreateMember(""));
        ASSERT_EQ(messages.shown.size(), 1u) << shown();
        EXPECT_EQ(messages.shown[0].text, "合算データが使用中のため、分散データを作成できません。");
        EXPECT_FALSE(fs::exists(parent / "001"));
    }
    EXPECT_TRUE(gassan->CreateMember("")) << shown();
}

TEST_F(GassanDataCtlTest, SetKindWritesTheKindAndTheCount)
{
    struct Case {
        std::int32_t kind, count;
        const char* storedCount;
    } cases[] = {{2, 3, "3"}, {0, 3, "0"}, {10, 3, "0"}, {1, 2, "2"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        ASSERT_TRUE(gassan->SetKind(c.kind, c.count)) << shown();
        EXPECT_EQ(reg(parentFile, "合算データ区分"), std::to_string(c.kind));
        EXPECT_EQ(reg(parentFile, "合算データ数"), c.storedCount);
    }
    EXPECT_FALSE(dm->IBDatabaseDAT.isAttached());
}

} // namespace
