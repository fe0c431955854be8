/*
 * Runs the export command in-process against a demo installation and checks the intermediate XML
 * it writes, its exit statuses and its messages. Status 0 comes with a written file, 1 is a notice
 * (no assets) and 2 a failure; after 1 or 2 the tests expect no output file and no created folder.
 * The fixture builds the same demo as the data tool tests, and run keeps each call's streams in
 * out and err.
 */
#include "app/ExportCommand.h"

#include "demo/DemoInstallation.h"
#include "data/firebird/Statement.h"
#include "data/firebird/Transaction.h"
#include "platform/IniFile.h"
#include "support/TempFolder.h"
#include "support/TestDatabases.h"

#include <gtest/gtest.h>
#include <sstream>

using namespace rendo::app;
using namespace rendo::demo;
using rendo::test::readBytes;
using rendo::test::ScopedEnv;
using rendo::test::TempFolder;
namespace fs = std::filesystem;

namespace {

// A demo installation, the folders the tool reads, and a way to run it.
class ExportCommandTest : public ::testing::Test {
protected:
    TempFolder root;
    // Declared after root so that they can use its path, and constructed before SetUp builds the
    // demo.
    ScopedEnv appData{"RENDO_COMMON_APPDATA", (root / "common").string()};
    ScopedEnv registry{"RENDO_REGISTRY", (root / "registry.ini").string()};
    ScopedEnv documents{"RENDO_DOCUMENTS", (root / "docs").string()};
    DemoReport demo;
    std::string out;
    std::string err;

    void SetUp() override
    {
        fs::create_directories(root / "docs");
        DemoOptions o;
        o.root = root / "common";
        o.registryFile = root / "registry.ini";
        o.sqlFolder = RENDO_SQL_DIR;
        o.settings = {rendo::test::embeddedParams("").user, "unused"};
        o.assets = 36;
        const fs::path empty = root / "empty";
        rendo::test::createSystemDatabase(empty / "system.fdb");
        rendo::test::createDataSetDatabase(empty / "current.fdb", true);
        rendo::test::createDataSetDatabase(empty / "older.fdb", false);
        o.emptyDatabases = DemoEmptyDatabases{empty / "system.fdb", empty / "current.fdb", empty / "older.fdb"};
        demo = BuildDemoInstallation(o);
    }

    // An unknown rec throws rather than yielding a wrong folder.
    const DemoDataSet& dataSet(int rec) const
    {
        for (const auto& d : demo.dataSets)
            if (d.rec == rec)
                return d;
        throw std::runtime_error("no such demo data set");
    }

    // Each call replaces out and err with the streams of that run only.
    int run(std::vector<std::string> args)
    {
        std::ostringstream o, e;
        const int status = RunExportCommand(args, o, e);
        out = o.str();
        err = e.str();
        return status;
    }

