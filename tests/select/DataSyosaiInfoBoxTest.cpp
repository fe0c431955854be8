/*
 * Tests the data-details window against a demo installation. Each test builds a TDataSyosaiInfoBox
 * over the fixture's database module and data-set info and calls Prepare or Execute with
 * parameters built from a demo record number. It then checks the displayed fields, which controls
 * are enabled or visible, and the dialog's result. A data set's status comes from the DATASTS
 * section of its dracc.ini, so tests write that section before preparing the box. Execute-based
 * tests queue their edits and clicks with a zero-delay timer so they run inside the modal loop,
 * and ApplyDataSyosaiResult is checked against both the ini file and the data set's database.
 */
#include "select/DataSyosaiInfoBox.h"

#include "platform/IniFile.h"
#include "select/DetailsTestSupport.h"

#include <QCheckBox>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include <functional>

using namespace rendo::select;
using rendo::controls::MessageResult;
using rendo::platform::IniFile;
using rendo::test::kOperatorKey;
using rendo::test::executeSql;
using rendo::test::queryInt;
namespace fs = std::filesystem;

namespace {

// Converts a field's display text to UTF-8 so expectations can be written as std::string literals.
std::string text(const TDataSyosaiInfoBox& box, DetailField field)
{
    return box.Text(field).toStdString();
}

// Adds helpers to DemoTest. They build window parameters for a demo record and read or write that
// record's dracc.ini, which is where the window takes its status from.
class DataSyosaiInfoBoxTest : public rendo::test::DemoTest {
protected:
    DataSyosaiParams params(int rec) const
    {
        DataSyosaiParams p;
        p.Row.REC = rec;
        p.Folder = folder(rec);
        // A record number above the count of demo data sets gets an empty list name. This means
        // dataSet, which throws for an unknown record, is consulted only for numbers in range,
        // such as 1 but not 50.
        p.ListName = rec <= static_cast<int>(demo.dataSets.size()) ? dataSet(rec).name : "";
        return p;
    }
    // Rewrites the DATASTS section and saves it. In the cases below, 1 resets the data set to
    // free, 2 makes it in use and 3 makes it locked, each with the given operator key and name.
    void setStatus(int rec, int status, std::int32_t opCode, const std::string& name)
    {
        IniFile ini(folder(rec) / "dracc.ini");
        ini.writeString("DATASTS", "STATUS", std::to_string(status));
        ini.writeString("DATASTS", "OPCODE", std::to_string(opCode));
        ini.writeString("DATASTS", "OPERATOR", name);
        ini.save();
    }
    // Opens the file again on each call, so values written by the code under test are seen.
    std::string iniValue(int rec, const char* section, const char* key) const
    {
        return IniFile(folder(rec) / "dracc.ini").readString(section, key);
    }
};

TEST_F(DataSyosaiInfoBoxTest, ShowsTheFactsOfADataSet)
{
    TDataSyosaiInfoBox box(*dm, *info);
    box.Prepare(params(1));
    EXPECT_EQ(box.windowTitle().toStdString(), "データの詳細情報");
    EXPECT_TRUE(box.InfoComplete());
    EXPECT_EQ(text(box, DetailField::Status), "－");
    EXPECT_EQ(text(box, DetailField::Folder), "[ドロメル財務のデータ]/0001");
    EXPECT_EQ(text(box, DetailField::Code), "A0001");
    EXPECT_EQ(text(box, DetailField::Kind), "法人");
    EXPECT_EQ(text(box, DetailField::Company), "㈱ドロメル商事～本店～");
    EXPECT_EQ(text(box, DetailField::Kana), "ドロメルショウジ");
    EXPECT_EQ(text(box, DetailField::Nendo), "25期");
    EXPECT_EQ(text(box, DetailField::Kikan), "2024/04/01 ～ 2025/03/31");
    EXPECT_EQ(text(box, DetailField::Tanto), "10");
    EXPECT_EQ(text(box, DetailField::Bumon), "設定なし");
    // The branch and journal counts come from the data set's own ini, so the expected text is
    // built from the same values rather than from fixed numbers.
    EXPECT_EQ(text(box, DetailField::Siten), iniValue(1, "DATAINFO", "SITENCNT") + "支店設定");
    EXPECT_EQ(text(box, DetailField::Siwake), iniValue(1, "DATAINFO", "SIWAKE") + "件");
    // Keeps the journal-count check above from passing trivially on an empty data set.
    EXPECT_NE(iniValue(1, "DATAINFO", "SIWAKE"), "0");
    EXPECT_EQ(box.NameEdit()->text().toStdString(), "ドロメル商事（本社）");
    EXPECT_TRUE(box.NameEdit()->isEnabled());
    EXPECT_FALSE(box.LockBox()->isChecked());

    bool hinted = false;
    // Finds the label that shows the folder and checks its tooltip, which gives the full path and
    // what the bracketed root name stands for.
    for (const QLabel* l : box.findChildren<QLabel*>()) {
        if (l->text().toStdString() == "[ドロメル財務のデータ]/0001") {
            hinted = true;
            EXPECT_EQ(l->toolTip().toStdString(), folder(1).string() + "\nデータの場所です。\n\n[ドロメル財務のデータ]は、\"" +
                                                      demo.localDataRoot.string() + "\"です。");
        }
    }
    EXPECT_TRUE(hinted);

    // Another data set: an individual, and a name that is not passed in.
    DataSyosaiParams p = params(5);
    p.ListName.clear();
    // A passed-in UpdateLock of 1 must show as a checked lock box. Preparing the same box a second
    // time also checks that the earlier data set's values are replaced.
    p.UpdateLock = 1;
    box.Prepare(p);
    EXPECT_EQ(text(box, DetailField::Kind), "個人(不動産)");
    // With no list name passed in, the name edit falls back to the data set's company name.
    EXPECT_EQ(box.NameEdit()->text().toStdString(), "山田　太郎") << "the company name stands in";
    EXPECT_TRUE(box.LockBox()->isChecked());
    EXPECT_TRUE(messages.shown.empty()) << shown();
}

TEST_F(DataSyosaiInfoBoxTest, TheStateDecidesWhatTheWindowOffers)
{
    // An operator key in the demo group that differs from the logged-on operator's, built the same
    // way as kOperatorKey but with number 11.
    const std::int32_t other = rendo::demo::kDemoGroupId * 10000 + 11;
    // Each case gives the expected status text and whether the window is read-only, which also
    // disables the name and lock controls. It also says whether OK and the clear box are shown,
    // whether rebuild is offered, and the expected kana; siwake is compared only when it is not
    // null.
    struct Case {
        const char* name;
        int rec;
        std::function<void(DataSyosaiParams&)> prepare;
        const char* status;
        bool readOnly, ok, clear, rebuild;
        const char* kana;
        const char* siwake;
    } cases[] = {
        {"free", 1, [](DataSyosaiParams&) {}, "－", false, true, false, true, "ドロメルショウジ", nullptr},
        {"damaged", 8, [](DataSyosaiParams&) {}, "破損", false, false, false, true, "ハヤテウンユ", nullptr},
        {"left in use by this operator", 1,
         [&](DataSyosaiParams&) { setStatus(1, 2, kOperatorKey, sys.OperatorName); }, "使用中", false, true, true,
         false, "ドロメルショウジ", nullptr},
        {"in use by another operator", 1, [&](DataSyosaiParams&) { setStatus(1, 2, other, "佐藤　花子"); }, "使用中",
         false, true, false, false, "ドロメルショウジ", nullptr},
        {"locked by another operator", 1, [&](DataSyosaiParams&) { setStatus(1, 3, other, "佐藤　花子"); },
         "データロック中", true, false, false, false, "-", "-件"},
        {"locked, seen by an administrator", 1,
         [&](DataSyosaiParams&) {
             setStatus(1, 3, other, "佐藤　花子");
             // A job level of 9 on the locked data set shows OK and the clear box even though the
             // window stays read-only.
             sys.JobLevel = 9;
         },
         "データロック中", true, true, true, false, "-", "-件"},
        {"shared and not fetched", 1, [](DataSyosaiParams& p) { p.ReadOnly = true; }, "－", true, false, false,
         false, "ドロメルショウジ", nullptr},
        {"from the shared list", 1, [](DataSyosaiParams& p) { p.FromSharedList = true; }, "－", false, true, false,
         false, "ドロメルショウジ", nullptr},
        {"no database file", 50, [](DataSyosaiParams&) {}, "－", true, false, false, false, "設定なし", "設定なし"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Resets the job level and the status of data set 1 before each case, because earlier
        // cases change both.
        sys.JobLevel = 5;
        setStatus(1, 1, 0, "");
        DataSyosaiParams p = params(c.rec);
        c.prepare(p);
        // A fresh box for each case, so no control state carries over between cases.
        TDataSyosaiInfoBox box(*dm, *info);
        box.Prepare(p);
        EXPECT_EQ(text(box, DetailField::Status), c.status);
        EXPECT_EQ(box.ReadOnly(), c.readOnly);
        EXPECT_EQ(box.NameEdit()->isEnabled(), !c.readOnly);
        EXPECT_EQ(box.LockBox()->isEnabled(), !c.readOnly);
        // isVisibleTo is used because the box is never shown, and isVisible would report every
        // child as hidden.
        EXPECT_EQ(box.OkButton()->isVisibleTo(&box), c.ok);
        EXPECT_EQ(box.ClearBox()->isVisibleTo(&box), c.clear);
        EXPECT_EQ(box.RebuildOffered(), c.rebuild);
        EXPECT_EQ(box.RebuildButton()->isEnabled(), c.rebuild);
        EXPECT_EQ(text(box, DetailField::Kana), c.kana);
        if (c.siwake) {
            EXPECT_EQ(text(box, DetailField::Siwake), c.siwake);
        }
    }
    EXPECT_TRUE(messages.shown.empty()) << shown();
}

TEST_F(DataSyosaiInfoBoxTest, AFolderHoldingOnlyItsBackupShowsWhatTheBackupHolds)
{
    // Builds a backup info block and writes it after 2048 zero bytes into dracc.fbk of folder 50.
    // That folder has no database, so the window has only the backup to describe.
    rendo::data::TBackupInfoBlock block;
    block.Shougou = "㈱ドロメル商事～本店～";
    block.Kishu = "2024/04/01";
    block.Kimatu = "2025/03/31";
    block.Siwake = 1234;
    block.TotalSiwake = 1300;
    block.DataVersion = "7.3.2";
    fs::create_directories(folder(50));
    rendo::test::writeBytes(folder(50) / "dracc.fbk",
                            std::string(2048, '\0') + rendo::data::FormatBackupInfoBlock(block));

    TDataSyosaiInfoBox box(*dm, *info);
    box.Prepare(params(50));
    ASSERT_TRUE(box.BackupInfo());
    // The block read back must compare equal to the one written.
    EXPECT_EQ(*box.BackupInfo(), block);
    EXPECT_EQ(text(box, DetailField::Company), "㈱ドロメル商事～本店～");
    EXPECT_EQ(text(box, DetailField::Kikan), "2024/04/01 ～ 2025/03/31");
    EXPECT_EQ(text(box, DetailField::Siwake), "1234件");
    // Fields the backup block does not carry show the not-set text.
    EXPECT_EQ(text(box, DetailField::Code), "設定なし");
    EXPECT_TRUE(box.BackupNote()->isVisibleTo(&box));
    EXPECT_NE(box.BackupNote()->text().toStdString().find("dracc.fbk"), std::string::npos);
    EXPECT_NE(box.BackupNote()->text().toStdString().find("7.3.2"), std::string::npos);
    // A window showing a backup is read-only and offers no rebuild.
    EXPECT_TRUE(box.ReadOnly());
    EXPECT_FALSE(box.RebuildOffered());

    // Preparing the same box for a real data set must drop the backup info and hide its note.
    box.Prepare(params(1));
    EXPECT_FALSE(box.BackupInfo()) << "a data set's own facts come first";
    EXPECT_FALSE(box.BackupNote()->isVisibleTo(&box));
}

TEST_F(DataSyosaiInfoBoxTest, NoticeWhenDataSelectionIsNotRestricted)
{
    TDataSyosaiInfoBox box(*dm, *info);
    box.Prepare(params(1));
    EXPECT_FALSE(box.NotRestrictedLabel()->isVisibleTo(&box));
    // The setting is read during Prepare, so the box is prepared again after changing it.
    dm->Settings().AllDataForEveryone = true;
    box.Prepare(params(1));
    EXPECT_TRUE(box.NotRestrictedLabel()->isVisibleTo(&box));
    EXPECT_EQ(box.NotRestrictedLabel()->text().toStdString(), "現在、オペレータ毎のデータ選択は制限されていません。");
}

TEST_F(DataSyosaiInfoBoxTest, OkGivesTheNameTheLockAndTheClearing)
{
    setStatus(1, 2, kOperatorKey, sys.OperatorName); // left over from an abnormal end
    TDataSyosaiInfoBox box(*dm, *info);
    const DataSyosaiParams p = params(1);
    // The zero-delay timer fires once Execute's modal loop is running, so the edits and the OK
    // click happen while the dialog is open; OK makes Execute return 1.
    QTimer::singleShot(0, &box, [&] {
        box.NameEdit()->setText(QString::fromUtf8("　本社（新）　"));
        box.LockBox()->setChecked(true);
        box.ClearBox()->setChecked(true);
        box.OkButton()->click();
    });
    ASSERT_EQ(box.Execute(p), 1);
    EXPECT_EQ(box.Result().ListName, "本社（新）") << "blanks and full-width blanks trimmed";
    EXPECT_EQ(box.Result().UpdateLock, 1);
    EXPECT_TRUE(box.Result().ClearStatus);
    EXPECT_FALSE(box.Result().Rebuilt);

    // Applying the result resets the status to 1 and clears OPCODE because the clear box was
    // ticked. It stores the lock and list name both in the ini and in ACCDEF1 of the data set's
    // database, and leaves the data database detached afterwards.
    ASSERT_TRUE(ApplyDataSyosaiResult(*dm, *info, p, box.Result())) << shown();
    EXPECT_EQ(iniValue(1, "DATASTS", "STATUS"), "1");
    EXPECT_EQ(iniValue(1, "DATASTS", "OPCODE"), "");
    EXPECT_EQ(iniValue(1, "DATASTS", "UPDATE_LOCK"), "1");
    EXPECT_EQ(iniValue(1, "DATAINFO", "DATALISTNAME"), "本社（新）");
    const fs::path db = folder(1) / "dracc.fdb";
    EXPECT_EQ(queryInt(db, "SELECT DATALOCK FROM ACCDEF1 WHERE REC=1"), 1);
    EXPECT_EQ(queryInt(db, "SELECT COUNT(*) FROM ACCDEF1 WHERE ENTTEXT='本社（新）'"), 1);
    EXPECT_FALSE(dm->IBDatabaseDAT.isAttached());

    // Cancelled: nothing is decided.
    QTimer::singleShot(0, &box, [&] {
        box.NameEdit()->setText("x");
        box.CancelButton()->click();
    });
    // Cancel makes Execute return 2 and leaves the list name empty, even though the edit had been
    // changed.
    EXPECT_EQ(box.Execute(p), 2);
    EXPECT_EQ(box.Result().ListName, "");
    EXPECT_TRUE(messages.shown.empty()) << shown();
}

TEST_F(DataSyosaiInfoBoxTest, EmptyNameAsksForTheCompanyName)
{
    TDataSyosaiInfoBox box(*dm, *info);
    // The first OK is answered No, which keeps the window open with the blank name. The second OK
    // is answered Yes, which fills in the company name, and the third OK closes the window with
    // that name.
    answers = {MessageResult::No, MessageResult::Yes};
    std::string afterNo, afterYes;
    QTimer::singleShot(0, &box, [&] {
        // A half-width blank and a full-width blank, which trimming reduces to an empty name.
        box.NameEdit()->setText(QString::fromUtf8(" 　"));
        box.OkButton()->click();
        afterNo = box.NameEdit()->text().toStdString();
        box.OkButton()->click();
        afterYes = box.NameEdit()->text().toStdString();
        box.OkButton()->click();
    });
    ASSERT_EQ(box.Execute(params(1)), 1);
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[0].text, "データリスト名が入力されていません。会社名を設定しますか？");
    EXPECT_EQ(asked[0].type, rendo::data::DialogType::Confirmation);
    EXPECT_EQ(afterNo, " 　") << "the window stays open";
    EXPECT_EQ(afterYes, "㈱ドロメル商事～本店～");
    EXPECT_EQ(box.Result().ListName, "㈱ドロメル商事～本店～");
}

TEST_F(DataSyosaiInfoBoxTest, Screenshot)
{
    dm->Settings().AllDataForEveryone = true;
    setStatus(1, 2, kOperatorKey, sys.OperatorName);
    TDataSyosaiInfoBox box(*dm, *info);
    box.Prepare(params(1));
    box.show();
    // grab renders the shown window; the image must exceed 300 pixels in each direction.
    const QImage shot = box.grab().toImage();
    box.hide();
    EXPECT_GT(shot.width(), 300);
    EXPECT_GT(shot.height(), 300);
    // Every value fits its box.
    for (int i = 0; i <= static_cast<int>(DetailField::Siwake); ++i) {
        for (const QLabel* l : box.findChildren<QLabel*>()) {
            if (l->text() == box.Text(static_cast<DetailField>(i))) {
                EXPECT_LE(l->sizeHint().width(), l->width()) << l->text().toStdString();
            }
        }
    }
    // The image is saved only when RENDO_SCREENSHOTS names a folder.
    if (const char* folderName = std::getenv("RENDO_SCREENSHOTS")) {
        EXPECT_TRUE(shot.save(QDir(QString::fromUtf8(folderName)).filePath(QStringLiteral("data-details.png"))));
    }
}

} // namespace
