// The wizard window on the offscreen platform: its pages per variant and
// start mode, the start-up refusals, the data set page, the page rules, the
// summary and the output page. Data comes from a demo installation.

#include "WizardTestSupport.h"

#include "app/SharedDataTransfer.h"
#include "controls/TxKikanPanel16.h"
#include "data/DataModule.h"
#include "export/ComDataExport.h"
#include "platform/IniFile.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTest>

using namespace rendo;
using namespace rendo::app;
using rendo::test::ScopedEnv;
namespace fs = std::filesystem;

namespace {

// An empty subclass, so that these tests form their own suite on WizardFixture's set-up.
class MainFormTest : public rendo::test::WizardFixture {};

// Wraps the UTF-8 literals that carry the Japanese texts the form shows.
QString q(const char* utf8)
{
    return QString::fromUtf8(utf8);
}

// For every variant, the test builds one form started by hand and one started with a caller
// argument. With the caller argument, page4, where the output file is chosen by hand, is left out.
// The _G variants other than UG_G have no page3, UG_G alone has page10, and HJ and RC alone have
// page9.
TEST_F(MainFormTest, PagesAndTextsPerVariantAndStartMode)
{
    struct Case {
        const char* variant;
        QStringList byHand;
        QStringList byCaller;
    } cases[] = {
        {"HJ", {"page1", "page2", "page3", "page9", "page4", "page5"}, {"page1", "page2", "page3", "page9", "page5"}},
        {"RC", {"page1", "page2", "page3", "page9", "page4", "page5"}, {"page1", "page2", "page3", "page9", "page5"}},
        {"SY", {"page1", "page2", "page3", "page4", "page5"}, {"page1", "page2", "page3", "page5"}},
        {"UG", {"page1", "page2", "page3", "page4", "page5"}, {"page1", "page2", "page3", "page5"}},
        {"ST", {"page1", "page2", "page3", "page4", "page5"}, {"page1", "page2", "page3", "page5"}},
        {"HJ_G", {"page1", "page2", "page4", "page5"}, {"page1", "page2", "page5"}},
        {"ST_G", {"page1", "page2", "page4", "page5"}, {"page1", "page2", "page5"}},
        {"RC_G", {"page1", "page2", "page4", "page5"}, {"page1", "page2", "page5"}},
        {"UG_G", {"page1", "page2", "page3", "page10", "page4", "page5"}, {"page1", "page2", "page3", "page10", "page5"}},
    };
    for (const auto& c : cases) {
        for (const bool byCaller : {false, true}) {
            SCOPED_TRACE(testing::Message() << c.variant << (byCaller ? " by the caller" : " by hand"));
            std::vector<std::string> args;
            if (byCaller)
                args = {"0,1025,3," + (root / "out" / "caller.xml").string()};
            TForm1 form(Options(args, test::VariantFactory(c.variant, "7.0.0")));
            // On failure the recorded message texts are printed, since FormCreate reports its
            // refusals as messages.
            ASSERT_TRUE(form.FormCreate()) << testing::PrintToString(messages.Texts());
            EXPECT_EQ(form.PageNames(), byCaller ? c.byCaller : c.byHand);
            EXPECT_EQ(form.CurrentPageName(), "page1");
            EXPECT_EQ(form.size(), QSize(677, 439));
            // The title comes from the exporter that the variant factory builds.
            EXPECT_EQ(form.windowTitle(), QString::fromStdString(form.Exporter()->FTitleCaption));
            // isVisibleTo works here although the form is never shown, because it checks only the
            // widget's own visibility relative to the form.
            EXPECT_FALSE(form.Button1->isVisibleTo(&form)) << "no back button on the first page";
            EXPECT_EQ(form.Button2->text(), q("次へ(&N) >"));
            if (byCaller) {
                EXPECT_EQ(form.Memo1a->toPlainText(), q("『』から『法人税のOrvinel（減価償却）』へデータの連動をおこないます。"));
                EXPECT_EQ(form.Edit4a->text().toStdString(), (root / "out" / "caller.xml").string());
            } else {
                EXPECT_EQ(form.Memo1a->toPlainText(),
                          q("『』から『法人税のOrvinel（減価償却）』へデータを連動させるための\n中間ファイルを作成します。"));
                EXPECT_EQ(form.Label4a->text(), q("連動先となる『法人税のOrvinel（減価償却）』で使用する中間ファイルを指定します。"));
            }
            EXPECT_TRUE(form.Memo1b->toPlainText().endsWith(q("\n\n\n\n\n\n作成を始めるには[次へ]をクリックしてください。")));
            EXPECT_TRUE(messages.shown.empty());
        }
    }
}

// Each block builds a form for one variant and checks, without a data set, only the controls that
// variant prepares during FormCreate.
TEST_F(MainFormTest, ControlsArePreparedForTheirVariant)
{
    {
        TForm1 form(Options({}, test::VariantFactory("HJ", "7.0.0")));
        ASSERT_TRUE(form.FormCreate());
        EXPECT_TRUE(form.SakuseiCheck9->isChecked());
        EXPECT_TRUE(form.KamokuList9a->isEnabled());
        EXPECT_TRUE(form.pnlHojinIryou->isHidden());
        EXPECT_TRUE(form.lblKikanComment->isHidden()) << "shown only once a data set was chosen";
    }
    {
        TForm1 form(Options({}, test::VariantFactory("SY", "7.0.0")));
        ASSERT_TRUE(form.FormCreate());
        EXPECT_TRUE(form.GroupTax->isHidden());
        EXPECT_TRUE(form.GroupSyotokuRendo->isHidden());
    }
    {
        TForm1 form(Options({}, test::VariantFactory("ST", "7.0.0")));
        ASSERT_TRUE(form.FormCreate());
        EXPECT_FALSE(form.GroupSyotokuRendo->isHidden());
        EXPECT_FALSE(form.checkSinkokuUtiwake->isChecked());
        EXPECT_FALSE(form.GroupTax->isHidden());
    }
    {
        TForm1 form(Options({}, test::VariantFactory("UG_G", "7.0.0")));
        ASSERT_TRUE(form.FormCreate());
        EXPECT_TRUE(form.rbtn10b->isChecked());
        // UG_G starts with rbtn10b checked, and rbtn10a's label contains an ideographic space
        // written as a universal character name.
        EXPECT_EQ(form.rbtn10a->text(), q("法人事業概況説明書\u3000【旧様式】"));
    }
}

TEST_F(MainFormTest, StartUpRefusalsShowTheirMessageAndKeepCloseCode2)
{
    // A program path in a folder that holds nothing, so no AppInfo.ini is found beside it.
    const fs::path bare = root / "bare" / "rendo-wizard";
    fs::create_directories(bare.parent_path());
    // Builds the exporter like the normal factory but clears FTargetName, which FormCreate
    // refuses.
    auto noTarget = [](const exporter::ExporterEnvironment& env, const std::string& file, std::int32_t id,
                       data::TDM&) {
        auto e = std::make_unique<test::VariantExporter>(env, file, id, "HJ_G");
        e->FProgramVer = "7.0.0";
        e->FTargetName.clear();
        return std::unique_ptr<exporter::TComDataExport>(std::move(e));
    };
    struct Case {
        const char* name;
        WizardOptions options;
        const char* message;
    } cases[] = {
        {"two arguments", Options({"1,2,3,a", "b"}, test::VariantFactory("HJ_G", "7.0.0")),
         "不正な引数が渡されました。\r\rアプリケーションを強制終了します。"},
        {"no profile beside the program",
         [&] {
             auto o = Options({}, test::VariantFactory("HJ_G", "7.0.0"));
             o.programFile = bare;
             return o;
         }(),
         "アプリケーションの設定ファイル(AppInfo.ini)が見つかりませんでした。\rアプリケーションを強制終了します。"},
        {"exporter without a target name", Options({}, noTarget),
         "起動情報の初期化に失敗しました。アプリケーションを強制終了します。"},
        {"source product too old", Options({}, test::VariantFactory("HJ_G", "6.9.9")),
         "このアプリケーションはインストールされている「ドロメル財務」のバージョンに対応していません。\r"
         "バージョン:7.0.0以降をインストールしてください。\r\rアプリケーションを強制終了します。"},
        {"no source product installed", Options({}, test::VariantFactory("HJ_G", "")),
         "このアプリケーションはインストールされている「ドロメル財務」のバージョンに対応していません。\r"
         "バージョン:7.0.0以降をインストールしてください。\r\rアプリケーションを強制終了します。"},
    };
    // Cases are taken by non-const reference so that each case's options can be moved into its
    // form. Every refusal shows exactly one error message and leaves the close code at
    // kCloseFailed. An empty product version gets the same text as 6.9.9.
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        messages.shown.clear();
        TForm1 form(std::move(c.options));
        EXPECT_FALSE(form.FormCreate());
        ASSERT_EQ(messages.shown.size(), 1u);
        EXPECT_EQ(messages.shown[0].text, c.message);
        EXPECT_EQ(messages.shown[0].type, data::DialogType::Error);
        EXPECT_EQ(form.CloseCode(), kCloseFailed);
    }
}

