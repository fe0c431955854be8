#include "demo/DemoCommandLine.h"
#include "demo/DemoInstallation.h"

#include "data/firebird/Statement.h"
#include "data/firebird/Transaction.h"
#include "platform/Folders.h"
#include "platform/IniFile.h"
#include "platform/RegistryStore.h"
#include "support/TempFolder.h"
#include "support/TestDatabases.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <set>

namespace {

namespace fs = std::filesystem;
namespace fb = rendo::firebird;
using namespace rendo::demo;
using rendo::test::ScopedEnv;
using rendo::test::TempFolder;

using Rows = std::vector<std::vector<std::string>>;

// Every column of every row, as text.
Rows query(const fs::path& database, const std::string& sql, const std::string& param = {})
{
    auto db = fb::Attachment::attach(rendo::test::embeddedParams(database));
    Rows rows;
    {
        fb::Transaction tr(db);
        fb::Statement st(db, tr, sql);
        if (st.hasParameter("P"))
            st.setString("P", param);
        auto cursor = st.openCursor(tr);
        while (cursor.fetch()) {
            std::vector<std::string> row;
            for (std::size_t i = 0; i < cursor.row().size(); ++i)
                row.push_back(cursor.row().asString(i));
            rows.push_back(std::move(row));
        }
        tr.commit();
    }
    db.detach();
    return rows;
}

// The engine keeps its lock files in a folder of the test run.
class FirebirdLocks : public ::testing::Environment {
public:
    void SetUp() override
    {
        const fs::path locks = fs::temp_directory_path() / "rendo-demo-tests-fblock";
        fs::create_directories(locks);
        ::setenv("FIREBIRD_LOCK", locks.c_str(), 0);
    }
};
[[maybe_unused]] ::testing::Environment* const locks = ::testing::AddGlobalTestEnvironment(new FirebirdLocks);

// Options for an installation under `root`, as the tool derives them from
// the environment.
DemoOptions optionsFor(const TempFolder& root, bool cachedSchemas)
{
    ScopedEnv appData("RENDO_COMMON_APPDATA", (root / "common").string());
    ScopedEnv registry("RENDO_REGISTRY", (root / "registry.ini").string());
    DemoOptions o;
    o.root = rendo::platform::commonAppDataFolder();
    o.registryFile = rendo::platform::registryStoreFile();
    o.sqlFolder = RENDO_SQL_DIR;
    o.settings = {"DROMEL", "qelmor"};
    o.assets = 36;
    o.companies = kDemoDefaultCompanies;
    o.seed = 20240401;
    if (cachedSchemas) {
        // The cached empty databases belong to the tests' database user.
        o.settings.DefaultDbUser = rendo::test::embeddedParams("").user;
        const fs::path empty = root / "empty";
        rendo::test::createSystemDatabase(empty / "system.fdb");
        rendo::test::createDataSetDatabase(empty / "current.fdb", true);
        rendo::test::createDataSetDatabase(empty / "older.fdb", false);
        o.emptyDatabases = DemoEmptyDatabases{empty / "system.fdb", empty / "current.fdb", empty / "older.fdb"};
    }
    return o;
}

// One installation shared by the tests that only read it.
class DemoInstallationTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        root = new TempFolder;
        options = new DemoOptions(optionsFor(*root, true));
        report = new DemoReport(BuildDemoInstallation(*options));
    }
    static void TearDownTestSuite()
    {
        delete report;
        delete options;
        delete root;
    }

    static const DemoDataSet& dataSet(int rec)
    {
        for (const auto& d : report->dataSets)
            if (d.rec == rec)
                return d;
        throw std::out_of_range("no data set " + std::to_string(rec));
    }
    static fs::path database(int rec) { return dataSet(rec).folder / "dracc.fdb"; }

    static TempFolder* root;
    static DemoOptions* options;
    static DemoReport* report;
};

TempFolder* DemoInstallationTest::root = nullptr;
DemoOptions* DemoInstallationTest::options = nullptr;
DemoReport* DemoInstallationTest::report = nullptr;

