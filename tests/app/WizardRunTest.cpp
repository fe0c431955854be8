// The finish button: the export run, its outcomes and close codes, the
// file compared with the command-line exporter's, the completion message to
// a calling program, and the linkage settings of the variants that keep
// them.

#include "WizardTestSupport.h"
#include "support/MessagePictures.h"

#include "app/ExportCommand.h"
#include "app/LinkSettings.h"
#include "data/firebird/Statement.h"
#include "data/firebird/Transaction.h"
#include "platform/CallerWindow.h"

#include <QLineEdit>
#include <QSignalSpy>

#include <cerrno>
#include <chrono>
#include <deque>
#include <sstream>

using namespace rendo;
using namespace rendo::app;
using rendo::test::readBytes;
namespace fs = std::filesystem;

namespace {

class WizardRunTest : public rendo::test::WizardFixture {
protected:
    void SetUp() override
    {
        WizardFixture::SetUp();
        BuildDemo();
    }

    // Chooses the data set and goes on to the summary page.
    void ToSummary(TForm1& form, int rec, const fs::path& output)
    {
        Next(form);
        Choose(form, DataSetFolder(rec));
        Next(form);
        if (form.CurrentPageName() == "page4") {
            form.Edit4a->setText(QString::fromStdString(output.string()));
            Next(form);
        }
        ASSERT_EQ(form.CurrentPageName(), "page5") << testing::PrintToString(messages.Texts());
    }

    void Execute(const fs::path& dataSet, const std::string& sql)
    {
        auto db = firebird::Attachment::attach(test::embeddedParams(dataSet / "dracc.fdb"));
        firebird::Transaction tr(db);
        firebird::Statement(db, tr, sql).execute(tr);
        tr.commit();
    }
};

TEST_F(WizardRunTest, FinishWritesTheSameFileAsTheCommandLineExporter)
{
    const fs::path wizardFile = root / "out" / "wizard.xml";
    std::string created;
    {
        auto form = Started(Options());
        QSignalSpy closed(form.get(), &TForm1::Closed);
        ToSummary(*form, 1, wizardFile);
        Next(*form);
        ASSERT_EQ(messages.shown.size(), 1u) << testing::PrintToString(messages.Texts());
        created = messages.shown[0].text;
        EXPECT_EQ(messages.shown[0].type, data::DialogType::Information);
        EXPECT_FALSE(test::MessagePicture(messages.shown[0], "message-created.png").isNull());
        EXPECT_EQ(form->CloseCode(), kCloseCreated);
        EXPECT_EQ(closed.count(), 1);
        EXPECT_FALSE(form->DataConnected()) << "closing released the data set";
    }
    ASSERT_TRUE(fs::exists(wizardFile));

    const fs::path commandFile = root / "out" / "command.xml";
    std::ostringstream out, err;
    ASSERT_EQ(RunExportCommand({"--data-folder", DataSetFolder(1).string(), "--output", commandFile.string()}, out, err),
              0)
        << err.str();
    EXPECT_EQ(readBytes(wizardFile), readBytes(commandFile));
    EXPECT_NE(readBytes(wizardFile).find("<GYOUMUPREFIX>HJ19</GYOUMUPREFIX>"), std::string::npos);

    // The success message counts what each schedule received, as the
    // command line does.
    std::vector<std::size_t> counts;
    std::istringstream lines(out.str());
    std::size_t total = 0;
    for (std::string line; std::getline(lines, line);)
        if (const auto colon = line.rfind(": "); line.rfind("  HJK", 0) == 0 && colon != std::string::npos) {
            counts.push_back(std::stoul(line.substr(colon + 2)));
            total += counts.back();
        }
    ASSERT_EQ(counts.size(), 6u) << out.str();
    EXPECT_GT(total, 0u);
    EXPECT_EQ(created, CreatedMessage(counts, {}));
    EXPECT_EQ(created.rfind("中間ファイルが作成されました。\r", 0), 0u) << "the Part's line first";
    EXPECT_NE(created.find("別表十六（一）定額法：" + std::to_string(counts[0]) + "件"), std::string::npos) << created;
    EXPECT_NE(created.find("合計：" + std::to_string(total) + "件"), std::string::npos) << created;
}

TEST_F(WizardRunTest, ANoticeKeepsTheWizardOpenForAnotherRun)
{
    Execute(DataSetFolder(1), "DELETE FROM KS_SISAN");
    const fs::path file = root / "out" / "empty.xml";
    auto form = Started(Options());
    QSignalSpy closed(form.get(), &TForm1::Closed);
    ToSummary(*form, 1, file);
    Next(*form);
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].type, data::DialogType::Information);
    EXPECT_EQ(messages.shown[0].text.rfind("対象の減価償却資産が登録されていません。", 0), 0u) << messages.shown[0].text;
    EXPECT_EQ(form->CloseCode(), kCloseCancelled);
    EXPECT_EQ(closed.count(), 0);
    EXPECT_EQ(form->CurrentPageName(), "page5");
    EXPECT_FALSE(fs::exists(file));

    Next(*form);
    EXPECT_EQ(messages.shown.size(), 2u) << "the finish button runs again";
    EXPECT_EQ(closed.count(), 0);
}

