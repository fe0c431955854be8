/*
 * Tests the logon window end to end against a demo installation's system database. Each test shows
 * a TLogonBox over a TDM that has not connected yet, fills in code and password, and clicks OK. It
 * then checks the messages shown, the window's result and visibility, the operator fields the
 * logon writes into TSystemDef, and the LOGONUSERLIST rows. Helpers open their own attachment to
 * the system database to seed or read rows beside the module. The client settings ini is rewritten
 * before a box is created to pick the connection mode and server details. Other tests cover the
 * administrator password reset, the server settings window and whether every text fits its
 * control.
 */
#include "select/LogonBox.h"

#include "demo/DemoInstallation.h"
#include "controls/MessageBoxUserMessages.h"
#include "data/firebird/Cursor.h"
#include "data/firebird/Statement.h"
#include "data/firebird/Transaction.h"
#include "platform/IniFile.h"
#include "select/AppIniCreateBox.h"
#include "select/MessageRecorder.h"
#include "support/TempFolder.h"
#include "support/TestDatabases.h"

#include <QApplication>
#include <QKeySequence>
#include <QAbstractButton>
#include <QLabel>
#include <QPixmap>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QShortcut>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

using namespace rendo::select;
using rendo::demo::DemoReport;
using rendo::data::DataMode;
using rendo::data::DialogType;
using rendo::platform::IniFile;
using rendo::test::ScopedEnv;
using rendo::test::TempFolder;
namespace fb = rendo::firebird;
namespace fs = std::filesystem;

namespace {

constexpr const char* kAppTitle = "Orvinel連動コンポーネント";
constexpr const char* kComputer = "TESTPC";
constexpr const char* kInstallPassword = "install-9999";

// One LOGONUSERLIST row. The defaulted == lets vectors of rows be compared directly.
struct LogonRow {
    std::int32_t opcode;
    std::int32_t groupId;
    std::int32_t operatorCode;
    std::string pcName;
    bool operator==(const LogonRow&) const = default;
};

// gtest finds this overload by argument-dependent lookup and uses it to print rows when a
// comparison fails.
void PrintTo(const LogonRow& r, std::ostream* os)
{
    *os << "{" << r.opcode << "," << r.groupId << "," << r.operatorCode << "," << r.pcName << "}";
}

// A demo installation with its system database, a system record as the
// start-up leaves it, and the database module over it.
class LogonBoxTest : public ::testing::Test {
protected:
    TempFolder root;
    ScopedEnv appData{"RENDO_COMMON_APPDATA", (root / "common").string()};
    ScopedEnv registry{"RENDO_REGISTRY", (root / "registry.ini").string()};
    ScopedEnv documents{"RENDO_DOCUMENTS", (root / "docs").string()};
    DemoReport demo;
    rendo::data::TSystemDef sys;
    rendo::test::MessageRecorder messages;
    rendo::controls::MessageBoxUserMessages userMessages;
    std::unique_ptr<rendo::data::TDM> dm;
    // Kept as members so that each test can pass a changed copy, for example with no reset key, to
    // shownBox.
    rendo::settings::ProgramSettings program{"SYSDBA", "unused"};
    LogonSettings logon{"Ctrl+Shift+F12", kInstallPassword};

