#include "select/DataRebuild.h"

#include "controls/TxAnimeProgressDialog.h"
#include "platform/IniFile.h"
#include "select/DataSyosaiInfoBox.h"
#include "select/DetailsTestSupport.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>

#include <map>
#include <optional>
#include <set>

using namespace rendo::select;
using rendo::controls::MessageResult;
using rendo::platform::IniFile;
using rendo::test::readBytes;
using rendo::test::writeBytes;
using rendo::test::executeSql;
using rendo::test::queryInt;
namespace fs = std::filesystem;

namespace {

constexpr const char* kTables[] = {"ACCDEF1", "ACCREG", "ACCVERSION", "KAMOKUMST", "KS_SISAN", "SISETUMST", "SIWAKE"};

std::set<std::string> filesIn(const fs::path& folder)
{
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.insert(entry.path().filename().string());
    return names;
}

class DataRebuildTest : public rendo::test::DemoTest {
protected:
    fs::path database(int rec) const { return folder(rec) / "dracc.fdb"; }

    std::map<std::string, std::int64_t> rowCounts(int rec) const
    {
        std::map<std::string, std::int64_t> counts;
        for (const char* table : kTables)
            counts[table] = queryInt(database(rec), std::string("SELECT COUNT(*) FROM ") + table);
        return counts;
    }

    DataSyosaiParams params(int rec) const
    {
        DataSyosaiParams p;
        p.Row.REC = rec;
        p.Folder = folder(rec);
        p.ListName = dataSet(rec).name;
        return p;
    }

    std::string status(int rec) const { return IniFile(folder(rec) / "dracc.ini").readString("DATASTS", "STATUS"); }
};

TEST_F(DataRebuildTest, RebuildKeepsEveryRowAndLeavesASoundDatabase)
{
    executeSql(database(1), "INSERT INTO OPINF (OPCODE, PCNAME) VALUES (100000011, 'PC02')");
    const auto before = rowCounts(1);
    ASSERT_GT(before.at("KS_SISAN"), 0);
    const std::set<std::string> filesBefore = filesIn(folder(1));

    TDataSyosaiInfoBox box(*dm, *info);
    box.Prepare(params(1));
    ASSERT_TRUE(box.RebuildOffered());
    int pumped = 0;
    std::string caption, label;
    dm->SetMessagePump([&] {
        if (box.Progress().Shown() && pumped++ == 0) {
            caption = box.Progress().Caption().toStdString();
            label = box.Progress().InfoLabel().toStdString();
            EXPECT_FALSE(box.isEnabled()) << "the window waits while the rebuild runs";
        }
    });
    answers = {MessageResult::Yes, MessageResult::OK};
    box.RebuildButton()->click();

    ASSERT_EQ(asked.size(), 2u) << askedText() << shown();
    EXPECT_EQ(asked[0].type, rendo::data::DialogType::Confirmation);
    EXPECT_EQ(asked[0].text,
              "データの再構築を行いますか？\r\r注意１）データサイズによりデータ再構築に時間がかかる場合があります。"
              "再構築中にコンピュータの電源は切らないで下さい。");
    EXPECT_EQ(asked[1].text, "データの再構築は適正に行われました。");
    EXPECT_GT(pumped, 0) << "the window is kept alive while the services run";
    EXPECT_EQ(caption, "再構築中");
    EXPECT_EQ(label, "再構築中、しばらくお待ちください…");
    EXPECT_FALSE(box.Progress().Shown());
    EXPECT_TRUE(box.isEnabled());
    EXPECT_TRUE(box.Result().Rebuilt);
    EXPECT_TRUE(messages.shown.empty()) << shown();

    EXPECT_EQ(rowCounts(1).at("KS_SISAN"), before.at("KS_SISAN"));
    auto after = rowCounts(1);
    EXPECT_EQ(after, before);
    EXPECT_EQ(queryInt(database(1), "SELECT COUNT(*) FROM OPINF"), 0) << "the restore ran: nobody is left in the data";
    EXPECT_TRUE(dm->ValidateFDB(rendo::data::kProtocolLocal, "", database(1)));
    EXPECT_EQ(filesIn(folder(1)), filesBefore) << "no work files are left";
    EXPECT_EQ(status(1), "1");
    EXPECT_EQ(box.Text(DetailField::Status).toStdString(), "－");
    EXPECT_FALSE(dm->IBDatabaseDAT.isAttached());
}

TEST_F(DataRebuildTest, DamagedDataSetIsRebuiltAndMarkedFree)
{
    ASSERT_EQ(status(8), "10");
    TDataSyosaiInfoBox box(*dm, *info);
    box.Prepare(params(8));
    EXPECT_FALSE(box.OkButton()->isVisibleTo(&box));
    answers = {MessageResult::Yes, MessageResult::OK};
    box.RebuildButton()->click();
    ASSERT_EQ(asked.size(), 2u) << askedText();
    EXPECT_NE(asked[0].text.find("\r注意２）破損データの場合はデータ再構築が適正に行われない場合があります。"),
              std::string::npos);
    EXPECT_EQ(status(8), "1");
    EXPECT_TRUE(box.Result().Rebuilt);
    EXPECT_EQ(box.Text(DetailField::Status).toStdString(), "－");
    EXPECT_TRUE(box.OkButton()->isVisibleTo(&box)) << "the window is read again";
}

TEST_F(DataRebuildTest, DeclinedQuestionChangesNothing)
{
    const std::string bytes = readBytes(database(1));
    TDataSyosaiInfoBox box(*dm, *info);
    box.Prepare(params(1));
    answers = {MessageResult::No};
    box.RebuildButton()->click();
    EXPECT_EQ(asked.size(), 1u);
    EXPECT_FALSE(box.Result().Rebuilt);
    EXPECT_EQ(readBytes(database(1)), bytes);
}

TEST_F(DataRebuildTest, F7RebuildsExceptInTheNameBox)
{
    TDataSyosaiInfoBox box(*dm, *info);
    box.Prepare(params(1));
    box.show();
    QApplication::setActiveWindow(&box);

    box.NameEdit()->setFocus();
    QKeyEvent inName(QEvent::KeyPress, Qt::Key_F7, Qt::NoModifier);
    QApplication::sendEvent(box.NameEdit(), &inName);
    EXPECT_TRUE(asked.empty()) << "F7 converts the text being typed";

    box.CancelButton()->setFocus();
    answers = {MessageResult::No};
    QKeyEvent onButton(QEvent::KeyPress, Qt::Key_F7, Qt::NoModifier);
    QApplication::sendEvent(box.CancelButton(), &onButton);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].text.rfind("データの再構築を行いますか？", 0), 0u);
    box.hide();
}