    int exportDataSet(int rec, const fs::path& output)
    {
        return run({"--data-folder", dataSet(rec).folder.string(), "--output", output.string()});
    }
};

TEST_F(ExportCommandTest, WritesTheFileAndLeavesTheDataSetFree)
{
    const fs::path output = root / "out" / "hj.xml";
    fs::create_directories(output.parent_path());
    ASSERT_EQ(exportDataSet(1, output), 0) << err;
    EXPECT_NE(out.find(output.string()), std::string::npos);
    EXPECT_NE(out.find("HJK160219 declining-balance: "), std::string::npos);

    const std::string bytes = readBytes(output);
    // rfind at position 0 is a starts-with test. The file must open with the Shift_JIS declaration
    // and the report's system header.
    EXPECT_EQ(bytes.rfind("<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>\n<REPORT><SYSTEM><GYOUMUPREFIX>HJ19<", 0), 0u);
    // ㈱ and ～ of the company name reach the file as the data set's own bytes.
    EXPECT_NE(bytes.find("<KOMONSAKINAME>\x87\x8A"), std::string::npos);
    EXPECT_NE(bytes.find("\x81\x60"), std::string::npos);
    // Characters the encoding can hold are written as bytes, never as numeric references.
    EXPECT_EQ(bytes.find("&#"), std::string::npos) << "no character references";
    EXPECT_NE(bytes.find("<PROGRAMVER>7.0.0</PROGRAMVER>"), std::string::npos);

    const rendo::platform::IniFile info(dataSet(1).folder / "dracc.ini");
    EXPECT_EQ(info.readString("DATASTS", "STATUS"), "1") << "closed with the free state";
}

TEST_F(ExportCommandTest, RelativeOutputIsTakenFromTheCurrentFolder)
{
    const fs::path before = fs::current_path();
    fs::create_directories(root / "cwd");
    fs::current_path(root / "cwd");
    // The working folder is put back before the assertion. A failing ASSERT returns at once and
    // would otherwise leave later tests running in root/cwd.
    const int status = exportDataSet(1, "relative.xml");
    fs::current_path(before);
    ASSERT_EQ(status, 0) << err;
    EXPECT_TRUE(fs::exists(root / "cwd" / "relative.xml"));
}

TEST_F(ExportCommandTest, FailuresExitWithTheirStatusAndLeaveNoFile)
{
    const fs::path output = root / "out.xml";
    struct Case {
        const char* name;
        std::vector<std::string> args;
        int status;
        const char* message;
    } cases[] = {
        {"too old a data version", {"--data-folder", dataSet(4).folder.string(), "--output", output.string()}, 2,
         "このプログラムで処理できるデータバージョンに達していません。\nデータバージョン:7.0.0以降のデータを選択して下さい。"},
        {"asset without acquisition date", {"--data-folder", dataSet(7).folder.string(), "--output", output.string()},
         2, "例外エラー\n取得年月が設定されていません。\n減価償却資産の取得に失敗しました。"},
        {"folder without a data set", {"--data-folder", (root / "nowhere").string(), "--output", output.string()}, 2,
         "データフォルダに会計データ(dracc.fdb)が見つかりません。"},
        {"output folder missing",
         {"--data-folder", dataSet(1).folder.string(), "--output", (root / "missing" / "x.xml").string()}, 2,
         "中間ファイルの作成に失敗しました。"},
        {"missing argument", {"--data-folder", dataSet(1).folder.string()}, 2, "--output are required"},
        {"bad function id",
         {"--data-folder", dataSet(1).folder.string(), "--output", output.string(), "--function-id", "x"}, 2,
         "--function-id needs a whole number"},
    };
    // Each case must fail with status 2 and print its message, and must leave neither out.xml nor
    // the missing folder behind. The output path is shared, so a leftover from one case would fail
    // the next.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(run(c.args), c.status);
        EXPECT_NE(err.find(c.message), std::string::npos) << err;
        EXPECT_FALSE(fs::exists(output));
        EXPECT_FALSE(fs::exists(root / "missing"));
    }
}

TEST_F(ExportCommandTest, NoAssetsIsANoticeWithoutFile)
{
    {
        auto db = rendo::firebird::Attachment::attach(rendo::test::embeddedParams(dataSet(1).folder / "dracc.fdb"));
        rendo::firebird::Transaction tr(db);
        rendo::firebird::Statement(db, tr, "DELETE FROM KS_SISAN").execute(tr);
        tr.commit();
    }
    const fs::path output = root / "empty.xml";
    // An empty asset table gives a notice with status 1, and no file is written.
    EXPECT_EQ(exportDataSet(1, output), 1);
    EXPECT_NE(err.find("対象の減価償却資産が登録されていません。"), std::string::npos);
    EXPECT_FALSE(fs::exists(output));
}

TEST_F(ExportCommandTest, HelpAndSameResultTwice)
{
    EXPECT_EQ(run({"--help"}), 0);
    EXPECT_NE(out.find("Usage: rendo-export"), std::string::npos);

    ASSERT_EQ(exportDataSet(1, root / "a.xml"), 0) << err;
    ASSERT_EQ(exportDataSet(1, root / "b.xml"), 0) << err;
    // Two runs on unchanged data give identical bytes, so the output depends only on the data.
    EXPECT_EQ(readBytes(root / "a.xml"), readBytes(root / "b.xml"));
}

} // namespace
