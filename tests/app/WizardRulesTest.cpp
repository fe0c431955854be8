// The wizard's rules below the window: pages per variant, the period rules,
// the summary, the output path check, the caller's argument and the
// messages of the finish button.

#include "app/CallerArgument.h"
#include "app/FinishMessages.h"
#include "app/PeriodRules.h"
#include "app/WizardPageRules.h"
#include "app/WizardSummary.h"
#include "app/WizardVariant.h"

#include "export/XmlSaveDoc.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <unistd.h>

using namespace rendo::app;
using rendo::data::DateTime;

namespace {

DateTime ymd(int y, int m, int d)
{
    return *DateTime::fromYmd(y, m, d);
}

std::string joined(const std::vector<std::string>& v)
{
    std::string s;
    for (const auto& e : v)
        s += (s.empty() ? "" : ",") + e;
    return s;
}

TEST(WizardVariantTest, PagesPerVariantAndStartMode)
{
    struct Case {
        const char* code;
        const char* byHand;
        const char* byCaller;
    } cases[] = {
        {"HJ", "page1,page2,page3,page9,page4,page5", "page1,page2,page3,page9,page5"},
        {"RC", "page1,page2,page3,page9,page4,page5", "page1,page2,page3,page9,page5"},
        {"SY", "page1,page2,page3,page4,page5", "page1,page2,page3,page5"},
        {"UG", "page1,page2,page3,page4,page5", "page1,page2,page3,page5"},
        {"ST", "page1,page2,page3,page4,page5", "page1,page2,page3,page5"},
        {"HJ_G", "page1,page2,page4,page5", "page1,page2,page5"},
        {"ST_G", "page1,page2,page4,page5", "page1,page2,page5"},
        {"RC_G", "page1,page2,page4,page5", "page1,page2,page5"},
        {"UG_G", "page1,page2,page3,page10,page4,page5", "page1,page2,page3,page10,page5"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(joined(PagesOf(VariantOf(c.code), false)), c.byHand);
        EXPECT_EQ(joined(PagesOf(VariantOf(c.code), true)), c.byCaller);
    }
    EXPECT_EQ(VariantOf("hj_g"), Variant::Unknown);
}

TEST(WizardVariantTest, IntroTextsByStartMode)
{
    const IntroTexts hand = MakeIntroTexts("財務", "法人税", false);
    EXPECT_EQ(joined(hand.memo1a), "『財務』から『法人税』へデータを連動させるための,中間ファイルを作成します。");
    EXPECT_EQ(hand.label4a, "連動先となる『法人税』で使用する中間ファイルを指定します。");
    ASSERT_EQ(hand.memo1b.size(), 7u);
    EXPECT_EQ(hand.memo1b.front(), "『財務』が起動している場合は終了してください。");
    EXPECT_EQ(hand.memo1b.back(), "作成を始めるには[次へ]をクリックしてください。");

    const IntroTexts caller = MakeIntroTexts("財務", "法人税", true);
    EXPECT_EQ(joined(caller.memo1a), "『財務』から『法人税』へデータの連動をおこないます。");
    EXPECT_EQ(caller.memo1b, hand.memo1b);
    EXPECT_EQ(caller.label2a, "連動元となる対象データを「データ選択を開く」ボタンを押して指定します。");
}

TEST(PeriodRulesTest, HjRcRule)
{
    struct Case {
        const char* name;
        int startKind;
        int recordStart;
        PeriodSelection in;
        PeriodSelection out;
        bool notice;
    } cases[] = {
        {"regular start, end in the first half", 1, 0, {0, 5}, {0, 7}, false},
        {"regular start, end in the second half", 1, 0, {2, 9}, {0, 15}, false},
        {"regular start, first half exactly", 1, 0, {0, 7}, {0, 7}, false},
        {"regular start, end on the first cell", 1, 0, {0, 0}, {0, 7}, false},
        {"start during the period moves to the full year", 2, 4, {4, 6}, {4, 15}, true},
        {"start during the period, start moved by the user", 3, 4, {0, 15}, {4, 15}, true},
        {"start during the period already the full year", 2, 4, {4, 15}, {4, 15}, false},
        {"start kind 0 only fixes the start", 0, 1, {3, 5}, {1, 5}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const PeriodRuleResult r = HjRcPeriodRule(c.startKind, c.recordStart, c.in);
        EXPECT_EQ(r.selection, c.out);
        EXPECT_EQ(r.notice, c.notice);
    }
}

TEST(PeriodRulesTest, HjRcRuleOnAShortYearEndsInItsClosingCell)
{
    // Six months: cells 0 to 7, the closing cell 7.
    EXPECT_EQ(HjRcPeriodRule(1, 0, {0, 6}, 7).selection, (PeriodSelection{0, 7}));
    const PeriodRuleResult during = HjRcPeriodRule(2, 2, {2, 7}, 7);
    EXPECT_EQ(during.selection, (PeriodSelection{2, 7}));
    EXPECT_FALSE(during.notice) << "the whole short year is already chosen";
}

TEST(PeriodRulesTest, SyAndUgGRules)
{
    struct SyCase {
        int start;
        int expected;
    } sy[] = {{0, 0}, {3, 2}, {7, 6}, {11, 10}, {15, 14}, {4, 4}};
    for (const auto& c : sy) {
        SCOPED_TRACE(c.start);
        EXPECT_EQ(SyStartRule({c.start, 15}).start, c.expected);
    }

    struct UgCase {
        const char* name;
        int end;
        int last;
        int expected;
    } ug[] = {
        {"one before the closing cell reaches the year end", 14, 15, 15},
        {"one before a short year's closing cell", 6, 7, 15},
        {"before a quarter's adjustment period", 2, 15, 3},
        {"before the half-year adjustment period", 6, 15, 7},
        {"a middle month stays", 1, 15, 1},
        {"on an adjustment period stays", 3, 15, 3},
        {"the closing cell stays", 15, 15, 15},
    };
    for (const auto& c : ug) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(UgGEndRule({0, c.end}, c.last).end, c.expected);
    }
}

TEST(PeriodRulesTest, FiscalMonthOfEveryCell)
{
    const int months[] = {1, 2, 3, 3, 4, 5, 6, 6, 7, 8, 9, 9, 10, 11, 12, 12};
    for (int cell = 0; cell < 16; ++cell) {
        SCOPED_TRACE(cell);
        EXPECT_EQ(FiscalMonthOfCell(cell), months[cell]);
    }
}

SummaryFacts hjg()
{
    SummaryFacts f;
    f.variant = Variant::HJ_G;
    f.companyName = "㈱ドロメル商事～本店～";
    f.fiscalTerm = 25;
    f.periodStart = ymd(2024, 4, 1);
    f.periodEnd = ymd(2025, 3, 31);
    f.outputPath = "/home/u/out/hj.xml";
    f.documentsFolder = "/home/u/Documents";
    return f;
}

TEST(WizardSummaryTest, DepreciationVariantByHandAndByCaller)
{
    EXPECT_EQ(BuildSummaryLines(hjg()), (std::vector<std::string>{
                                            "【連動元情報】",
                                            " 会社名        : ㈱ドロメル商事～本店～",
                                            " 会計年度      : 25 期",
                                            " 会計期間      : 2024年4月1日 ～ 2025年3月31日",
                                            "",
                                            "【中間ﾌｧｲﾙ】",
                                            " /home/u/out/hj.xml",
                                        }));
    SummaryFacts caller = hjg();
    caller.byCaller = true;
    caller.fiscalTerm = 0;
    EXPECT_EQ(BuildSummaryLines(caller), (std::vector<std::string>{
                                              "【連動元情報】",
                                              " 会社名        : ㈱ドロメル商事～本店～",
                                              " 会計年度      : - 期",
                                              " 会計期間      : 2024年4月1日 ～ 2025年3月31日",
                                          }));
}

TEST(WizardSummaryTest, OutputNameWithoutFolderGoesToTheDocuments)
{
    SummaryFacts f = hjg();
    f.outputPath = "hj.xml";
    EXPECT_EQ(BuildSummaryLines(f).back(), " /home/u/Documents/hj.xml");
}

TEST(WizardSummaryTest, PeriodSectionOfTheOtherVariants)
{
    struct Case {
        const char* name;
        Variant variant;
        int start, end, last, tax;
        std::vector<std::string> section;
    } cases[] = {
        {"full year", Variant::HJ, 0, 15, 15, 0,
         {"【計算条件】", " 計算対象期間  : 2024年4月 ～ 25年3月", " 消費税計算区分: 税込み"}},
        {"first half, tax excluded", Variant::RC, 0, 7, 15, 1,
         {"【計算条件】", " 計算対象期間  : 2024年4月 ～ 24年9月", " 消費税計算区分: 税抜き"}},
        {"one month", Variant::UG, 5, 5, 15, 0,
         {"【計算条件】", " 計算対象期間  : 2024年8月", " 消費税計算区分: 税込み"}},
        {"short year ends in its closing cell", Variant::UG_G, 0, 7, 7, 0,
         {"【計算条件】", " 計算対象期間  : 2024年4月 ～ 24年9月", " 消費税計算区分: 税込み"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SummaryFacts f = hjg();
        f.variant = c.variant;
        f.startCell = c.start;
        f.endCell = c.end;
        f.lastSelectable = c.last;
        f.taxChoice = c.tax;
        const auto lines = BuildSummaryLines(f);
        const auto at = std::find(lines.begin(), lines.end(), "【計算条件】");
        ASSERT_NE(at, lines.end());
        EXPECT_EQ(std::vector<std::string>(at, at + 3), c.section);
    }
}

TEST(WizardSummaryTest, RestrictionsOfHjAndSy)
{
    SummaryFacts hj = hjg();
    hj.variant = Variant::HJ;
    EXPECT_EQ(BuildSummaryLines(hj).back(), " １）個別注記表は対応しておりません。");

    SummaryFacts sy = hjg();
    sy.variant = Variant::SY;
    sy.formatCode = "SY13";
    auto lines = BuildSummaryLines(sy);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), " 仕入税額計算  : 原則方式"), 1);
    EXPECT_EQ(lines.back(), " ２）付表２の項目⑩、⑪の金額については連動をおこないません。");
    EXPECT_EQ(std::find(lines.begin(), lines.end(), " 消費税計算区分: 税込み"), lines.end())
        << "SY shows no tax choice";

    sy.formatCode = "SY26";
    lines = BuildSummaryLines(sy);
    EXPECT_EQ(lines.back(), " ３）付表２の項目⑪の金額については連動をおこないません。");

    sy.simplifiedTax = 1;
    sy.accumulationFlag = 1;
    sy.entityKind = 2;
    lines = BuildSummaryLines(sy);
    EXPECT_EQ(lines.back(), " １）「課税標準額に対する消費税額の計算の特例の適用」には対応しておりません。");
    EXPECT_NE(std::find(lines.begin(), lines.end(), " 法人個人区分  : 個人"), lines.end());
    EXPECT_NE(std::find(lines.begin(), lines.end(), " 課税区分      : 簡易"), lines.end());
    EXPECT_NE(std::find(lines.begin(), lines.end(), " 売上税額計算  : 積上方式"), lines.end());
    EXPECT_EQ(std::find(lines.begin(), lines.end(), " 仕入税額計算  : 積上方式"), lines.end());
}

TEST(WizardSummaryTest, IncomeKindOfIncomeTax)
{
    SummaryFacts st = hjg();
    st.variant = Variant::ST;
    st.incomeKind = 3;
    const auto lines = BuildSummaryLines(st);
    EXPECT_NE(std::find(lines.begin(), lines.end(), " 所得種類      : 不動産所得用"), lines.end());
}

TEST(WizardPageRulesTest, IncomeKindOfTheDataSet)
{
    struct Case {
        int entity, business, income;
    } cases[] = {{1, 1, 0}, {3, 1, 0}, {2, 1, 1}, {2, 2, 3}, {2, 3, 1}, {2, 4, 4}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.entity << "/" << c.business);
        EXPECT_EQ(IncomeKindOf(c.entity, c.business), c.income);
    }
}