TEST_F(MainFormTest, LogonWithoutADialogEndsWithoutMessage)
{
    // With no logon hook installed, FormFirstShow fails without any message and keeps the failed
    // close code.
    auto form = Created(Options({}, test::VariantFactory("HJ_G", "7.0.0")));
    EXPECT_FALSE(form->FormFirstShow());
    EXPECT_FALSE(form->LoggedOn());
    EXPECT_TRUE(messages.shown.empty());
    EXPECT_EQ(form->CloseCode(), kCloseFailed);

    int asked = 0;
    // A hook that answers false is asked once and still shows nothing. It is reset with an empty
    // function afterwards so that later tests start without a hook.
    settings::SetLogonHook([&](data::TDM&) {
        ++asked;
        return false;
    });
    EXPECT_FALSE(form->FormFirstShow());
    settings::SetLogonHook({});
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(messages.shown.empty());
}

TEST_F(MainFormTest, DataSetPageRefusesToGoOnWithoutData)
{
    auto form = Created(Options({}, test::VariantFactory("HJ_G", "7.0.0")));
    // The form is shown and made active so that hasFocus can report the focus moving to
    // btnDataSentaku; Qt gives focus only to widgets in the active window.
    form->show();
    QApplication::setActiveWindow(form.get());
    Next(*form);
    ASSERT_EQ(form->CurrentPageName(), "page2");
    EXPECT_TRUE(form->Button1->isVisibleTo(form.get()));
    Next(*form);
    EXPECT_EQ(form->CurrentPageName(), "page2");
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].type, data::DialogType::Warning);
    EXPECT_EQ(messages.shown[0].text,
              "会計データの選択が行われていません。\r「データ選択を開く」ボタンを押して選択して下さい。");
    EXPECT_TRUE(form->btnDataSentaku->hasFocus());
    Back(*form);
    EXPECT_EQ(form->CurrentPageName(), "page1");
    EXPECT_FALSE(form->Button1->isVisibleTo(form.get()));
    form->hide();
}