    void SetUp() override
    {
        rendo::demo::DemoOptions o;
        o.root = root / "common";
        o.registryFile = root / "registry.ini";
        o.sqlFolder = RENDO_SQL_DIR;
        o.settings = program;
        o.companies = 1;
        o.assets = 0;
        const fs::path empty = root / "empty";
        rendo::test::createSystemDatabase(empty / "system.fdb");
        rendo::test::createDataSetDatabase(empty / "current.fdb", true);
        rendo::test::createDataSetDatabase(empty / "older.fdb", false);
        o.emptyDatabases = rendo::demo::DemoEmptyDatabases{empty / "system.fdb", empty / "current.fdb", empty / "older.fdb"};
        demo = rendo::demo::BuildDemoInstallation(o);

        // Keys in this group are 10000 × 10000 + code, so operator 10 has key 100000010, which
        // matches the rows the tests insert and expect.
        sys.GroupId = 10000;
        sys.DataFolder = demo.dataFolder;
        sys.LogFolder = demo.dataFolder / "log";
        sys.ClientIniFile = demo.clientSettingsFile;
        sys.ComputerName = kComputer;
        sys.AppTitle = kAppTitle;
        // The mode and operator fields of sys are left unset here; they are filled in by creating
        // the box and by a successful logon.
        dm = std::make_unique<rendo::data::TDM>(sys, rendo::data::DatabaseFileNames{}, userMessages);
    }

    void TearDown() override
    {
        dm.reset();
    }

    std::unique_ptr<TLogonBox> shownBox(LogonSettings settings)
    {
        // The box takes the settings by value, so a test's variant leaves the fixture's logon
        // untouched.
        auto box = std::make_unique<TLogonBox>(*dm, program, std::move(settings));
        box->show();
        return box;
    }
    std::unique_ptr<TLogonBox> shownBox() { return shownBox(logon); }

    // Uses setText rather than key events, so the code can hold characters that typing would not
    // allow, as one refusal case relies on.
    static void logOn(TLogonBox& box, const char* code, const char* password)
    {
        box.CodeEdit()->setText(QString::fromUtf8(code));
        box.PasswordEdit()->setText(QString::fromUtf8(password));
        box.OkButton()->click();
    }

    void writeClientSetting(const char* section, const char* key, const char* value)
    {
        // Opens, writes and saves the file on each call, so a box created afterwards reads the new
        // value.
        IniFile ini(demo.clientSettingsFile);
        ini.writeString(section, key, value);
        ini.save();
    }

    // Statements straight on the system database, beside the module.
    void execute(const std::string& sql)
    {
        // A separate attachment, committed before returning, so the module's own connection sees
        // the change.
        auto db = fb::Attachment::attach(rendo::test::embeddedParams(demo.systemDatabase));
        fb::Transaction tr(db);
        fb::executeScript(db, tr, sql);
        tr.commit();
    }

    std::vector<LogonRow> logonRows()
    {
        auto db = fb::Attachment::attach(rendo::test::embeddedParams(demo.systemDatabase));
        fb::Transaction tr(db);
        fb::Statement st(db, tr, "SELECT OPCODE,GROUPID,OPERATORCODE,PCNAME FROM LOGONUSERLIST ORDER BY OPCODE,PCNAME");
        std::vector<LogonRow> rows;
        // Ordered by OPCODE and then PCNAME, so comparisons do not depend on insertion order.
        for (auto c = st.openCursor(tr); c.fetch();)
            rows.push_back({c.row().asInt(0), c.row().asInt(1), c.row().asInt(2), c.row().asString(3)});
        tr.commit();
        return rows;
    }

    // PASWORD, OPNAME, JOBLEVEL, DATAPAS, JIMUSHO, OKINIIRI, KANSA of one operator; empty when missing.
    std::vector<std::string> operatorRow(int code)
    {
        auto db = fb::Attachment::attach(rendo::test::embeddedParams(demo.systemDatabase));
        fb::Transaction tr(db);
        fb::Statement st(db, tr,
                         "SELECT PASWORD,OPNAME,JOBLEVEL,DATAPAS,JIMUSHO,OKINIIRI,KANSA FROM OPERATOR "
                         "WHERE GROUPID=10000 AND OPCODE=:OPCODE");
        st.setInt("OPCODE", code);
        std::vector<std::string> row;
        // Each matching row appends its seven columns as strings; when nothing matches, the vector
        // stays empty.
        for (auto c = st.openCursor(tr); c.fetch();)
            for (std::size_t i = 0; i < 7; ++i)
                row.push_back(c.row().asString(i));
        tr.commit();
        return row;
    }

