#pragma once
// A demo installation, built once per test program and put back before each
// test, with the database module logged on as one of its operators, and the
// program's message dialogs answered by the test.

#include "demo/DemoInstallation.h"
#include "controls/MessageBoxes.h"
#include "data/DataModule.h"
#include "data/firebird/Statement.h"
#include "data/firebird/Transaction.h"
#include "platform/IniFile.h"
#include "support/RecordingMessages.h"
#include "support/TempFolder.h"
#include "support/TestDatabases.h"

#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace rendo::test {

namespace fs = std::filesystem;

// Operator 10 of the demo: job level 5.
inline constexpr std::int32_t kOperatorNumber = 10;
inline constexpr std::int32_t kOperatorKey = demo::kDemoGroupId * 10000 + kOperatorNumber;

// The installation lies at the same place for every test, so the folders
// in its catalogue stay right; a pristine copy is put back before each test.
class DemoInstallationCache {
public:
    static DemoInstallationCache& Get()
    {
        static DemoInstallationCache cache;
        return cache;
    }

    const demo::DemoReport& Report() const { return report_; }
    const fs::path& Root() const { return root_.path(); }

    void Restore() const
    {
        fs::remove_all(root_ / "common");
        fs::copy(pristine_ / "common", root_ / "common", fs::copy_options::recursive);
        fs::remove_all(root_ / "docs");
        fs::create_directories(root_ / "docs");
    }

private:
    DemoInstallationCache()
    {
        fs::create_directories(root_ / "docs");
        demo::DemoOptions o;
        o.root = root_ / "common";
        o.registryFile = root_ / "registry.ini";
        o.sqlFolder = RENDO_SQL_DIR;
        o.settings = {embeddedParams("").user, "unused"};
        o.assets = 6;
        const fs::path empty = pristine_ / "empty";
        createSystemDatabase(empty / "system.fdb");
        createDataSetDatabase(empty / "current.fdb", true);
        createDataSetDatabase(empty / "older.fdb", false);
        o.emptyDatabases = demo::DemoEmptyDatabases{empty / "system.fdb", empty / "current.fdb", empty / "older.fdb"};
        report_ = demo::BuildDemoInstallation(o);
        fs::copy(root_ / "common", pristine_ / "common", fs::copy_options::recursive);
    }

    TempFolder root_;
    TempFolder pristine_;
    demo::DemoReport report_;
};

class SentakuDemoTest : public ::testing::Test {
protected:
    const DemoInstallationCache& cache = DemoInstallationCache::Get();
    ScopedEnv appData{"RENDO_COMMON_APPDATA", (cache.Root() / "common").string()};
    ScopedEnv registry{"RENDO_REGISTRY", (cache.Root() / "registry.ini").string()};
    ScopedEnv documents{"RENDO_DOCUMENTS", (cache.Root() / "docs").string()};
    const demo::DemoReport& demo = cache.Report();
    data::TSystemDef sys;
    RecordingMessages messages;
    std::unique_ptr<data::TDM> dm;

    // What the message dialogs were asked; each is answered with its first
    // button unless an answer is queued.
    std::vector<controls::MessageRequest> asked;
    std::deque<controls::MessageResult> answers;
    std::unique_ptr<controls::ScopedMessageInterceptor> interceptor;

    void SetUp() override
    {
        cache.Restore();
        sys.Mode = data::DataMode::StandAlone;
        sys.GroupId = demo::kDemoGroupId;
        sys.DataFolder = demo.dataFolder;
        sys.LocalDataRoot = demo.localDataRoot;
        sys.LogFolder = cache.Root() / "log";
        sys.TempFolder = cache.Root() / "temp";
        sys.ProgramFolder = cache.Root() / "bin";
        for (const auto& f : {sys.LogFolder, sys.TempFolder, sys.ProgramFolder})
            fs::create_directories(f);
        sys.DbUser = embeddedParams("").user;
        sys.DbPassword = "unused";
        sys.ComputerName = "PC01";
        sys.OperatorKey = kOperatorKey;
        sys.OperatorName = "山田　太郎";
        sys.JobLevel = 5;
        dm = std::make_unique<data::TDM>(sys, data::DatabaseFileNames{}, messages);
        ASSERT_TRUE(dm->fnAccDefConnected("", true)) << shown();
        ASSERT_TRUE(dm->fnGetSysDef()) << shown();
        // The operator's last data set; each test says which one is in use.
        sys.DataPath.clear();

        interceptor = std::make_unique<controls::ScopedMessageInterceptor>([this](const controls::MessageRequest& r) {
            asked.push_back(r);
            if (!answers.empty()) {
                const controls::MessageResult a = answers.front();
                answers.pop_front();
                return a;
            }
            const auto order = r.buttons.InOrder();
            return order.empty() ? controls::MessageResult::OK : controls::MessageButtonResult(order.front());
        });
    }

    void TearDown() override
    {
        interceptor.reset();
        EXPECT_TRUE(answers.empty()) << "answers left over";
        dm.reset();
    }

    const demo::DemoDataSet& dataSet(int rec) const
    {
        for (const auto& d : demo.dataSets)
            if (d.rec == rec)
                return d;
        throw std::runtime_error("no such demo data set");
    }
    fs::path folder(int rec) const
    {
        char buf[8];
        std::snprintf(buf, sizeof buf, "%04d", rec);
        return demo.localDataRoot / buf;
    }
    const fs::path& systemDatabase() const { return demo.systemDatabase; }

    // What the data layer showed, one line per message.
    std::string shown() const
    {
        std::string all;
        for (const auto& m : messages.shown)
            all += m.text + "\n";
        return all;
    }
    std::string askedText() const
    {
        std::string all;
        for (const auto& r : asked)
            all += r.caption + ": " + r.text + "\n";
        return all;
    }

    // Sets keys of a data set's information file.
    void setIni(int rec, const std::string& section, const std::vector<std::pair<std::string, std::string>>& keys)
    {
        platform::IniFile ini(folder(rec) / "dracc.ini");
        for (const auto& [k, v] : keys)
            ini.writeString(section, k, v);
        ini.save();
    }
};

} // namespace rendo::test