TEST_F(WizardRunTest, AnExportErrorClosesWithCode2)
{
    const fs::path file = root / "out" / "undated.xml";
    auto form = Started(Options());
    QSignalSpy closed(form.get(), &TForm1::Closed);
    ToSummary(*form, 7, file);
    Next(*form);
    // One box: the failure, then what failed.
    ASSERT_EQ(messages.shown.size(), 1u) << testing::PrintToString(messages.Texts());
    const std::string& text = messages.shown[0].text;
    EXPECT_EQ(messages.shown[0].type, data::DialogType::Error);
    EXPECT_EQ(text.rfind("中間ファイルの作成に失敗しました。\r\r", 0), 0u) << text;
    EXPECT_NE(text.find("取得年月が設定されていません。"), std::string::npos) << text;
    EXPECT_FALSE(test::MessagePicture(messages.shown[0], "message-failed.png").isNull());
    EXPECT_EQ(form->CloseCode(), kCloseFailed);
    EXPECT_EQ(closed.count(), 1);
    EXPECT_FALSE(fs::exists(file));
}

TEST_F(WizardRunTest, AFileThatCannotBeWrittenFailsInOneJapaneseBox)
{
    // The folder goes away between the output page and 完了.
    const fs::path file = root / "missing-folder" / "hj.xml";
    fs::create_directories(file.parent_path());
    auto form = Started(Options());
    ToSummary(*form, 1, file);
    fs::remove(file.parent_path());
    Next(*form);
    ASSERT_EQ(messages.shown.size(), 1u) << testing::PrintToString(messages.Texts());
    const std::string& text = messages.shown[0].text;
    EXPECT_EQ(messages.shown[0].type, data::DialogType::Error);
    // The failure, the file and the system's reason; none of our English.
    const std::string expected = "中間ファイルの作成に失敗しました。\r\rファイルを保存できませんでした。\r" + file.string() +
                                 "\r" + std::generic_category().message(ENOENT) + "\r";
    EXPECT_EQ(text, expected);
    EXPECT_EQ(text.find("cannot"), std::string::npos) << text;
    EXPECT_EQ(form->CloseCode(), kCloseFailed);
    EXPECT_FALSE(fs::exists(root / "missing-folder"));
}

TEST_F(WizardRunTest, TheCallerIsToldHowTheWizardEnded)
{
    using namespace std::chrono_literals;
    auto caller = platform::CallerEndpoint::Listen(4242);
    const fs::path file = root / "out" / "caller.xml";
    {
        auto form = Started(Options({"4242,1025,3," + file.string()}));
        EXPECT_EQ(caller.Receive(10s), "disable");
        Next(*form);
        Choose(*form, DataSetFolder(1));
        Next(*form);
        ASSERT_EQ(form->CurrentPageName(), "page5");
        Next(*form);
        EXPECT_TRUE(messages.shown.empty()) << "no success message for a caller";
        EXPECT_EQ(form->CloseCode(), kCloseCreated);
        EXPECT_EQ(caller.Receive(0ms), std::nullopt) << "nothing before the window is gone";
    }
    EXPECT_EQ(caller.Receive(10s), "foreground");
    EXPECT_EQ(caller.Receive(10s), "enable");
    EXPECT_EQ(caller.Receive(10s), "post 1025 3 0");
    EXPECT_TRUE(fs::exists(file));
}