TEST_F(MainFormTest, DataSelectionWithoutItsDialogShowsTheInterfaceMessage)
{
    auto form = Created(Options({}, test::VariantFactory("HJ_G", "7.0.0")));
    Next(*form);
    form->btnDataSentaku->click();
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text,
              "処理を起動するためのインターフェースが実装されていません。\rライブラリのロードに失敗した可能性があります。");
    EXPECT_TRUE(form->DataInfoLines().isEmpty());
    EXPECT_TRUE(data::systemDef().DataPath.empty());
    // An empty or unregistered form name gives -1 from OpenFormHook, and the host query hook
    // answers 0 when nothing handles it.
    EXPECT_EQ(form->OpenFormHook(QString(), 1, QString()), -1);
    EXPECT_EQ(settings::frameworkHooks().OpenFormHook(q("NoSuchDialog"), 1, QString()), -1);
    EXPECT_EQ(settings::frameworkHooks().HostQueryHook(7, q("x")), 0);
}

TEST_F(MainFormTest, RegisteredDialogsReceiveTheirArguments)
{
    QStringList params;
    // Registers Probe for the lifetime of this test. Its factory returns a fake that records the
    // parameters it receives into params and answers 5.
    settings::ScopedParamForm dialog(q("Probe"), [&](QWidget*) {
        return std::make_unique<test::FakeDataSelection>(fs::path(), 5, &params);
    });
    EXPECT_FALSE(settings::RegisterParamForm(q("Probe"), [](QWidget*) { return std::unique_ptr<settings::IParamForm>(); }))
        << "a name is registered once";

    struct Case {
        const char* variant;
        const char* arguments;
    } cases[] = {
        {"HJ_G", "SyoriType=3\rJyokenSet=1\rDataType=-13\rCodeType=0\rDataVerMajor=7"},
        {"ST", "SyoriType=3\rJyokenSet=1\rDataType=2\rCodeType=0\rDataVerMajor=7"},
        {"SY", "SyoriType=3\rJyokenSet=1\rDataVerMajor=7"},
    };
    // The selection arguments differ per variant: SY has no DataType or CodeType lines, and HJ_G
    // and ST differ in DataType.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.variant);
        TForm1 form(Options({}, test::VariantFactory(c.variant, "7.0.0")));
        ASSERT_TRUE(form.FormCreate());
        EXPECT_EQ(form.DataSelectionArguments(3), q(c.arguments));
    }

    TForm1 form(Options({}, test::VariantFactory("HJ_G", "7.0.0")));
    ASSERT_TRUE(form.FormCreate());
    // The argument text is split at carriage returns and CR LF pairs alike into three parameters,
    // and then a FormStyle line is added. Style 1 arrives as FormStyle=2 and style 0 as
    // FormStyle=0, and each open replaces params rather than adding to it.
    EXPECT_EQ(form.OpenFormHook(q("Probe"), 1, q("A=1\rB=2\r\nC=3")), 5);
    EXPECT_EQ(params, (QStringList{q("A=1"), q("B=2"), q("C=3"), q("FormStyle=2")}));
    EXPECT_EQ(settings::frameworkHooks().OpenFormHook(q("Probe"), 0, QString()), 5);
    EXPECT_EQ(params, QStringList{q("FormStyle=0")});
    // No override cursor is left set once the dialog returns.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(MainFormTest, CancelAsksAndTheTitleBarCancels)
{
    auto form = Created(Options({}, test::VariantFactory("HJ_G", "7.0.0")));
    QSignalSpy closed(form.get(), &TForm1::Closed);
    form->show();

    // Answers are queued in messages.answers. No keeps the wizard open, with no Closed signal and
    // the failed close code.
    messages.answers = {controls::MessageResult::No};
    form->btnCancel->click();
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text,
              "[キャンセル]ボタンが押されました。\r連動データの作成ウィザードを終了してもよろしいですか？\r");
    EXPECT_EQ(messages.shown[0].buttons, controls::kButtonsYesNo);
    EXPECT_EQ(closed.count(), 0);
    EXPECT_EQ(form->CloseCode(), kCloseFailed);

    messages.answers = {controls::MessageResult::Yes};
    form->btnCancel->click();
    EXPECT_EQ(closed.count(), 1);
    EXPECT_EQ(form->CloseCode(), kCloseCancelled);

    auto other = Created(Options({}, test::VariantFactory("HJ_G", "7.0.0")));
    other->show();
    other->close(); // the title bar
    EXPECT_EQ(other->CloseCode(), kCloseCancelled);
}