TEST_F(DemoInstallationTest, LaysOutTheProductsFoldersBelowTheCommonDataRoot)
{
    const fs::path data = root->path() / "common" / "vintaro" / "zevivorezez";
    EXPECT_EQ(report->outcome, DemoOutcome::Created);
    EXPECT_EQ(report->dataFolder, data);
    for (const char* folder : {"ini", "log", "temp", "data"})
        EXPECT_TRUE(fs::is_directory(data / folder)) << folder;
    EXPECT_TRUE(fs::is_regular_file(data / "data" / "draccdef.fdb"));
    EXPECT_FALSE(fs::exists(data.parent_path() / "zevivorezez.demo-building"));

    const rendo::platform::IniFile client(data / "voduzor.ini");
    EXPECT_EQ(client.readString("LOCAL", "SYSDIR"), (data / "data").string());
    EXPECT_EQ(client.readString("LOCAL", "USER"), options->settings.DefaultDbUser);
}

TEST_F(DemoInstallationTest, RegistryRecordsAnInstalledVersionSeven)
{
    const rendo::platform::RegistryStore store(root->path() / "registry.ini");
    const std::string key = "SOFTWARE\\VINTARO\\ZEVIVOREZEZ07";
    EXPECT_EQ(store.readString(key, "Version"), "7.0.0");
    EXPECT_EQ(store.readString(key, "Product"), "ドロメル財務");
    EXPECT_EQ(store.readString(key, "Type"), "15版");
}

TEST_F(DemoInstallationTest, CatalogueHoldsAllAreasWithTheNamedDataSetsFirst)
{
    const Rows rows = query(report->systemDatabase,
                            "SELECT REC,PASNAME,ENTTEXT,SHOUGOU,DATATYPE,VER_MAJOR,DATA_STATUS FROM DATALIST "
                            "WHERE GROUPID=10000 ORDER BY REC");
    ASSERT_EQ(rows.size(), 120u);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        char area[24];
        std::snprintf(area, sizeof area, "%04zu", i + 1);
        SCOPED_TRACE(area);
        EXPECT_EQ(rows[i][0], std::to_string(i + 1));
        EXPECT_EQ(rows[i][1], (report->localDataRoot / area).generic_string());
        if (i < report->dataSets.size()) {
            EXPECT_EQ(rows[i][2], report->dataSets[i].name);
            EXPECT_EQ(rows[i][3], report->dataSets[i].company);
        } else {
            EXPECT_EQ(rows[i][2], "");
            EXPECT_TRUE(fs::is_empty(report->localDataRoot / area));
        }
    }
    // Characters outside JIS X 0208 come back as they went in.
    EXPECT_EQ(rows[0][3], "㈱ドロメル商事～本店～");
    EXPECT_EQ(rows[3][5], "6");  // the data set older than the wizard accepts
    EXPECT_EQ(rows[4][4], "2");  // an individual
    EXPECT_EQ(rows[7][6], "1");  // marked damaged
}

TEST_F(DemoInstallationTest, NamedDataSetFoldersHoldDatabaseAndInformationFile)
{
    for (const auto& d : report->dataSets) {
        SCOPED_TRACE(d.rec);
        EXPECT_TRUE(fs::is_regular_file(d.folder / "dracc.fdb"));
        const rendo::platform::IniFile ini(d.folder / "dracc.ini");
        ASSERT_TRUE(ini.loaded());
        EXPECT_EQ(ini.readString("DATAINFO", "DATALISTNAME"), d.name);
        EXPECT_EQ(ini.readString("DATAINFO", "SHOUGOU"), d.company);
        EXPECT_EQ(ini.readString("DATAINFO", "VERSION1"), d.version);
        EXPECT_EQ(ini.readString("DATASTS", "STATUS"), d.rec == 8 ? "10" : "1");

        const Rows version = query(d.folder / "dracc.fdb",
                                   "SELECT MAJOR || '.' || MINOR1 || '.' || MINOR2 FROM ACCVERSION WHERE REC=1");
        ASSERT_EQ(version.size(), 1u);
        EXPECT_EQ(version[0][0], d.version);
    }
}

