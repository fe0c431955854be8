/*
 * SetUp builds a demo installation from freshly created empty databases and sets up TSystemDef for
 * stand-alone mode as operator 10. It then creates the database module and data-set info,
 * connects, and reads the system definition. Last, it installs a message interceptor that records
 * each dialog request and answers it from a queue. Tests read the data layer's own messages
 * through messages and the dialog requests through asked. TearDown fails the test if queued
 * answers were not used.
 */
#pragma once
// A demo installation with the database module logged on as one of its
// operators, and the program's message dialogs answered by the test.

#include "demo/DemoInstallation.h"
#include "controls/MessageBoxes.h"
#include "data/DataInfomation.h"
#include "data/DataModule.h"
#include "data/firebird/Statement.h"
#include "data/firebird/Transaction.h"
#include "platform/RegistryStore.h"
#include "support/RecordingMessages.h"
#include "support/TempFolder.h"
#include "support/TestDatabases.h"

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace rendo::test {

namespace fs = std::filesystem;

// Operator 10 of the demo: job level 5, no right over every data set.
inline constexpr std::int32_t kOperatorNumber = 10;
// Keys combine group and number as group × 10000 + number; with a group of 10000, for example,
// operator 10 would have key 100000010.
inline constexpr std::int32_t kOperatorKey = demo::kDemoGroupId * 10000 + kOperatorNumber;

// The data layer's messages, with a look at the world as each is shown.
class WatchedMessages : public RecordingMessages {
public:
    // Records the message first and then calls onShow, so the callback already finds it in shown.
    void Show(data::DialogType type, const std::string& text) override
    {
        RecordingMessages::Show(type, text);
        if (onShow)
            onShow(text);
    }
    // Optional; when it is empty, Show only records.
    std::function<void(const std::string&)> onShow;
};

class DemoTest : public ::testing::Test {
protected:
    TempFolder root;
    // These are constructed after root in declaration order, so they can use its path. They point
    // the common data, registry and documents locations into the temporary folder.
    ScopedEnv appData{"RENDO_COMMON_APPDATA", (root / "common").string()};
    ScopedEnv registry{"RENDO_REGISTRY", (root / "registry.ini").string()};
    ScopedEnv documents{"RENDO_DOCUMENTS", (root / "docs").string()};
    demo::DemoReport demo;
    data::TSystemDef sys;
    WatchedMessages messages;
    std::unique_ptr<data::TDM> dm;
    std::unique_ptr<data::TDataInfomation> info;

    // What the message dialogs were asked, and the answers they give in turn.
    std::vector<controls::MessageRequest> asked;
    // Consumed front to back, one answer per request.
    std::deque<controls::MessageResult> answers;
    std::unique_ptr<controls::ScopedMessageInterceptor> interceptor;

    void SetUp() override
    {
        fs::create_directories(root / "docs");
        demo::DemoOptions o;
        o.root = root / "common";
        o.registryFile = root / "registry.ini";
        o.sqlFolder = RENDO_SQL_DIR;
        o.settings = {embeddedParams("").user, "unused"};
        o.assets = 12;
        const fs::path empty = root / "empty";
        createSystemDatabase(empty / "system.fdb");
        createDataSetDatabase(empty / "current.fdb", true);
        createDataSetDatabase(empty / "older.fdb", false);
        o.emptyDatabases = demo::DemoEmptyDatabases{empty / "system.fdb", empty / "current.fdb", empty / "older.fdb"};
        demo = demo::BuildDemoInstallation(o);

        sys.Mode = data::DataMode::StandAlone;
        sys.GroupId = demo::kDemoGroupId;
        sys.DataFolder = demo.dataFolder;
        sys.LocalDataRoot = demo.localDataRoot;
        sys.LogFolder = root / "log";
        sys.TempFolder = root / "temp";
        sys.ProgramFolder = root / "bin";
        for (const auto& f : {sys.LogFolder, sys.TempFolder, sys.ProgramFolder})
            fs::create_directories(f);
        sys.DbUser = embeddedParams("").user;
        sys.DbPassword = "unused";
        sys.ComputerName = "PC01";
        sys.OperatorKey = kOperatorKey;
        sys.OperatorName = "山田　太郎";
        sys.JobLevel = 5;
        // The module reports through the watched messages, which keeps data-layer messages apart
        // from the dialog requests that the interceptor captures.
        dm = std::make_unique<data::TDM>(sys, data::DatabaseFileNames{}, messages);
        info = std::make_unique<data::TDataInfomation>(
            *dm, sys.Mode, data::TSeihinVersionList(platform::RegistryStore(demo.registryFile)));
        dm->SetDataSetStateWriter(info.get());
        // An ASSERT in SetUp stops the test when connecting fails, and reports the data layer's
        // messages as the reason.
        ASSERT_TRUE(dm->fnAccDefConnected("", true)) << shown();
        ASSERT_TRUE(dm->fnGetSysDef()) << shown();

        // An unexpected request fails the test but still returns Cancel, so the code under test
        // can continue.
        interceptor = std::make_unique<controls::ScopedMessageInterceptor>([this](const controls::MessageRequest& r) {
            asked.push_back(r);
            if (answers.empty()) {
                ADD_FAILURE() << "unexpected message: " << r.text;
                return controls::MessageResult::Cancel;
            }
            const controls::MessageResult a = answers.front();
            answers.pop_front();
            return a;
        });
    }

    void TearDown() override
    {
        // The interceptor is dropped first, and only then are leftover answers counted as a
        // failure.
        interceptor.reset();
        EXPECT_TRUE(answers.empty()) << "answers left over";
        info.reset();
        dm.reset();
    }

    const demo::DemoDataSet& dataSet(int rec) const
    {
        for (const auto& d : demo.dataSets)
            if (d.rec == rec)
                return d;
        // Throws when rec is not one of the demo data sets.
        throw std::runtime_error("no such demo data set");
    }
    // For example, rec 1 gives localDataRoot/0001.
    fs::path folder(int rec) const { return demo.localDataRoot / areaName(rec); }
    static std::string areaName(int rec)
    {
        char buf[8];
        // %04d zero-pads to four digits; the 8-byte buffer holds up to seven characters and
        // snprintf truncates anything longer.
        std::snprintf(buf, sizeof buf, "%04d", rec);
        return buf;
    }

    // What the data layer showed, one line per message.
    std::string shown() const
    {
        std::string all;
        for (const auto& m : messages.shown)
            all += m.text + "\n";
        return all;
    }
    // Does the same as shown, but for the dialog requests captured by the interceptor.
    std::string askedText() const
    {
        std::string all;
        for (const auto& r : asked)
            all += r.text + "\n";
        return all;
    }

};

} // namespace rendo::test
