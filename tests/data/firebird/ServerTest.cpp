// Client/server runs over TCP. They need a running server: set
// RENDO_TEST_FB_SERVER to its host or host/port (e.g. 127.0.0.1/3057) and
// RENDO_TEST_FB_PASSWORD to the SYSDBA password (scripts/firebird-server.sh
// start prints both). Their database files are never opened in-process.

#include "data/firebird/ServiceManager.h"

#include "TestDatabase.h"
#include "support/TestServer.h"

#include <gtest/gtest.h>

#include <optional>

namespace rendo::firebird {
namespace {

constexpr std::int64_t kLoginRefused = 335544472;

class ServerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const auto server = rendo::test::testServer();
        if (!server)
            GTEST_SKIP() << "RENDO_TEST_FB_SERVER is not set";
        host_ = server->server;
        password_ = server->password;
    }

    ConnectionParams params() const
    {
        ConnectionParams p;
        p.user = "SYSDBA";
        p.password = password_;
        return p;
    }

    std::string host_;
    std::string password_;
};

TEST_F(ServerTest, AttachesOverTcpAndKeepsShiftJisText)
{
    test::TempDatabase db(params(), host_ + ":");
    db.exec("CREATE TABLE T (V VARCHAR(20), N NUMERIC(18,4))");
    {
        Transaction t(db.attachment());
        Statement s(db.attachment(), t, "INSERT INTO T (V, N) VALUES (:V, :N)");
        s.setString("V", "～－①㈱");
        s.setCurrency("N", data::Currency::fromScaled(-123456789012345678));
        s.execute(t);
        t.commit();
    }
    Transaction t(db.attachment());
    Statement s(db.attachment(), t,
                "SELECT V, N, MON$REMOTE_PROTOCOL FROM T CROSS JOIN MON$ATTACHMENTS "
                "WHERE MON$ATTACHMENT_ID = CURRENT_CONNECTION");
    Cursor c = s.openCursor(t);
    ASSERT_TRUE(c.fetch());
    EXPECT_EQ(c.row().asBytes("V"), "\x81\x60\x81\x7C\x87\x40\x87\x8A");
    EXPECT_EQ(c.row().asString("V"), "～－①㈱");
    EXPECT_EQ(c.row().asCurrency("N"), data::Currency::fromScaled(-123456789012345678));
    EXPECT_EQ(c.row().asString("MON$REMOTE_PROTOCOL").substr(0, 3), "TCP");
}

TEST_F(ServerTest, WrongPasswordIsRefusedWithoutShowingIt)
{
    test::TempDatabase db(params(), host_ + ":");
    ConnectionParams wrong = db.params();
    wrong.password = password_ + "-wrong-pw";
    try {
        Attachment::attach(wrong);
        FAIL() << "attached with a wrong password";
    } catch (const FbError& e) {
        EXPECT_EQ(e.engineCode(), kLoginRefused);
        EXPECT_EQ(e.message().find("-wrong-pw"), std::string::npos);
    }
}

TEST_F(ServerTest, ServicesBackupRestoreValidateAndListOverTcp)
{
    test::TempDatabase db(params(), host_ + ":");
    db.exec("CREATE TABLE T (I INTEGER)");
    db.exec("INSERT INTO T VALUES (1)");
    const auto backupFile = db.folder() / "server.fbk";
    const auto restored = db.folder() / "server-restored.fdb";

    ServiceManager services = ServiceManager::attach({.host = host_, .user = "SYSDBA", .password = password_});
    bool listed = false;
    for (const std::string& n : services.attachedDatabases())
        listed = listed || n == db.path().string();
    EXPECT_TRUE(listed);

    std::size_t lines = 0;
    services.backup({.database = db.path().string(), .backupFile = backupFile.string()},
                    [&](const std::string&) { ++lines; });
    services.restore({.backupFile = backupFile.string(), .database = restored.string()},
                     [&](const std::string&) { ++lines; });
    EXPECT_GT(lines, 0u);
    EXPECT_TRUE(services.validate(restored.string()));

    ConnectionParams copy = params();
    copy.database = host_ + ":" + restored.string();
    Attachment::attach(copy).dropDatabase();
}

} // namespace
} // namespace rendo::firebird