TEST_F(MainFormTest, SaveDialogProposesTheCurrentFile)
{
    std::vector<SaveDialogRequest> asked;
    auto options = Options({}, test::VariantFactory("HJ_G", "7.0.0"));
    // The first call returns an empty string, like a cancelled dialog, and the second returns a
    // chosen path.
    options.saveDialog = [&](QWidget*, const SaveDialogRequest& r) {
        asked.push_back(r);
        return asked.size() == 1 ? QString() : q("/chosen/hj.xml");
    };
    TForm1 form(std::move(options));
    ASSERT_TRUE(form.FormCreate());

    form.Edit4a->setText(QString::fromStdString((root / "out" / "missing.xml").string()));
    form.BitBtn4a->click();
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].title, q("中間ﾌｧｲﾙの指定"));
    // The dialog opens in the documents folder, root/docs, although the entry names another
    // folder.
    EXPECT_EQ(asked[0].folder.toStdString(), (root / "docs").string());
    EXPECT_EQ(asked[0].filter, q("中間ﾌｧｲﾙ (*.xml)|*.XML|すべてのﾌｧｲﾙ(*.*)|*.*"));
    EXPECT_EQ(asked[0].defaultSuffix, q("xml"));
    EXPECT_TRUE(asked[0].fileName.isEmpty()) << "only an existing file is proposed";
    EXPECT_EQ(form.Edit4a->text().toStdString(), (root / "out" / "missing.xml").string()) << "cancelled: unchanged";

    const fs::path existing = root / "out" / "old.xml";
    test::writeBytes(existing, "x");
    form.Edit4a->setText(QString::fromStdString(existing.string()));
    form.BitBtn4a->click();
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[1].fileName.toStdString(), existing.string());
    EXPECT_EQ(form.Edit4a->text(), q("/chosen/hj.xml"));
}

// --- With a demo installation -------------------------------------------------------

class MainFormDataTest : public rendo::test::WizardFixture {
protected:
    void SetUp() override
    {
        // The base set-up runs first, and then BuildDemo adds the demo data sets these tests
        // choose from.
        WizardFixture::SetUp();
        BuildDemo();
    }
};