    // Moving the file away makes any attempt to connect fail as if the database were missing.
    void removeSystemDatabase() { fs::rename(demo.systemDatabase, root / "away.fdb"); }

    static std::string formatted(const char* pattern, const std::string& value)
    {
        std::string s = pattern;
        // Replaces the first '%' and the character after it, such as a %s placeholder, with value.
        // If the pattern has no '%', find returns npos and replace throws std::out_of_range.
        s.replace(s.find('%'), 2, value);
        return s;
    }
};

TEST_F(LogonBoxTest, CodesBelowTenAreRefusedBeforeAnyDatabaseAccess)
{
    removeSystemDatabase();  // any attempt to connect would say so
    auto box = shownBox();
    // Empty, zero, single digits and a zero-padded 9 all count as codes below ten.
    for (const char* code : {"", "0", "1", "9", "0009"}) {
        SCOPED_TRACE(code);
        messages.shown.clear();
        // Focus is cleared first, so the check below shows that the refusal itself puts focus back
        // on the code edit.
        box->CodeEdit()->clearFocus();
        logOn(*box, code, "");
        // Each one is refused with the wrong-code message as an error, and the module never
        // attaches.
        EXPECT_EQ(messages.texts(), std::vector<std::string>{kMsgWrongCode});
        EXPECT_EQ(messages.shown.front().type, DialogType::Error);
        EXPECT_FALSE(dm->IBDatabaseDEF.isAttached());
        EXPECT_TRUE(box->isVisible()) << "the window stays for another try";
        EXPECT_EQ(box->focusWidget(), box->CodeEdit());
    }
}

TEST_F(LogonBoxTest, RefusalsKeepTheWindowOpenAndRecordNoOne)
{
    // Operator 11 is logged on at another computer.
    execute("INSERT INTO LOGONUSERLIST(OPCODE,GROUPID,OPERATORCODE,PCNAME) VALUES(100000011,10000,11,'OTHERPC')");
    struct Case {
        const char* name;
        const char* code;
        const char* password;
        const char* message;
    } cases[] = {
        {"wrong password", "10", "yamada", kMsgWrongCode},
        {"password with a trailing blank", "10", "yamada10 ", kMsgWrongCode},
        {"unknown operator", "77", "x", kMsgWrongCode},
        {"password without Shift_JIS code", "10", "yamada10\xF0\x9F\x98\x80", kMsgWrongCode},
        {"code with letters set from outside", "1a0", "yamada10", kMsgWrongCode},
        {"logged on elsewhere", "11", "sato11", kMsgAlreadyLoggedOn},
    };
    auto box = shownBox();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        messages.shown.clear();
        logOn(*box, c.code, c.password);
        EXPECT_EQ(messages.texts(), std::vector<std::string>{c.message});
        EXPECT_TRUE(box->isVisible());
        EXPECT_EQ(box->result(), QDialog::Rejected);
        // Refused attempts fill in no operator, so the key stays 0.
        EXPECT_EQ(sys.OperatorKey, 0);
    }
    // The seeded row is the only one left, so no refusal added or removed a logon.
    EXPECT_EQ(logonRows(), (std::vector<LogonRow>{{100000011, 10000, 11, "OTHERPC"}}));
}

