#include "data/DataModule.h"

#include "data/firebird/FbError.h"
#include "support/RecordingMessages.h"
#include "support/TempFolder.h"
#include "support/TestDatabases.h"

#include <gtest/gtest.h>

using namespace rendo::data;
using rendo::test::RecordingMessages;
using rendo::test::TempFolder;

namespace {

TEST(DatabaseNameTest, LocalFormUnlessAServerKindNamesAnotherHost)
{
    struct Case {
        DataMode mode;
        const char* host;
        const char* expected;
    } cases[] = {
        {DataMode::StandAlone, "dbhost", "/d/1/dracc.fdb"},
        {DataMode::StandAlone, "", "/d/1/dracc.fdb"},
        {DataMode::ClientServer, "dbhost", "dbhost:/d/1/dracc.fdb"},
        {DataMode::ClientServer, "127.0.0.1", "/d/1/dracc.fdb"},
        {DataMode::ServerComputing, "192.168.1.5", "192.168.1.5:/d/1/dracc.fdb"},
        {DataMode::ServerComputing, "127.0.0.1", "/d/1/dracc.fdb"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.host) + " mode " + std::to_string(static_cast<int>(c.mode)));
        EXPECT_EQ(TDM::DatabaseName(c.mode, c.host, "/d/1", "dracc.fdb"), c.expected);
    }
}

// Remembers what the module asked it to record.
class RecordingStateWriter : public DataSetStateWriter {
public:
    void DataSetOpened(const std::filesystem::path& folder) override { events.push_back("opened " + folder.string()); }
    void DataSetClosing(const std::filesystem::path& folder, bool writeFree, bool updateCatalogue) override
    {
        events.push_back("closing " + folder.filename().string() + (writeFree ? " free" : "") +
                         (updateCatalogue ? " catalogue" : ""));
    }
    std::vector<std::string> events;
};

class DataModuleConnectionTest : public ::testing::Test {
protected:
    TempFolder root;
    TSystemDef sys;
    RecordingMessages messages;
    std::unique_ptr<TDM> dm;
    std::filesystem::path dataSet = root / "data" / "10000" / "0001";

    void SetUp() override
    {
        sys.LocalDataRoot = root.path();
        sys.LogFolder = root / "log";
        std::filesystem::create_directories(sys.LogFolder);
        sys.DbUser = "SYSDBA";
        sys.DbPassword = "masterkey";
        sys.ComputerName = "PC01";
        dm = std::make_unique<TDM>(sys, DatabaseFileNames{}, messages);
        rendo::test::createSystemDatabase(root / "draccdef.fdb");
        rendo::test::createDataSetDatabase(dataSet / "dracc.fdb");
    }

    std::string log() const { return rendo::test::readBytes(sys.LogFolder / "ErrFbAccess.log"); }
};

TEST_F(DataModuleConnectionTest, SystemDatabaseAttachesOnceAndStays)
{
    ASSERT_TRUE(dm->fnAccDefConnected("", true));
    EXPECT_TRUE(dm->IBDatabaseDEF.isAttached());
    EXPECT_TRUE(dm->fnAccDefConnected("", true));
    EXPECT_TRUE(messages.shown.empty());
}

TEST_F(DataModuleConnectionTest, MissingSystemDatabaseIsReportedOrPassedOn)
{
    std::filesystem::remove(root / "draccdef.fdb");
    EXPECT_THROW(dm->fnAccDefConnected("", false), rendo::firebird::FbError);
    EXPECT_TRUE(messages.shown.empty());

    EXPECT_FALSE(dm->fnAccDefConnected("", true));
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text.rfind("システムデータベースの接続処理に失敗しました。\r\r[詳細情報]\rIBXエラーコード:335544344", 0),
              0u);
    EXPECT_NE(log().find("Error=TDM.fnAccDefConnected [335544344]"), std::string::npos);
}

TEST_F(DataModuleConnectionTest, DataSetOpensMarkedAndClosesFree)
{
    RecordingStateWriter writer;
    dm->SetDataSetStateWriter(&writer);
    ASSERT_TRUE(dm->fnAccDatConnected("", dataSet, true));
    EXPECT_TRUE(dm->IBDatabaseDAT.isAttached());
    ASSERT_TRUE(dm->AccDatDisconnect(dataSet, true, false));
    EXPECT_FALSE(dm->IBDatabaseDAT.isAttached());
    EXPECT_EQ(writer.events, (std::vector<std::string>{"opened " + dataSet.string(), "closing 0001 free"}));
}