TEST_F(MainFormDataTest, ChoosingADataSetFillsTheList)
{
    auto form = Started(Options());
    Next(*form);
    Choose(*form, DataSetFolder(1));
    EXPECT_TRUE(messages.shown.empty()) << testing::PrintToString(messages.Texts());
    EXPECT_TRUE(form->DataConnected());
    EXPECT_EQ(form->DataInfoLines(), (QStringList{q("データ区分=法人"), q("会社名=㈱ドロメル商事～本店～"),
                                                  q("会計年度=25期"), q("会計期間=2024/04/01 ～ 2025/03/31")}));
    // The selection dialog received the same arguments that the HJ_G variant builds, plus
    // FormStyle=2.
    EXPECT_EQ(selectionParams, (QStringList{q("SyoriType=3"), q("JyokenSet=1"), q("DataType=-13"), q("CodeType=0"),
                                            q("DataVerMajor=7"), q("FormStyle=2")}));
    // The system definition carries the version of the chosen data set.
    EXPECT_EQ(data::systemDef().DataVersion, "7.3.2");

    // A cancelled selection reconnects the data set chosen before.
    Choose(*form, DataSetFolder(5), 2);
    // The third argument 2 makes the fake selection end cancelled, so data set 1 stays connected
    // with its four lines.
    EXPECT_TRUE(form->DataConnected());
    EXPECT_EQ(data::systemDef().DataPath, DataSetFolder(1));
    EXPECT_EQ(form->DataInfoLines().size(), 4);

    Choose(*form, DataSetFolder(5));
    EXPECT_EQ(form->DataInfoLines(), (QStringList{q("データ区分=個人／不動産"), q("データ名=山田　太郎"),
                                                  q("会計年度=11期"), q("会計期間=2024/01/01 ～ 2024/12/31")}));
    Choose(*form, DataSetFolder(6));
    ASSERT_EQ(form->DataInfoLines().size(), 3) << "no name row for a medical corporation";
    EXPECT_EQ(form->DataInfoLines()[0], q("データ区分=医療法人"));
}

TEST_F(MainFormDataTest, TooOldADataSetIsRefusedAndMayBeChosenAgain)
{
    auto form = Started(Options());
    Next(*form);
    int opened = 0;
    // This fake selection always returns data set 4, whose data version is older than the required
    // 7.0.0.
    settings::ScopedParamForm dialog(q("SzDataSenkaku"), [&](QWidget*) {
        ++opened;
        return std::make_unique<test::FakeDataSelection>(DataSetFolder(4), 1, nullptr);
    });
    const std::string question = "このプログラムで処理できるデータバージョンに達していません。\r"
                                 "データバージョン:7.0.0以降のデータを選択して下さい。\r\r"
                                 "データ選択画面を開き、別のデータを選択しますか？\r";
    // OK reopens the selection and meets the same refusal, while Cancel ends the loop. The
    // question is therefore shown twice, and no data set stays connected.
    messages.answers = {controls::MessageResult::OK, controls::MessageResult::Cancel};
    form->btnDataSentaku->click();
    EXPECT_EQ(opened, 2) << "OK opens the selection again";
    EXPECT_EQ(messages.Texts(), (std::vector<std::string>{question, question}));
    EXPECT_EQ(messages.shown[0].type, data::DialogType::Confirmation);
    EXPECT_FALSE(form->DataConnected());
    EXPECT_TRUE(data::systemDef().DataPath.empty());
    EXPECT_TRUE(form->DataInfoLines().isEmpty());
    Next(*form);
    EXPECT_EQ(form->CurrentPageName(), "page2");
}

TEST_F(MainFormDataTest, DataSetWithoutRightsIsRefusedClosedFreeAndMayBeChosenAgain)
{
    auto form = Created(Options());
    {
        // Operator 14 may process no facility of data set 1.
        ScopedEnv op("RENDO_WIZARD_OPERATOR", "14");
        ScopedEnv password("RENDO_WIZARD_PASSWORD", "");
        // FormFirstShow performs the logon under these variables, and the block limits them to
        // that call.
        ASSERT_TRUE(form->FormFirstShow());
    }
    Next(*form);
    int opened = 0;
    settings::ScopedParamForm dialog(q("SzDataSenkaku"), [&](QWidget*) {
        ++opened;
        return std::make_unique<test::FakeDataSelection>(DataSetFolder(1), 1, nullptr);
    });
    const std::string question = "このデータを扱う権限がありません。\rデータ選択画面を開き、別のデータを選択しますか？\r";
    messages.answers = {controls::MessageResult::OK, controls::MessageResult::Cancel};
    form->btnDataSentaku->click();
    EXPECT_EQ(opened, 2) << "OK opens the selection again";
    EXPECT_EQ(messages.Texts(), (std::vector<std::string>{question, question}));
    EXPECT_FALSE(form->DataConnected());
    EXPECT_TRUE(data::systemDef().DataPath.empty());
    EXPECT_EQ(platform::IniFile(DataSetFolder(1) / "dracc.ini").readString("DATASTS", "STATUS"), "1")
        << "the refused data set is closed with the free state";
}