TEST_F(WizardRunTest, LinkSettingsTravelThroughTheExchangeFile)
{
    Execute(DataSetFolder(1), "UPDATE SISETUMST SET XSTR7='A=1' || ASCII_CHAR(10) || 'B=2' WHERE SCODE=' '");
    const fs::path exchange = root / "temp" / "VzRendo.ini";
    {
        auto form = Started(Options({}, test::VariantFactory("HJ")));
        Next(*form);
        Choose(*form, DataSetFolder(1));
        ASSERT_TRUE(fs::exists(exchange));
        EXPECT_EQ(readBytes(exchange), "A=1\r\nB=2\r\n");

        // The exporter of the variant changes the file during the run.
        test::writeBytes(exchange, "A=1\r\nB=3\r\nC=\x8a\xbf\r\n");
        Next(*form); // the period page
        Next(*form); // the equity statement page
        Next(*form);
        form->Edit4a->setText(QString::fromStdString((root / "out" / "hj.xml").string()));
        Next(*form);
        ASSERT_EQ(form->CurrentPageName(), "page5");
        EXPECT_EQ(form->SummaryLines().back(), QString::fromUtf8(" １）個別注記表は対応しておりません。"));
        Next(*form);
        EXPECT_EQ(form->CloseCode(), kCloseCreated) << testing::PrintToString(messages.Texts());
    }
    auto db = firebird::Attachment::attach(test::embeddedParams(DataSetFolder(1) / "dracc.fdb"));
    firebird::Transaction tr(db);
    firebird::Statement select(db, tr, "SELECT XSTR7 FROM SISETUMST WHERE SCODE=' '");
    auto cursor = select.openCursor(tr);
    ASSERT_TRUE(cursor.fetch());
    EXPECT_EQ(cursor.row().asBytes("XSTR7"), "A=1\r\nB=3\r\nC=\x8a\xbf\r\n") << "stored back byte for byte";
}

TEST_F(WizardRunTest, AnExistingOutputFileIsReplacedOnlyWhenTheUserSaysSo)
{
    // The remembered path of an earlier run names a file that exists.
    const fs::path file = root / "out" / "earlier.xml";
    test::writeBytes(file, "earlier");
    const std::string question = "中間ﾌｧｲﾙは既に存在します。\r" + file.string() + "\r\r上書きしてもよろしいですか？";
    auto form = Started(Options());
    Next(*form);
    Choose(*form, DataSetFolder(1));
    Next(*form);
    ASSERT_EQ(form->CurrentPageName(), "page4");
    form->Edit4a->setText(QString::fromStdString(file.string()));

    messages.answers = {controls::MessageResult::No};
    Next(*form);
    ASSERT_EQ(messages.Texts(), std::vector<std::string>{question});
    EXPECT_EQ(messages.shown[0].type, data::DialogType::Confirmation);
    EXPECT_EQ(messages.shown[0].buttons, controls::kButtonsYesNo);
    // The picture shows no test folder.
    controls::MessageRequest shown = messages.shown[0];
    shown.text.replace(shown.text.find(file.string()), file.string().size(),
                       "/home/keiri/Documents/hojinzei-genka-0001.xml");
    EXPECT_FALSE(test::MessagePicture(shown, "message-overwrite.png").isNull());
    EXPECT_EQ(form->CurrentPageName(), "page4") << "No keeps the user on the page";
    EXPECT_EQ(form->Button2->text(), QString::fromUtf8("次へ(&N) >"));

    messages.shown.clear();
    messages.answers = {controls::MessageResult::Yes};
    Next(*form);
    ASSERT_EQ(form->CurrentPageName(), "page5");
    Back(*form);
    Next(*form);
    EXPECT_EQ(messages.Texts(), std::vector<std::string>{question}) << "asked once for the same path";
    EXPECT_EQ(readBytes(file), "earlier") << "nothing is written before 完了";
    Next(*form);
    EXPECT_EQ(form->CloseCode(), kCloseCreated);
    EXPECT_EQ(readBytes(file).rfind("<?xml", 0), 0u) << "replaced";

    // A bare name lies in the documents folder and is asked about there.
    test::writeBytes(root / "docs" / "bare.xml", "x");
    auto second = Started(Options());
    Next(*second);
    Choose(*second, DataSetFolder(1));
    Next(*second);
    second->Edit4a->setText(QStringLiteral("bare.xml"));
    messages.shown.clear();
    messages.answers = {controls::MessageResult::No};
    Next(*second);
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_NE(messages.shown[0].text.find((root / "docs" / "bare.xml").string()), std::string::npos);
}