TEST_F(DataModuleConnectionTest, EmptyFolderMeansTheChosenDataSet)
{
    sys.DataPath = dataSet;
    ASSERT_TRUE(dm->fnAccDatConnected("", "", false));
    EXPECT_EQ(dm->IBDatabaseDAT.database(), (dataSet / "dracc.fdb").string());
}

TEST_F(DataModuleConnectionTest, DataSetThatCannotBeOpenedIsReportedAndChecked)
{
    int checks = 0;
    dm->SetDataCheckHook([&](const std::string&, const std::filesystem::path&, bool quiet) {
        EXPECT_TRUE(quiet);
        ++checks;
        return 1;
    });
    constexpr const char* kPrefix = "ユーザーデータベースの接続処理に失敗しました。\rDBファイルが削除、破損 または "
                                    "使用中の可能性がありますので接続パスを確認して下さい。\r\r[詳細情報]\rIBXエラーコード:";

    EXPECT_FALSE(dm->fnAccDatConnected("", root / "nowhere", false));
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text.rfind(std::string(kPrefix) + "335544344", 0), 0u);
    EXPECT_EQ(checks, 0) << "a missing file is no damaged data set";

    const auto garbage = root / "garbage";
    std::filesystem::create_directories(garbage);
    rendo::test::writeBytes(garbage / "dracc.fdb", std::string(40000, 'x'));
    EXPECT_FALSE(dm->fnAccDatConnected("", garbage, false));
    ASSERT_EQ(messages.shown.size(), 2u);
    EXPECT_EQ(messages.shown[1].text.rfind(kPrefix, 0), 0u);
    EXPECT_EQ(checks, 1);
    EXPECT_FALSE(dm->IBDatabaseDAT.isAttached());
}

TEST_F(DataModuleConnectionTest, OwnAttachmentIsSeenByTheServerList)
{
    ASSERT_TRUE(dm->fnAccDatConnected("", dataSet, false));
    EXPECT_TRUE(dm->AccDatInConnection(1, "", true, dataSet));
    EXPECT_TRUE(dm->IBDatabaseDAT.isAttached());
    EXPECT_FALSE(dm->AccDatInConnection(1, "", false, dataSet)) << "without our own attachment nobody holds it";
    EXPECT_TRUE(dm->IBDatabaseDAT.isAttached()) << "our attachment is restored afterwards";
}

TEST_F(DataModuleConnectionTest, StandAloneInstallationsAccountSeesTheListToo)
{
    // An installation's own database account is no administrator; the
    // in-process engine lists its attachments all the same.
    sys.DbUser = "DROMEL";
    ASSERT_TRUE(dm->fnAccDatConnected("", dataSet, false));
    EXPECT_TRUE(dm->AccDatInConnection(1, "", true, dataSet));
    EXPECT_TRUE(messages.shown.empty()) << messages.shown.front().text;
}

TEST_F(DataModuleConnectionTest, DropRemovesTheDataSetFile)
{
    ASSERT_TRUE(dm->AccDatDropDatabase("", dataSet));
    EXPECT_FALSE(std::filesystem::exists(dataSet / "dracc.fdb"));
    EXPECT_FALSE(dm->AccDatDropDatabase("", dataSet));
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text.rfind("ユーザーデータベースの削除処理に失敗しました。\r接続パスを確認して下さい。", 0), 0u);
}

} // namespace

namespace {

TEST_F(DataModuleConnectionTest, TruncatedDataSetIsAFailureNotACrash)
{
    const auto file = dataSet / "dracc.fdb";
    const auto full = std::filesystem::file_size(file);
    for (const auto size : {std::uintmax_t{8192}, full / 2}) {
        SCOPED_TRACE(size);
        rendo::test::createDataSetDatabase(file);
        std::filesystem::resize_file(file, size);
        messages.shown.clear();
        EXPECT_FALSE(dm->fnAccDatConnected("", dataSet, false));
        EXPECT_EQ(messages.shown.size(), 1u);
        EXPECT_FALSE(dm->IBDatabaseDAT.isAttached());
    }
}

} // namespace