TEST_F(MainFormDataTest, SummaryOfTheDepreciationVariantByHand)
{
    auto form = Started(Options());
    Next(*form);
    Choose(*form, DataSetFolder(1));
    Next(*form);
    ASSERT_EQ(form->CurrentPageName(), "page4");
    // The exporter is filled from the chosen data set by the time page4 is reached: the name, the
    // fiscal year number, the folder and the period start.
    const exporter::TComDataExport& e = *form->Exporter();
    EXPECT_EQ(e.FKomonsakiName, "㈱ドロメル商事～本店～");
    EXPECT_EQ(e.FFiscalYearNo, 25);
    EXPECT_EQ(e.FDataFolder, DataSetFolder(1));
    EXPECT_EQ(e.FFiscalYearFrom, *data::DateTime::fromYmd(2024, 4, 1));

    const fs::path out = root / "out" / "hj.xml";
    form->Edit4a->setText(QString::fromStdString(out.string()));
    Next(*form);
    ASSERT_EQ(form->CurrentPageName(), "page5");
    EXPECT_EQ(form->Button2->text(), q("完了(&F)"));
    // page5 is the summary: the source data lines, a blank line, and then the output file indented
    // by one space.
    EXPECT_EQ(form->SummaryLines(),
              (QStringList{q("【連動元情報】"), q(" 会社名        : ㈱ドロメル商事～本店～"), q(" 会計年度      : 25 期"),
                           q(" 会計期間      : 2024年4月1日 ～ 2025年3月31日"), QString(), q("【中間ﾌｧｲﾙ】"),
                           QString::fromStdString(" " + out.string())}));
    EXPECT_EQ(e.FExportFile, out.string());

    // A bare name is shown, and written, under the documents folder.
    Back(*form);
    EXPECT_EQ(form->Button2->text(), q("次へ(&N) >"));
    form->Edit4a->setText(q("bare.xml"));
    Next(*form);
    EXPECT_EQ(form->SummaryLines().back().toStdString(), " " + (root / "docs" / "bare.xml").string());
}

TEST_F(MainFormDataTest, SummaryOfTheDepreciationVariantByTheCaller)
{
    const fs::path out = root / "out" / "caller.xml";
    // Started with a caller argument, the wizard goes from the data set page straight to page5.
    // Its summary has no output file lines, and the function id 3 comes from the argument's third
    // field.
    auto form = Started(Options({"0,1025,3," + out.string()}));
    Next(*form);
    Choose(*form, DataSetFolder(1));
    Next(*form);
    ASSERT_EQ(form->CurrentPageName(), "page5");
    EXPECT_EQ(form->SummaryLines(),
              (QStringList{q("【連動元情報】"), q(" 会社名        : ㈱ドロメル商事～本店～"), q(" 会計年度      : 25 期"),
                           q(" 会計期間      : 2024年4月1日 ～ 2025年3月31日")}));
    EXPECT_EQ(form->Exporter()->FExportFile, out.string());
    EXPECT_EQ(form->Exporter()->FFunctionId, 3);
}

TEST_F(MainFormDataTest, OutputPageRefusesPathsWithoutAFileOrInTheSystemRoot)
{
    auto form = Started(Options());
    Next(*form);
    Choose(*form, DataSetFolder(1));
    Next(*form);
    ASSERT_EQ(form->CurrentPageName(), "page4");
    // The same no-file text serves an empty entry and a path that ends in a slash.
    const std::string noFile = "中間ﾌｧｲﾙが指定されていません。\r指定してから[次へ]をｸﾘｯｸしてください。\r";
    struct Case {
        const char* name;
        std::string path;
        std::string message;
    } cases[] = {
        {"empty", "", noFile},
        {"a folder only", (root / "out").string() + "/", noFile},
        {"the system root", "/hj.xml",
         "ｼｽﾃﾑﾄﾞﾗｲﾌﾞ(/)直下にﾌｧｲﾙは指定できません。\r別のﾄﾞﾗｲﾌﾞまたはﾌｫﾙﾀﾞを指定してから[次へ]をｸﾘｯｸしてください。\r"},
    };
    // Each refusal keeps page4, the Next caption and the typed path. messages is cleared so that
    // each case sees only its own warning.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        messages.shown.clear();
        form->Edit4a->setText(QString::fromStdString(c.path));
        Next(*form);
        EXPECT_EQ(form->CurrentPageName(), "page4");
        ASSERT_EQ(messages.shown.size(), 1u);
        EXPECT_EQ(messages.shown[0].text, c.message);
        EXPECT_EQ(messages.shown[0].type, data::DialogType::Warning);
        EXPECT_EQ(form->Button2->text(), q("次へ(&N) >"));
        EXPECT_EQ(form->Edit4a->text().toStdString(), c.path) << "the entry is kept";
    }
}