TEST_F(WizardRunTest, TheSaveDialogAsksBeforeChoosingAnExistingFile)
{
    const fs::path file = root / "out" / "taken.xml";
    test::writeBytes(file, "taken");
    std::vector<SaveDialogRequest> requests;
    std::deque<QString> choices;
    auto options = Options();
    options.saveDialog = [&](QWidget*, const SaveDialogRequest& r) {
        requests.push_back(r);
        const QString chosen = choices.empty() ? QString() : choices.front();
        if (!choices.empty())
            choices.pop_front();
        return chosen;
    };
    auto form = Started(std::move(options));
    form->Edit4a->setText(QStringLiteral("/nowhere/new.xml"));

    // No: the dialog comes back on the same name; cancelling it keeps the page.
    choices = {QString::fromStdString(file.string())};
    messages.answers = {controls::MessageResult::No};
    form->BitBtn4a->click();
    EXPECT_EQ(messages.shown.size(), 1u);
    ASSERT_EQ(requests.size(), 2u) << "the dialog opened again";
    EXPECT_EQ(requests[1].fileName.toStdString(), file.string());
    EXPECT_EQ(form->Edit4a->text(), QStringLiteral("/nowhere/new.xml"));

    // Yes: taken, and not asked again on leaving the page.
    messages.shown.clear();
    choices = {QString::fromStdString(file.string())};
    messages.answers = {controls::MessageResult::Yes};
    form->BitBtn4a->click();
    EXPECT_EQ(form->Edit4a->text().toStdString(), file.string());
    Next(*form);
    Choose(*form, DataSetFolder(1));
    Next(*form);
    Next(*form);
    EXPECT_EQ(form->CurrentPageName(), "page5");
    EXPECT_EQ(messages.shown.size(), 1u) << testing::PrintToString(messages.Texts());
}

TEST_F(WizardRunTest, ACallersFileIsReplacedWithoutAQuestion)
{
    const fs::path file = root / "out" / "caller-old.xml";
    test::writeBytes(file, "old");
    auto form = Started(Options({"0,1025,3," + file.string()}));
    Next(*form);
    Choose(*form, DataSetFolder(1));
    Next(*form);
    ASSERT_EQ(form->CurrentPageName(), "page5");
    Next(*form);
    EXPECT_TRUE(messages.shown.empty()) << testing::PrintToString(messages.Texts());
    EXPECT_EQ(form->CloseCode(), kCloseCreated);
    EXPECT_EQ(readBytes(file).rfind("<?xml", 0), 0u);
}

TEST(LinkSettingsTextTest, LinesEndAsAStringListWritesThem)
{
    EXPECT_EQ(AsStringListText(""), "");
    EXPECT_EQ(AsStringListText("a"), "a\r\n");
    EXPECT_EQ(AsStringListText("a\nb\r\nc\rd\r\n"), "a\r\nb\r\nc\r\nd\r\n");
    EXPECT_EQ(AsStringListText("a\n\nb"), "a\r\n\r\nb\r\n");
}

} // namespace