TEST(WizardPageRulesTest, OutputPathChecks)
{
    struct Case {
        const char* name;
        const char* path;
        int platformMajor;
        OutputPathProblem problem;
    } cases[] = {
        {"a file in a folder", "/home/u/hj.xml", 10, OutputPathProblem::None},
        {"a bare name", "hj.xml", 10, OutputPathProblem::None},
        {"empty", "", 10, OutputPathProblem::NoFileName},
        {"blank", "   ", 10, OutputPathProblem::NoFileName},
        {"a folder with a trailing separator", "/home/u/", 10, OutputPathProblem::NoFileName},
        {"a folder and a dot", "/home/u/.", 10, OutputPathProblem::NoFileName},
        {"directly in the system root", "/hj.xml", 10, OutputPathProblem::SystemDriveRoot},
        {"the system root written twice", "//hj.xml", 10, OutputPathProblem::SystemDriveRoot},
        {"the system root on an older platform", "/hj.xml", 5, OutputPathProblem::None},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CheckOutputPath(c.path, "/", c.platformMajor), c.problem);
    }
}

TEST(OutputPathTest, AFileThatCannotBeWrittenIsRefusedWithItsFolder)
{
    namespace fs = std::filesystem;
    const rendo::test::TempFolder root;
    fs::create_directories(root / "out" / "taken.xml");
    rendo::test::writeBytes(root / "plain", "x");
    fs::create_directories(root / "locked");
    fs::permissions(root / "locked", fs::perms::owner_read | fs::perms::owner_exec);
    const struct {
        const char* name;
        fs::path file;
        std::string expected; // empty: may be written
    } cases[] = {
        {"a new file in an existing folder", root / "out" / "hj.xml", ""},
        {"an existing file", root / "plain", ""},
        {"a folder that does not exist", root / "typo" / "hj.xml",
         "中間ファイルを保存するフォルダがありません。\r" + (root / "typo").string()},
        {"a file where the folder should be", root / "plain" / "hj.xml",
         "中間ファイルを保存するフォルダがありません。\r" + (root / "plain").string()},
        {"a folder's name", root / "out" / "taken.xml",
         "中間ファイルとして指定された名前はフォルダです。ファイル名を指定して下さい。\r" +
             (root / "out" / "taken.xml").string()},
        {"a folder that takes no files", root / "locked" / "hj.xml",
         ::geteuid() == 0 ? std::string() // the superuser writes anywhere
                          : "中間ファイルを保存するフォルダに書き込めません(" +
                                std::generic_category().message(EACCES) + ")。\r" + (root / "locked").string()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(OutputFolderRefusal(c.file), c.expected);
    }
    fs::permissions(root / "locked", fs::perms::owner_all);
}

TEST(CallerArgumentTest, CommandLines)
{
    struct Case {
        const char* name;
        std::vector<std::string> args;
        CommandLineKind kind;
        CallerArgument caller;
    } cases[] = {
        {"no argument", {}, CommandLineKind::ByHand, {}},
        {"four fields", {"1234,1025,3,/tmp/hj.xml"}, CommandLineKind::ByCaller, {1234, 1025, 3, "/tmp/hj.xml"}},
        {"empty file field", {"1234,1025,3,"}, CommandLineKind::ByCaller, {1234, 1025, 3, ""}},
        {"missing fields", {"1234"}, CommandLineKind::ByCaller, {1234, 0, 0, ""}},
        {"a path with commas", {"9,1,2,/tmp/a,b.xml"}, CommandLineKind::ByCaller, {9, 1, 2, "/tmp/a,b.xml"}},
        {"two arguments", {"1,2,3,a", "x"}, CommandLineKind::Invalid, {}},
        {"a handle that is no number", {"abc,1,2,a"}, CommandLineKind::Invalid, {}},
        {"a message number out of range", {"1,-5,2,a"}, CommandLineKind::Invalid, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const CommandLine cl = ParseCommandLine(c.args);
        EXPECT_EQ(cl.kind, c.kind);
        if (c.kind == CommandLineKind::ByCaller) {
            EXPECT_EQ(cl.caller, c.caller);
        }
    }
}

TEST(FinishMessagesTest, SuccessCountsTheSchedulesAndListsWhatWasLeftOut)
{
    EXPECT_EQ(CreatedMessage({}, {}), "中間ファイルが作成されました。\r") << "nothing counted: the line alone";
    EXPECT_EQ(CreatedMessage({3, 2, 1, 0, 4, 5}, {}),
              "中間ファイルが作成されました。\r"
              "\r【別表ごとの資産の件数】"
              "\r別表十六（一）定額法：3件"
              "\r別表十六（二）定率法：2件"
              "\r別表十六（四）リース期間定額法：1件"
              "\r別表十六（六）繰延資産：0件"
              "\r別表十六（七）少額減価償却資産：4件"
              "\r別表十六（八）一括償却資産：5件"
              "\r合計：15件");

    std::vector<LeftOutAsset> leftOut;
    for (int i = 1; i <= 22; ++i)
        leftOut.push_back({i, "K-" + std::to_string(i), "機械" + std::to_string(i), "科目が見つかりません"});
    const std::string text = CreatedMessage({1, 0, 0, 0, 0, 0}, leftOut);
    EXPECT_NE(text.find("\r\r【中間ファイルに含まれなかった資産】22件\rREC 1　管理番号 K-1　機械1（科目が見つかりません）"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("REC 20　管理番号 K-20"), std::string::npos);
    EXPECT_EQ(text.find("REC 21　"), std::string::npos) << "twenty lines at most";
    EXPECT_EQ(text.substr(text.size() - 12), "\rほか 2件");
}

TEST(FinishMessagesTest, AFailureIsOneTextWithWhatFailed)
{
    EXPECT_EQ(FailedMessage({}), "中間ファイルの作成に失敗しました。\r");
    EXPECT_EQ(FailedMessage({"取得年月が設定されていません。\rREC 5\r", "", "二つ目"}),
              "中間ファイルの作成に失敗しました。\r\r取得年月が設定されていません。\rREC 5\r\r二つ目\r");

    const rendo::exporter::XmlUnmappableCharError unmappable("character ...", U'\U0001F600');
    EXPECT_EQ(RunFailureText(unmappable, "/out/x.xml"),
              "Shift_JISで表せない文字「\U0001F600」(U+1F600)が含まれているため、中間ファイルに書き出せませんでした。");
    EXPECT_EQ(RunFailureText(rendo::exporter::XmlSaveError("XML text too long"), "/out/x.xml"),
              "中間ファイルの内容をXMLとして書き出せませんでした。");
    const std::system_error full(ENOSPC, std::generic_category(), "cannot write /out/.x.xml.q");
    EXPECT_EQ(RunFailureText(full, "/out/x.xml"),
              "ファイルを保存できませんでした。\r/out/x.xml\r" + std::generic_category().message(ENOSPC));
}

} // namespace