// The period page of the variants that keep it, on data set 1 (April to March).
class PeriodPageTest : public MainFormDataTest {
protected:
    // Runs to page3 with the given variant and data set. EXPECT_EQ is used because ASSERT macros
    // only work in functions returning void. Messages are cleared so that tests see only those the
    // period page shows.
    std::unique_ptr<TForm1> OnPeriodPage(const char* variant, int rec = 1)
    {
        auto form = Started(Options({}, test::VariantFactory(variant)));
        Next(*form);
        Choose(*form, DataSetFolder(rec));
        Next(*form);
        EXPECT_EQ(form->CurrentPageName(), "page3");
        messages.shown.clear();
        return form;
    }
    // Sets the period panel's start and end cells directly, without mouse events, so no selection
    // rule runs until Next or xKikanPanel3aMouseUp.
    static void Select(TForm1& form, int start, int end)
    {
        form.xKikanPanel3a->SetStno(start);
        form.xKikanPanel3a->SetEdno(end);
    }
    static std::pair<int, int> Selected(const TForm1& form)
    {
        return {form.xKikanPanel3a->Stno(), form.xKikanPanel3a->Edno()};
    }
};

TEST_F(PeriodPageTest, HjRegularStartRoundsToHalfOrFullYear)
{
    auto form = OnPeriodPage("HJ");
    EXPECT_FALSE(form->lblKikanComment->isHidden());
    EXPECT_TRUE(form->pnlHojinIryou->isHidden());
    // AccInf is changed in place so that data set 1 starts regularly at cell 0.
    data::TACCINF& acc = form->DataModule()->AccInf();
    acc.KAISINO = 1;
    acc.StartCell = 0;

    // On Next, a selection of 0 to 5 becomes 0 to 7 and one of 2 to 9 becomes 0 to 15, with no
    // message either time.
    Select(*form, 0, 5);
    Next(*form);
    EXPECT_EQ(form->CurrentPageName(), "page9");
    EXPECT_EQ(Selected(*form), std::make_pair(0, 7));
    Back(*form);
    Select(*form, 2, 9);
    Next(*form);
    EXPECT_EQ(Selected(*form), std::make_pair(0, 15));
    EXPECT_TRUE(messages.shown.empty());
}

TEST_F(PeriodPageTest, HjStartDuringThePeriodForcesTheFullYear)
{
    auto form = OnPeriodPage("RC");
    // KAISINO 2 with StartCell 4 gives the start during the period that this test needs.
    data::TACCINF& acc = form->DataModule()->AccInf();
    acc.KAISINO = 2;
    acc.StartCell = 4;

    // A selection by mouse: cells 5 to 6.
    form->show();
    // Cell centres come from CellRect, so the drag does not depend on the panel's layout.
    const QPoint from = form->xKikanPanel3a->CellRect(5).center();
    const QPoint to = form->xKikanPanel3a->CellRect(6).center();
    QTest::mousePress(form->xKikanPanel3a, Qt::LeftButton, {}, from);
    QTest::mouseMove(form->xKikanPanel3a, to);
    QTest::mouseRelease(form->xKikanPanel3a, Qt::LeftButton, {}, to);
    // The mouse release alone applies the rule: cells 5 to 6 become 4 to 15, with an information
    // message.
    EXPECT_EQ(Selected(*form), std::make_pair(4, 15));
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text, "期中開始のため、計算対象期間は「通期」を設定します。\r");
    EXPECT_EQ(messages.shown[0].type, data::DialogType::Information);

    messages.shown.clear();
    Next(*form);
    EXPECT_TRUE(messages.shown.empty()) << "already the full year";

    Back(*form);
    // Set without the mouse, 4 to 7 is widened only on Next, and that message is worded slightly
    // differently from the mouse-up one.
    Select(*form, 4, 7);
    Next(*form);
    EXPECT_EQ(Selected(*form), std::make_pair(4, 15));
    EXPECT_EQ(messages.Texts(), std::vector<std::string>{"期中開始のため、計算対象期間は通期に設定します。\r"});
    form->hide();
}

TEST_F(PeriodPageTest, HjMedicalCorporationCannotMakeTheEquityStatement)
{
    // Data set 6 is the medical corporation. The equity statement check is cleared and disabled,
    // and so is its account list.
    auto form = OnPeriodPage("HJ", 6);
    EXPECT_FALSE(form->pnlHojinIryou->isHidden());
    EXPECT_FALSE(form->SakuseiCheck9->isChecked());
    EXPECT_FALSE(form->SakuseiCheck9->isEnabled());
    EXPECT_FALSE(form->KamokuList9a->isEnabled());
}