TEST_F(LogonBoxTest, AnAdmittedOperatorIsRecorded)
{
    struct Case {
        const char* code;
        const char* password;
        std::int32_t key;
        const char* name;
        std::int32_t jobLevel;
        bool office;
    } cases[] = {
        {"10", "yamada10", 100000010, "山田　太郎", 5, true},
        {"012", "suzuki12", 100000012, "鈴木　一郎", 3, false},
        {"9999", "admin9999", 100009999, "管理者", 9, true},
    };
    std::vector<LogonRow> expectedRows;
    // The cases share one database, so each admitted operator adds a row and earlier rows remain.
    // After the second case, for example, the rows have keys 100000010 and 100000012.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        auto box = shownBox();
        logOn(*box, c.code, c.password);
        EXPECT_TRUE(messages.shown.empty()) << messages.last();
        EXPECT_EQ(box->result(), QDialog::Accepted);
        EXPECT_FALSE(box->isVisible());
        EXPECT_EQ(sys.Mode, DataMode::StandAlone);
        EXPECT_EQ(sys.OperatorKey, c.key);
        EXPECT_EQ(sys.OperatorName, c.name);
        EXPECT_EQ(sys.JobLevel, c.jobLevel);
        EXPECT_EQ(sys.OfficeOperator, c.office);
        EXPECT_TRUE(dm->IBDatabaseDEF.isAttached()) << "the system database stays open for the run";
        // OPERATORCODE is the key minus 100000000, so typing 012 records 12.
        expectedRows.push_back({c.key, 10000, c.key - 100000000, kComputer});
        EXPECT_EQ(logonRows(), expectedRows);
        // A stand-alone logon writes CONNECT=0 back to the client settings.
        EXPECT_EQ(IniFile(demo.clientSettingsFile).readString("APPLICATION", "CONNECT"), "0");
    }
}

TEST_F(LogonBoxTest, ALogonLeftBehindByThisComputerIsReplaced)
{
    // Seeds a row for this operator from the same computer name written in lower case. After logon
    // there is exactly one row, carrying the configured name, so the old row was matched without
    // regard to case and replaced.
    execute("INSERT INTO LOGONUSERLIST(OPCODE,GROUPID,OPERATORCODE,PCNAME) VALUES(100000010,10000,10,'testpc')");
    auto box = shownBox();
    logOn(*box, "10", "yamada10");
    EXPECT_EQ(box->result(), QDialog::Accepted) << messages.last();
    EXPECT_EQ(logonRows(), (std::vector<LogonRow>{{100000010, 10000, 10, kComputer}}));
}

TEST_F(LogonBoxTest, AnAnswerTheProgramDoesNotKnowAdmitsNobody)
{
    // Replaces the check procedure with one that returns NUM -2. The message must quote that
    // number, and nobody is admitted.
    execute("ALTER PROCEDURE LOGONUSERTEST (PCNAME VARCHAR(64), GROUPID INTEGER, OPCODE INTEGER, "
            "APPVERSION INTEGER, PASWORD VARCHAR(64)) RETURNS (NUM INTEGER, LOGINCODE INTEGER, JOBLEVEL INTEGER) "
            "AS BEGIN NUM = -2; LOGINCODE = 10; JOBLEVEL = 9; SUSPEND; END");
    auto box = shownBox();
    logOn(*box, "10", "yamada10");
    EXPECT_EQ(messages.texts(), std::vector<std::string>{"ログインできませんでした。\r(ログイン判定の結果:-2)"});
    EXPECT_TRUE(box->isVisible());
    EXPECT_EQ(sys.OperatorKey, 0);
}

TEST_F(LogonBoxTest, ADatabaseErrorAfterConnectingEndsTheWindow)
{
    // Dropping the procedure makes the logon fail after connecting. The window then closes as
    // rejected, the transaction is rolled back, and the error is logged with the method's name.
    execute("DROP PROCEDURE LOGONUSERTEST");
    auto box = shownBox();
    logOn(*box, "10", "yamada10");
    ASSERT_EQ(messages.shown.size(), 1u);
    const std::string expected = formatted(kMsgLogonFailed, kAppTitle);
    EXPECT_EQ(messages.last().substr(0, expected.size()), expected);
    EXPECT_EQ(box->result(), QDialog::Rejected);
    EXPECT_FALSE(box->isVisible());
    EXPECT_FALSE(dm->IBTransactionDEF.InTransaction()) << "rolled back";
    const std::string log = rendo::test::readBytes(sys.LogFolder / "ErrFbAccess.log");
    EXPECT_NE(log.find("Error=TLogonBox.OKBtnClick ["), std::string::npos) << log;
}