TEST_F(DemoInstallationTest, CombinedDataSetHasTwoEmptyMembersInTheCatalogue)
{
    const DemoDataSet& combined = dataSet(9);
    ASSERT_EQ(combined.members.size(), 2u);
    EXPECT_EQ(combined.members[0], combined.folder / "001");
    EXPECT_EQ(combined.members[1], combined.folder / "002");
    for (const fs::path& member : combined.members) {
        SCOPED_TRACE(member.string());
        EXPECT_EQ(query(member / "dracc.fdb", "SELECT COUNT(*) FROM KS_SISAN")[0][0], "0");
        EXPECT_EQ(query(member / "dracc.fdb", "SELECT ATEXT FROM ACCREG WHERE ACODE = '合算データ区分'")[0][0], "10");
        const rendo::platform::IniFile ini(member / "dracc.ini");
        EXPECT_EQ(ini.readString("DATAINFO", "GASSANKBN"), "10");
        EXPECT_EQ(ini.readString("DATASTS", "STATUS"), "1");
    }
    EXPECT_NE(query(database(9), "SELECT COUNT(*) FROM KS_SISAN")[0][0], "0") << "the combined set keeps its register";
    EXPECT_EQ(query(database(9), "SELECT ATEXT FROM ACCREG WHERE ACODE = '合算データ数'")[0][0], "2");
    EXPECT_EQ(query(report->systemDatabase,
                    "SELECT ROWNO, PASNAME, GASSAN FROM CHILD_DATALIST WHERE REC = 9 ORDER BY ROWNO"),
              (Rows{{"1", combined.members[0].generic_string(), "10"}, {"2", combined.members[1].generic_string(), "10"}}));
    EXPECT_EQ(query(report->systemDatabase, "SELECT GASSAN FROM DATALIST WHERE REC = 9")[0][0], "1");
}

TEST_F(DemoInstallationTest, EveryExportedMethodIsInTheRegister)
{
    std::set<std::string> methods;
    for (const auto& row : query(database(1), "SELECT DISTINCT GSHOUHOU FROM KS_SISAN"))
        methods.insert(row[0]);
    for (const char* m : {"1", "2", "3", "4", "5", "6"})
        EXPECT_TRUE(methods.count(m)) << "method " << m;
}

TEST_F(DemoInstallationTest, AmountsAddUpInEveryDataSet)
{
    for (const auto& d : report->dataSets) {
        SCOPED_TRACE(d.rec);
        const Rows bad = query(d.folder / "dracc.fdb",
                               "SELECT REC FROM KS_SISAN WHERE FUTUSYOUKIN + WARISYOUKIN <> SYOUKINKEI "
                               "OR MATUMISYOUKIN <> KISYUMISYOUKIN - SYOUKINKEI OR MATUMISYOUKIN < 0 "
                               "OR FUTUSYOUKIN < 0 OR (GSHOUHOU = 2 AND KISOKIN <> KISYUMISYOUKIN)");
        EXPECT_TRUE(bad.empty()) << bad.size() << " rows, first REC " << bad.front()[0];
    }
}

TEST_F(DemoInstallationTest, DecliningBalanceRatesFollowTheAcquisitionDate)
{
    struct Case {
        const char* name;
        const char* rate;
    } cases[] = {
        {"ﾌｫｰｸﾘﾌﾄ 2.5t", "0.4380"},        // 2007-03-31: old method
        {"フォークリフト　1.5t", "0.6250"}, // 2007-04-01: 250 %
        {"包装機（A）", "0.2500"},          // 2012-03-31: 250 %
        {"包装機（B）", "0.2000"},          // 2012-04-01: 200 %
        {"レーザー加工機", "0.1330"},       // 250 % until the 200 % transition
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Rows rows = query(database(1), "SELECT SYOURITU FROM KS_SISAN WHERE MEISYOU=:P", c.name);
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_EQ(rows[0][0], c.rate);
    }
}

TEST_F(DemoInstallationTest, OlderDataSetLacksTheNewerColumns)
{
    const std::string sql = "SELECT COUNT(*) FROM RDB$RELATION_FIELDS "
                            "WHERE RDB$RELATION_NAME='KS_SISAN' AND TRIM(RDB$FIELD_NAME)=:P";
    EXPECT_FALSE(dataSet(3).newerColumns);
    EXPECT_EQ(query(database(3), sql, "TEIRITU200")[0][0], "0");
    EXPECT_EQ(query(database(1), sql, "TEIRITU200")[0][0], "1");
}