TEST_F(PeriodPageTest, SyMovesAStartOffAnAdjustmentPeriod)
{
    auto form = OnPeriodPage("SY");
    EXPECT_TRUE(form->GroupTax->isHidden());
    // Mouse-up moves a start of 3 back to 2. On Next, a start of 7 moves back to 6 and the wizard
    // goes on to page4.
    Select(*form, 3, 9);
    form->xKikanPanel3aMouseUp();
    EXPECT_EQ(Selected(*form), std::make_pair(2, 9)) << "the start may be moved, but not onto an adjustment";
    Select(*form, 7, 9);
    Next(*form);
    EXPECT_EQ(form->CurrentPageName(), "page4");
    EXPECT_EQ(Selected(*form), std::make_pair(6, 9));
}

TEST_F(PeriodPageTest, UgGEndsOnAdjustmentsAndTheYearEnd)
{
    auto form = OnPeriodPage("UG_G");
    // Every expected start is the data set's StartCell, whatever start was selected.
    const int start = form->DataModule()->AccInf().StartCell;
    struct Case {
        int end;
        int expected;
    } cases[] = {{14, 15}, {5, 5}, {6, 7}, {10, 11}};
    // Ends 14, 6 and 10 move up to 15, 7 and 11, while an end of 5 stays.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.end);
        Select(*form, 0, c.end);
        form->xKikanPanel3aMouseUp();
        EXPECT_EQ(Selected(*form), std::make_pair(start, c.expected)) << "the start is the data set's";
    }
    Next(*form);
    EXPECT_EQ(form->CurrentPageName(), "page10");
}

TEST_F(PeriodPageTest, IncomeTaxRefusesCorporateData)
{
    auto form = Started(Options({}, test::VariantFactory("ST")));
    Next(*form);
    Choose(*form, DataSetFolder(1));
    Next(*form);
    // Data set 1 is corporate, so Next stays on page2 and shows the refusal.
    EXPECT_EQ(form->CurrentPageName(), "page2");
    EXPECT_EQ(messages.Texts(), std::vector<std::string>{
                                    "指定された会計データは個人データではありません。\rもう一度、選びなおしてください。\r"});
    EXPECT_TRUE(form->Exporter()->FDataFolder.empty()) << "a refusal leaves the exporter alone";

    messages.shown.clear();
    Choose(*form, DataSetFolder(5));
    Next(*form);
    ASSERT_EQ(form->CurrentPageName(), "page3");
    // Data set 5 gives income kind 3, whose summary line names real estate income. The period and
    // income groups are hidden, and the disabled tax group moves into the period group's place.
    EXPECT_EQ(form->RunParameters().incomeKind, 3);
    EXPECT_EQ(form->Label3a->text(), q("連動情報を指定してください。"));
    EXPECT_TRUE(form->GroupKikan->isHidden());
    EXPECT_TRUE(form->GroupSyotoku->isHidden());
    EXPECT_FALSE(form->GroupTax->isEnabled());
    EXPECT_EQ(form->GroupTax->pos(), form->GroupKikan->pos());
    Next(*form);
    form->Edit4a->setText(QString::fromStdString((root / "out" / "st.xml").string()));
    Next(*form);
    const QStringList summary = form->SummaryLines();
    EXPECT_TRUE(summary.contains(q(" 所得種類      : 不動産所得用")));
}

TEST_F(MainFormDataTest, ScreenshotsOfEveryPage)
{
    // RENDO_SCREENSHOT_DIR keeps them (the pictures of the documentation).
    const char* keep = std::getenv("RENDO_SCREENSHOT_DIR");
    // An empty RENDO_SCREENSHOT_DIR counts as unset, and the pictures then go under the temporary
    // root.
    const fs::path folder = keep && *keep ? fs::path(keep) : root / "shots";
    fs::create_directories(folder);

    auto form = Started(Options());
    // Shown only; the pictures show no test folder.
    form->Edit4a->setText(q("/home/keiri/Documents/hojinzei-genka-0001.xml"));
    form->show();
    // processEvents lets pending layout and paint work finish before grab. Every picture must have
    // the window's fixed size.
    const auto shoot = [&](const char* name) {
        QCoreApplication::processEvents();
        const QImage image = form->grab().toImage();
        EXPECT_EQ(image.size(), QSize(677, 439));
        EXPECT_TRUE(image.save(QString::fromStdString((folder / name).string())));
    };
    shoot("wizard-page1.png");
    Next(*form);
    Choose(*form, DataSetFolder(1));
    shoot("wizard-page2.png");
    // This run goes from page2 to page4 and page5, so no page3 picture is taken.
    Next(*form);
    shoot("wizard-page4.png");
    Next(*form);
    ASSERT_EQ(form->CurrentPageName(), "page5");
    shoot("wizard-page5.png");
    form->hide();
}

} // namespace