TEST_F(LogonBoxTest, ClientServerModeNeedsTheServerSettings)
{
    // Selects client/server mode through the ini; each case then leaves one server setting blank.
    // A host of two blanks counts as missing.
    writeClientSetting("APPLICATION", "CONNECT", "1");
    struct Case {
        const char* name;
        const char* host;
        const char* folder;
        std::string message;
    } cases[] = {
        {"no computer name", "  ", "/srv/zevivorezez/data",
         std::string(kMsgNoServerName) + kMsgServerSettingsHint},
        {"no data folder", "dbsrv", "", std::string(kMsgNoServerDataPath) + kMsgServerSettingsHint},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        writeClientSetting("SERVER", "HOSTNAME", c.host);
        writeClientSetting("SERVER", "SYSDIR", c.folder);
        messages.shown.clear();
        auto box = shownBox();
        ASSERT_TRUE(box->ClientServerButton()->isChecked());
        logOn(*box, "10", "yamada10");
        EXPECT_EQ(messages.texts(), std::vector<std::string>{c.message});
        EXPECT_FALSE(dm->IBDatabaseDEF.isAttached()) << "no connection attempted";
        EXPECT_TRUE(box->isVisible());
    }
}

TEST_F(LogonBoxTest, TheLastModeIsPreselectedAndTheButtonsFollowTheMode)
{
    struct Case {
        const char* connect;
        bool clientServer;
    } cases[] = {{"0", false}, {"1", true}, {"", false}, {"2", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.connect);
        writeClientSetting("APPLICATION", "CONNECT", c.connect);
        auto box = shownBox();
        EXPECT_EQ(box->ClientServerButton()->isChecked(), c.clientServer);
        EXPECT_EQ(box->StandAloneButton()->isChecked(), !c.clientServer);
        EXPECT_EQ(box->ServerSettingsButton()->isEnabled(), c.clientServer);
        EXPECT_EQ(sys.Mode, c.clientServer ? DataMode::ClientServer : DataMode::StandAlone);
    }
    auto box = shownBox();
    // Clicking a mode button changes sys.Mode at once and enables server settings only in
    // client/server mode.
    box->ClientServerButton()->click();
    EXPECT_EQ(sys.Mode, DataMode::ClientServer);
    EXPECT_TRUE(box->ServerSettingsButton()->isEnabled());
    box->StandAloneButton()->click();
    EXPECT_EQ(sys.Mode, DataMode::StandAlone);
    EXPECT_FALSE(box->ServerSettingsButton()->isEnabled());
}

TEST_F(LogonBoxTest, ConnectionFailuresListTheLikelyCauses)
{
    const std::string standAlone = "ログイン処理に失敗しました。以下の理由が考えられます。\r"
                                   "１）データファイルが見つからない。\r"
                                   "２）別のプロセスがデータファイルを使用中。";
    const std::string clientServer =
        "ログイン処理に失敗しました。以下の理由が考えられます。\r"
        "１）サーバー上でFireBirdサービスが起動しているか確認して下さい。\r"
        "２）ログイン画面の[サーバー設定]ボタンを押して正しい情報が設定されているか確認して下さい。\r"
        "３）Windowsファイヤーウォール(市販のセキュリティソフト含む)が有効の場合は、"
        "このアプリケーションがサーバーと通信できる状態か確認して下さい。";
    {
        SCOPED_TRACE("stand-alone, file missing");
        removeSystemDatabase();
        auto box = shownBox();
        logOn(*box, "10", "yamada10");
        EXPECT_EQ(messages.texts(), std::vector<std::string>{standAlone});
        EXPECT_TRUE(box->isVisible());
    }
    {
        SCOPED_TRACE("client/server, nothing listens");
        messages.shown.clear();
        writeClientSetting("APPLICATION", "CONNECT", "1");
        // The loopback host with port 1, where nothing is expected to listen, so the connection
        // fails in client/server form.
        writeClientSetting("SERVER", "HOSTNAME", "127.0.0.1/1");
        writeClientSetting("SERVER", "SYSDIR", "/srv/zevivorezez/data");
        auto box = shownBox();
        logOn(*box, "10", "yamada10");
        EXPECT_EQ(messages.texts(), std::vector<std::string>{clientServer});
        EXPECT_TRUE(box->isVisible());
    }
}