TEST_F(DemoInstallationTest, SecondRunLeavesTheInstallationUntouched)
{
    const auto snapshot = [] {
        std::map<std::string, std::pair<std::uintmax_t, fs::file_time_type>> files;
        for (const auto& e : fs::recursive_directory_iterator(root->path() / "common"))
            if (e.is_regular_file())
                files[e.path().string()] = {e.file_size(), e.last_write_time()};
        files["registry"] = {fs::file_size(root->path() / "registry.ini"),
                             fs::last_write_time(root->path() / "registry.ini")};
        return files;
    };
    const auto before = snapshot();
    DemoOptions again = *options;
    again.seed = 7;
    EXPECT_EQ(BuildDemoInstallation(again).outcome, DemoOutcome::AlreadyPresent);
    EXPECT_EQ(snapshot(), before);
}

TEST_F(DemoInstallationTest, SameSeedGivesTheSameRegisters)
{
    // Built from the scripts this time, which must not change a thing.
    TempFolder other;
    DemoOptions o = optionsFor(other, false);
    o.companies = 2;
    const DemoReport second = BuildDemoInstallation(o);
    for (int rec : {1, 2}) {
        SCOPED_TRACE(rec);
        const std::string sql = "SELECT * FROM KS_SISAN ORDER BY REC";
        const Rows mine = query(database(rec), sql);
        EXPECT_EQ(query(second.dataSets[static_cast<std::size_t>(rec - 1)].folder / "dracc.fdb", sql), mine);
        EXPECT_EQ(mine.size(), 36u);
    }
}

TEST(DemoRebuildTest, ForceReplacesOnlyAnInstallationTheToolMade)
{
    TempFolder root;
    DemoOptions o = optionsFor(root, true);
    o.companies = 1;
    o.assets = 3;
    ASSERT_EQ(BuildDemoInstallation(o).outcome, DemoOutcome::Created);
    o.force = true;
    o.assets = 5;
    const DemoReport rebuilt = BuildDemoInstallation(o);
    EXPECT_EQ(rebuilt.outcome, DemoOutcome::Rebuilt);
    EXPECT_EQ(query(rebuilt.dataSets[0].folder / "dracc.fdb", "SELECT COUNT(*) FROM KS_SISAN")[0][0], "5");

    TempFolder foreign;
    DemoOptions f = optionsFor(foreign, false);
    f.force = true;
    const fs::path data = DemoDataFolder(f);
    fs::create_directories(data / "data");
    rendo::test::writeBytes(data / "data" / "draccdef.fdb", "someone else's");
    EXPECT_THROW(BuildDemoInstallation(f), DemoInstallationError);
    EXPECT_EQ(rendo::test::readBytes(data / "data" / "draccdef.fdb"), "someone else's");
    EXPECT_FALSE(fs::exists(foreign.path() / "registry.ini"));
}

TEST(DemoCommandLineTest, ReadsOptionsAndRefusesBadOnes)
{
    const DemoCommandLine cl =
        ParseDemoCommandLine({"--root", "/srv/demo", "--assets=100000", "--companies", "3", "--seed", "42", "--force"});
    EXPECT_TRUE(cl.rootGiven);
    EXPECT_EQ(cl.root, "/srv/demo");
    EXPECT_EQ(cl.assets, 100000);
    EXPECT_EQ(cl.companies, 3);
    EXPECT_EQ(cl.seed, 42u);
    EXPECT_TRUE(cl.force);

    const std::vector<std::vector<std::string>> bad = {
        {"--assets"}, {"--assets", "-1"}, {"--assets", "12x"}, {"--assets", "1000001"},
        {"--companies", "0"}, {"--companies", "121"}, {"--seed", "+1"}, {"--root", ""},
        {"--force=yes"}, {"extra"},
    };
    for (const auto& args : bad) {
        SCOPED_TRACE(args.front() + (args.size() > 1 ? " " + args[1] : ""));
        EXPECT_THROW(ParseDemoCommandLine(args), DemoInstallationError);
    }
}

} // namespace