TEST_F(DataRebuildTest, FailuresLeaveTheDatabaseAsItWas)
{
    struct Case {
        const char* name;
        int rec;
        std::function<void()> prepare;
        RebuildResult result;
        const char* dataMessage; // what the database module showed, if anything
    } cases[] = {
        {"no database file", 50, [] {}, RebuildResult::CopyFailed, "cannot copy"},
        {"an earlier copy is still there", 2,
         [&] { writeBytes(folder(2) / "dracc.fd_", "the only sound copy"); }, RebuildResult::EarlierCopyFound,
         nullptr},
        {"the database cannot be read", 3,
         [&] {
             std::string bytes = readBytes(database(3));
             for (std::size_t i = 0; i < 16384 && i < bytes.size(); ++i)
                 bytes[i] = 'x';
             writeBytes(database(3), bytes);
         },
         RebuildResult::Failed, "データベースのバックアップに失敗しました。"},
        {"attached by this program", 5, [&] { ASSERT_TRUE(dm->fnAccDatConnected("", folder(5), false)); },
         RebuildResult::InUse, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        messages.shown.clear();
        c.prepare();
        const std::set<std::string> files = filesIn(folder(c.rec));
        const std::string bytes = fs::exists(database(c.rec)) ? readBytes(database(c.rec)) : std::string();

        TDataRebuild rebuild(*dm, *info);
        EXPECT_EQ(rebuild.Run(folder(c.rec), c.rec), c.result);
        if (c.dataMessage) {
            ASSERT_FALSE(messages.shown.empty());
            EXPECT_NE(messages.shown.back().text.find(c.dataMessage), std::string::npos) << shown();
        } else {
            EXPECT_TRUE(messages.shown.empty()) << shown();
        }
        EXPECT_EQ(filesIn(folder(c.rec)), files);
        if (fs::exists(database(c.rec))) {
            EXPECT_EQ(readBytes(database(c.rec)), bytes);
        }
        dm->AccDatDisconnect(folder(c.rec), false, false);
    }
    EXPECT_EQ(readBytes(folder(2) / "dracc.fd_"), "the only sound copy");
}

TEST_F(DataRebuildTest, SomeoneAttachingMeanwhileStopsTheRebuildBeforeTheRestore)
{
    const auto before = rowCounts(1);
    std::optional<rendo::firebird::Attachment> intruder;
    // Someone attaches while the backup runs: the restore must not replace the file.
    dm->SetMessagePump([&] {
        if (!intruder)
            intruder = rendo::firebird::Attachment::attach(rendo::test::embeddedParams(database(1)));
    });
    TDataRebuild rebuild(*dm, *info);
    EXPECT_EQ(rebuild.Run(folder(1), 1), RebuildResult::InUse);
    ASSERT_TRUE(intruder);
    intruder->detach();
    EXPECT_TRUE(messages.shown.empty()) << shown();
    EXPECT_EQ(rowCounts(1), before);
    EXPECT_TRUE(dm->ValidateFDB(rendo::data::kProtocolLocal, "", database(1)));
    EXPECT_FALSE(fs::exists(folder(1) / "dracc.fd_"));
    EXPECT_FALSE(fs::exists(folder(1) / "dracc.fb_"));
    EXPECT_FALSE(fs::exists(folder(1) / "dracc.fr_"));
    EXPECT_EQ(status(1), "1");
}

TEST_F(DataRebuildTest, FailedRestoreLeavesTheDatabaseInPlace)
{
    const auto before = rowCounts(1);
    // The backup is cut short on its way to the restore.
    dm->SetServiceLineHandler([&](const std::string& line) {
        if (line.find("closing file, committing, and finishing") != std::string::npos) {
            const fs::path work = folder(1) / "dracc.fb_.fb_";
            fs::resize_file(work, fs::file_size(work) / 2);
        }
    });
    TDataRebuild rebuild(*dm, *info);
    EXPECT_EQ(rebuild.Run(folder(1), 1), RebuildResult::Failed);
    ASSERT_FALSE(messages.shown.empty());
    EXPECT_EQ(messages.shown.back().text.rfind("データベースのリストアに失敗しました。", 0), 0u) << shown();
    EXPECT_EQ(rowCounts(1), before);
    EXPECT_TRUE(dm->ValidateFDB(rendo::data::kProtocolLocal, "", database(1)));
    for (const char* leftover : {"dracc.fd_", "dracc.fb_", "dracc.fr_", "dracc.fb_.fb_"})
        EXPECT_FALSE(fs::exists(folder(1) / leftover)) << leftover;
}

TEST_F(DataRebuildTest, WindowNamesEachFailure)
{
    struct Case {
        const char* name;
        int rec;
        std::function<void()> prepare;
        const char* message;
    } cases[] = {
        {"attached by this program", 5, [&] { ASSERT_TRUE(dm->fnAccDatConnected("", folder(5), false)); },
         "現在、他のユーザーがデータに接続中です。他のユーザーがデータに接続している間はデータの再構築は行えません。"},
        {"an earlier copy is still there", 2, [&] { writeBytes(folder(2) / "dracc.fd_", "copy"); },
         "データ再構築の前処理（会計データのコピー）に失敗しました。\r\r[詳細情報]\r"},
        {"the database cannot be read", 3,
         [&] {
             std::string bytes = readBytes(database(3));
             bytes.replace(0, 8192, std::string(8192, 'x'));
             writeBytes(database(3), bytes);
         },
         "データ再構築の処理に失敗しました。"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        asked.clear();
        messages.shown.clear();
        c.prepare();
        TDataSyosaiInfoBox box(*dm, *info);
        box.Prepare(params(c.rec));
        ASSERT_TRUE(box.RebuildOffered());
        const bool asks = std::string(c.name) != "attached by this program";
        answers = asks ? std::deque<MessageResult>{MessageResult::Yes, MessageResult::OK}
                       : std::deque<MessageResult>{MessageResult::OK};
        box.RebuildButton()->click();
        ASSERT_FALSE(asked.empty());
        EXPECT_EQ(asked.back().text.rfind(c.message, 0), 0u) << askedText();
        EXPECT_EQ(asked.back().type, asks ? rendo::data::DialogType::Error : rendo::data::DialogType::Warning);
        EXPECT_FALSE(box.Result().Rebuilt);
        EXPECT_FALSE(box.Progress().Shown());
        dm->AccDatDisconnect(folder(c.rec), false, false);
    }
}

TEST_F(DataRebuildTest, ServerModesLockTheCatalogueRowMeanwhile)
{
    // The system database stays attached; the server's file operations are
    // not installed here, so the copy aside fails once the row is locked.
    sys.Mode = rendo::data::DataMode::ClientServer;
    const std::string lockOfRow1 = "SELECT DATALOCK FROM DATALIST WHERE REC=1";
    std::int64_t lockDuringCopy = -1;
    messages.onShow = [&](const std::string& text) {
        if (text.rfind("サーバーへのファイル操作(FCOPY)に失敗しました。", 0) == 0)
            lockDuringCopy = queryInt(demo.systemDatabase, lockOfRow1);
    };
    TDataRebuild rebuild(*dm, *info);
    EXPECT_EQ(rebuild.Run(folder(1), 1), RebuildResult::CopyFailed);
    EXPECT_EQ(lockDuringCopy, rendo::test::kOperatorNumber) << shown();
    EXPECT_EQ(queryInt(demo.systemDatabase, lockOfRow1), 0) << "the lock is given back";

    // A row another operator locked meanwhile stays his.
    executeSql(demo.systemDatabase, "UPDATE DATALIST SET DATALOCK=11 WHERE REC=1");
    messages.shown.clear();
    EXPECT_EQ(rebuild.Run(folder(1), 1), RebuildResult::InUse);
    EXPECT_EQ(queryInt(demo.systemDatabase, lockOfRow1), 11);
    sys.Mode = rendo::data::DataMode::StandAlone;
}

} // namespace