TEST_F(LogonBoxTest, AnotherConnectionFailureShowsTheEngineText)
{
    // Overwrites the database with 8192 bytes of 'x', giving a file that exists but cannot be
    // opened. The message then starts with a fixed prefix followed by the engine's error details.
    rendo::test::writeBytes(demo.systemDatabase, std::string(8192, 'x'));
    auto box = shownBox();
    logOn(*box, "10", "yamada10");
    ASSERT_EQ(messages.shown.size(), 1u);
    const std::string text = messages.last();
    // rfind at position 0 tests that the text starts with the prefix.
    EXPECT_EQ(text.rfind("財務システムデータベースの接続処理に失敗しました。\r[例外内容]\r(IBXエラーコード:", 0), 0u)
        << text;
    EXPECT_TRUE(box->isVisible());
}

TEST_F(LogonBoxTest, KeyboardFollowsTheForm)
{
    auto box = shownBox();
    // Non-digits are dropped as they are typed; ten more digits then stop at nine characters in
    // all.
    QTest::keyClicks(box->CodeEdit(), "1a2-3");
    EXPECT_EQ(box->CodeEdit()->text().toStdString(), "123") << "digits only";
    QTest::keyClicks(box->CodeEdit(), "4567890123");
    EXPECT_EQ(box->CodeEdit()->text().size(), 9);
    EXPECT_EQ(box->PasswordEdit()->maxLength(), 16);
    EXPECT_EQ(box->PasswordEdit()->echoMode(), QLineEdit::Password);

    // Return moves focus forward and submits nothing: no message appears and the window stays
    // open.
    QTest::keyClick(box->CodeEdit(), Qt::Key_Return);
    EXPECT_EQ(box->focusWidget(), box->PasswordEdit());
    QTest::keyClick(box->PasswordEdit(), Qt::Key_Return);
    EXPECT_EQ(box->focusWidget(), box->OkButton());
    EXPECT_TRUE(messages.shown.empty()) << "ENTER only moves the focus";
    EXPECT_TRUE(box->isVisible());
    EXPECT_EQ(box->TitleLabel()->text().toStdString(), std::string(kAppTitle) + " を利用するには、");
}

TEST_F(LogonBoxTest, TheAdministratorResetSetsTheInstallationPassword)
{
    // Each case gives the administrator row after a reset. When the row was missing, the reset
    // creates it, with a different name and JIMUSHO 0 instead of 1.
    struct Case {
        const char* name;
        const char* before;
        std::vector<std::string> after;
    } cases[] = {
        {"administrator present", "UPDATE OPERATOR SET PASWORD='forgotten' WHERE OPCODE=9999",
         {kInstallPassword, "管理者", "9", "", "1", "0", "0"}},
        {"administrator missing", "DELETE FROM OPERATOR WHERE OPCODE=9999",
         {kInstallPassword, "システムユーザー", "9", "", "0", "0", "0"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        execute(c.before);
        messages.shown.clear();
        auto box = shownBox();
        EXPECT_TRUE(box->ResetAdministratorPassword());
        EXPECT_EQ(messages.texts(), std::vector<std::string>{kMsgPasswordReset});
        EXPECT_EQ(messages.shown.front().type, DialogType::Information);
        // The reset opens the database for itself and closes it again afterwards.
        EXPECT_FALSE(dm->IBDatabaseDEF.isAttached()) << "closed again";
        EXPECT_EQ(operatorRow(9999), c.after);
        EXPECT_EQ(operatorRow(10)[0], "yamada10") << "nobody else changes";

        // The new password must admit the administrator with job level 9; the logon is deleted
        // before the next case resets again.
        logOn(*box, "9999", kInstallPassword);
        EXPECT_EQ(box->result(), QDialog::Accepted) << messages.last();
        EXPECT_EQ(sys.JobLevel, 9);
        dm->DeleteLogonInfo();
    }
}

TEST_F(LogonBoxTest, TheMaintenanceKeyStartsTheReset)
{
    execute("UPDATE OPERATOR SET PASWORD='forgotten' WHERE OPCODE=9999");
    auto box = shownBox();
    ASSERT_NE(box->ResetShortcut(), nullptr);
    EXPECT_EQ(box->ResetShortcut()->key(), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_F12));
    // The shortcut fires only while its window is active, so the box is activated and waited for
    // before the key is sent.
    QApplication::setActiveWindow(box.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(box.get()));
    QTest::keyClick(box->CodeEdit(), Qt::Key_F12, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(messages.texts(), std::vector<std::string>{kMsgPasswordReset});
    EXPECT_EQ(operatorRow(9999)[0], kInstallPassword);
}

TEST_F(LogonBoxTest, AResetNeedsAKeyAndAPasswordThatCanBeTyped)
{
    // No key, an empty password, and a 17-character password each leave the reset off: no shortcut
    // is created, and a direct call returns false without any message.
    for (const LogonSettings& s : {LogonSettings{"", kInstallPassword}, LogonSettings{"Ctrl+Shift+F12", ""},
                                   LogonSettings{"Ctrl+Shift+F12", "seventeen-letters"}}) {
        SCOPED_TRACE(s.AdminInstallPassword);
        auto box = shownBox(s);
        EXPECT_EQ(box->ResetShortcut(), nullptr);
        EXPECT_FALSE(box->ResetAdministratorPassword());
    }
    EXPECT_TRUE(messages.shown.empty());
    EXPECT_EQ(operatorRow(9999)[0], "admin9999");
}

TEST_F(LogonBoxTest, AResetWithoutTheDatabaseSaysWhatToCheck)
{
    // Without the database, the reset fails and shows its own connect message.
    removeSystemDatabase();
    auto box = shownBox();
    EXPECT_FALSE(box->ResetAdministratorPassword());
    EXPECT_EQ(messages.texts(), std::vector<std::string>{kMsgResetConnectFailed});
}

TEST_F(LogonBoxTest, AFailedUpdateIsReportedAndChangesNothing)
{
    // A check constraint rejecting the installation password makes the update fail. Nothing
    // changes, the database is closed, the failure is logged, and the password text never appears
    // in the log.
    execute("ALTER TABLE OPERATOR ADD CONSTRAINT CK_NOT_THIS CHECK (PASWORD <> 'install-9999')");
    auto box = shownBox();
    EXPECT_FALSE(box->ResetAdministratorPassword());
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.last().rfind(kMsgPasswordUpdateFailed, 0), 0u) << messages.last();
    EXPECT_EQ(operatorRow(9999)[0], "admin9999");
    EXPECT_FALSE(dm->IBDatabaseDEF.isAttached());
    const std::string log = rendo::test::readBytes(sys.LogFolder / "ErrFbAccess.txt");
    EXPECT_NE(log.find("Error=TLogonBox.UpdatePassword ["), std::string::npos) << log;
    EXPECT_EQ(log.find(kInstallPassword), std::string::npos) << "the password is never logged";
}

TEST_F(LogonBoxTest, AWindowThatCannotBeUsedIsNotShown)
{
    // Without a client ini path the box is not usable, and RunLogon returns false instead of
    // showing it.
    sys.ClientIniFile.clear();
    TLogonBox box(*dm, program, logon);
    EXPECT_FALSE(box.Usable());
    EXPECT_FALSE(RunLogon(*dm, program, logon, nullptr));
}

TEST_F(LogonBoxTest, ServerSettingsOpensTheServerWindowOverTheLogon)
{
    writeClientSetting("APPLICATION", "CONNECT", "1");
    writeClientSetting("SERVER", "HOSTNAME", "dbsrv");
    auto box = shownBox();
    QWidget* opened = nullptr;
    // The timer fires inside the modal loop that the click opens; it records the active modal
    // widget and closes it so that click returns.
    QTimer::singleShot(0, [&] {
        opened = QApplication::activeModalWidget();
        if (opened)
            opened->close();
    });
    box->ServerSettingsButton()->click();
    EXPECT_EQ(opened, box->ServerSettingsBox());
    EXPECT_EQ(opened->parentWidget(), box.get());
    // Opening the server window puts HOSTNAME from the ini into sys.ServerName.
    EXPECT_EQ(sys.ServerName, "dbsrv");
}

// Every text fits its control; with RENDO_SCREENSHOT_DIR set the two
// windows are also saved there for the documentation.
TEST_F(LogonBoxTest, WindowsShowEveryTextWhole)
{
    writeClientSetting("SERVER", "HOSTNAME", "dbsrv");
    writeClientSetting("SERVER", "SYSDIR", "/srv/zevivorezez/data");
    auto box = shownBox();
    box->CodeEdit()->setText("10");
    box->PasswordEdit()->setText("yamada10");
    TAppIniCreateBox* server = box->ServerSettingsBox();
    // Fixed drive choices and client/server mode make the server window's content independent of
    // the machine it runs on.
    server->SetDriveChoices({"/", "/home", "/srv"});
    sys.Mode = DataMode::ClientServer;
    server->Prepare();
    server->show();

    const char* dir = std::getenv("RENDO_SCREENSHOT_DIR");
    // Without RENDO_SCREENSHOT_DIR the images go into the temporary folder, so saving is still
    // exercised.
    const fs::path out = dir ? fs::path(dir) : root.path();
    for (const auto& [window, file] : {std::pair<QWidget*, const char*>{box.get(), "logon.png"},
                                       std::pair<QWidget*, const char*>{server, "server-settings.png"}}) {
        SCOPED_TRACE(file);
        // Processes pending events so layouts settle before widths are compared.
        QApplication::processEvents();
        for (const QLabel* label : window->findChildren<QLabel*>()) {
            if (label->isVisible() && !label->text().isEmpty()) {
                EXPECT_GE(label->width(), label->sizeHint().width()) << label->text().toStdString();
            }
        }
        for (const QAbstractButton* button : window->findChildren<QAbstractButton*>()) {
            if (button->isVisible()) {
                EXPECT_GE(button->width(), button->sizeHint().width()) << button->text().toStdString();
            }
        }
        const QPixmap shot = window->grab();
        EXPECT_FALSE(shot.isNull());
        EXPECT_TRUE(shot.save(QString::fromStdString((out / file).string()), "PNG"));
    }
}

// Reads the shipped dist settings: the reset must be enabled with a key that parses and a password
// that fits 16 characters. A folder without the settings leaves the reset disabled.
TEST(LogonSettingsFile, TheShippedSettingsEnableTheReset)
{
    const LogonSettings s = LoadLogonSettings(fs::path(RENDO_SOURCE_DIR) / "dist");
    EXPECT_TRUE(s.AdminResetEnabled());
    EXPECT_FALSE(QKeySequence::fromString(QString::fromStdString(s.AdminResetKey), QKeySequence::PortableText).isEmpty());
    EXPECT_LE(s.AdminInstallPassword.size(), 16u) << "the password column holds 16 characters";

    TempFolder none;
    EXPECT_FALSE(LoadLogonSettings(none.path()).AdminResetEnabled());
}

} // namespace
