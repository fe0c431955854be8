#include "data/DataInfomation.h"
#include "data/DataSentakuListCtl.h"
#include "select/DataListRefresh.h"
#include "select/DataSentakuBox.h"
#include "select/DataSentakuGridModel.h"
#include "SentakuTestSupport.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTimer>

using namespace rendo::select;
using Model = TDataSentakuGridModel;
using rendo::test::executeSql;
using rendo::test::queryText;
namespace fs = std::filesystem;

namespace {

class DataSentakuMaintenanceTest : public rendo::test::SentakuDemoTest {
protected:
    std::unique_ptr<TDataSentakuBox> box;

    void open(const QStringList& lines = {"SyoriType=3"})
    {
        box = std::make_unique<TDataSentakuBox>(dm.get(), nullptr);
        box->SetParams(lines);
        ASSERT_TRUE(box->Prepare());
        box->show();
        QApplication::processEvents();
    }
    void TearDown() override
    {
        box.reset();
        SentakuDemoTest::TearDown();
    }
    int lineOf(int rec) const
    {
        for (int i = 0; i < box->Model()->rowCount(); ++i)
            if (box->Model()->RowAt(i)->REC == rec)
                return i;
        ADD_FAILURE() << "REC " << rec << " is not listed";
        return -1;
    }
    std::string catalogue(int rec, const std::string& column) const
    {
        return queryText(systemDatabase(), "SELECT " + column + " FROM DATALIST WHERE REC=" + std::to_string(rec));
    }
    // Server mode over the attached system database: the catalogue holds the
    // operator locks.
    void serverMode() { sys.Mode = rendo::data::DataMode::ClientServer; }
};

// --- "更新" --------------------------------------------------------------------------

TEST_F(DataSentakuMaintenanceTest, ListUpdateRereadsDataSetsAndEmptiesLostAreas)
{
    fs::remove(folder(3) / "dracc.fdb");
    executeSql(dataSet(2).folder / "dracc.fdb", "UPDATE ACCDEF1 SET ENTTEXT='ミナト精機（改称）' WHERE REC=1");
    open();
    box->RefreshList();
    ASSERT_GE(asked.size(), 1u);
    EXPECT_EQ(asked[0].type, rendo::data::DialogType::Confirmation);
    EXPECT_EQ(asked[0].text, "データリストの更新をおこないます。\rよろしいですか？");
    EXPECT_EQ(asked.size(), 1u) << askedText();

    EXPECT_EQ(catalogue(2, "ENTTEXT"), "ミナト精機（改称）");
    EXPECT_EQ(box->Model()->index(lineOf(2), Model::ColName).data().toString(), "ミナト精機（改称）");
    const rendo::platform::IniFile info(folder(2) / "dracc.ini");
    EXPECT_EQ(info.readString("DATAINFO", "DATALISTNAME"), "ミナト精機（改称）");

    EXPECT_EQ(catalogue(3, "ENTTEXT"), "");
    EXPECT_EQ(catalogue(3, "SHOUGOU"), "");
    EXPECT_EQ(catalogue(3, "PASNAME"), folder(3).generic_string()) << "the area stays where it is";
    EXPECT_FALSE(fs::exists(folder(3) / "dracc.ini")) << "the left-over settings file goes";
    EXPECT_EQ(box->Model()->index(lineOf(3), Model::ColName).data().toString(), "");
    EXPECT_EQ(catalogue(8, "DATA_STATUS"), "1") << "a damaged data set keeps its mark";
    EXPECT_EQ(catalogue(1, "ENTTEXT"), "ドロメル商事（本社）") << "an unchanged data set stays as it was";
}

TEST_F(DataSentakuMaintenanceTest, ListUpdateAnsweredCancelChangesNothing)
{
    fs::remove(folder(3) / "dracc.fdb");
    open();
    answers.push_back(rendo::controls::MessageResult::Cancel);
    box->RefreshList();
    EXPECT_EQ(catalogue(3, "ENTTEXT"), "さくら食品（旧版）");
}

TEST_F(DataSentakuMaintenanceTest, CancelledUpdateLeavesTheRemainingRows)
{
    fs::remove(folder(2) / "dracc.fdb");
    fs::remove(folder(3) / "dracc.fdb");
    rendo::data::TDataInfomation info(*dm, sys.Mode);
    rendo::data::TDataSentakuListCtl list(*dm);
    ASSERT_TRUE(list.Execute(false, 1, "", false));
    std::vector<rendo::data::TDataSentakuRec> rows(list.List().begin() + 1, list.List().begin() + 3);
    ASSERT_EQ(rows[0].REC, 2);
    TDataListRefresh refresh(*dm, info, list);
    std::vector<int> asked;
    const int done = refresh.Run({&rows[0], &rows[1]}, [&](int number) {
        asked.push_back(number);
        return number < 2; // cancelled before the second row
    });
    EXPECT_EQ(done, 1);
    EXPECT_EQ(asked, (std::vector<int>{1, 2}));
    EXPECT_EQ(catalogue(2, "ENTTEXT"), "");
    EXPECT_EQ(catalogue(3, "ENTTEXT"), "さくら食品（旧版）");
    EXPECT_EQ(rows[1].ENTTEXT, "さくら食品（旧版）");
}

TEST_F(DataSentakuMaintenanceTest, ServerThatCannotAnswerForFilesEmptiesNothing)
{
    // The server's file procedures are missing here: every file looks absent.
    serverMode();
    open();
    box->RefreshList();
    EXPECT_NE(shown().find("サーバーへのファイル操作(FEXIST)に失敗しました。"), std::string::npos) << shown();
    EXPECT_EQ(catalogue(2, "ENTTEXT"), "ミナト精機（12月決算）");
    EXPECT_EQ(box->Model()->index(lineOf(2), Model::ColName).data().toString(), "ミナト精機（12月決算）");
}

TEST_F(DataSentakuMaintenanceTest, InfoAndUpdateRefuseWhileTheListIsNotReady)
{
    open();
    box->Grid()->setEnabled(false);
    box->ShowDetails();
    box->RefreshList();
    ASSERT_EQ(asked.size(), 2u);
    for (const auto& a : asked)
        EXPECT_EQ(a.text, "データリストが応答状態ではないので処理は行えません。");
}

TEST_F(DataSentakuMaintenanceTest, InfoRunsTheDataCheckFirst)
{
    int checks = 0;
    dm->SetDataCheckHook([&](const std::string&, const fs::path& f, bool) {
        ++checks;
        EXPECT_EQ(f, folder(2));
        return 0;
    });
    open();
    box->SetCurrentLine(lineOf(2));
    // The detail window opens after the check; close it.
    QTimer::singleShot(0, [] {
        if (QWidget* w = QApplication::activeModalWidget())
            w->close();
    });
    box->ShowDetails();
    EXPECT_EQ(checks, 1);
    EXPECT_EQ(box->Model()->RowAt(lineOf(2))->DATA_STATUS, 1) << "a failed check marks the row";
    EXPECT_FALSE(box->KeyLive(TDataSentakuBox::KeyF12));
}

// --- Server modes: locks and data places -----------------------------------------

TEST_F(DataSentakuMaintenanceTest, OperatorLockIsReleasedOnlyByItsOwner)
{
    executeSql(systemDatabase(), "UPDATE DATALIST SET DATALOCK=11 WHERE REC=2");
    executeSql(systemDatabase(), "UPDATE DATALIST SET DATALOCK=10 WHERE REC=3");
    serverMode();
    open();
    EXPECT_EQ(box->windowTitle(), "データ選択（サーバー）");
    EXPECT_FALSE(box->Grid()->isColumnHidden(Model::ColLockPicture));
    EXPECT_TRUE(box->Grid()->isColumnHidden(Model::ColSharedPicture));
    EXPECT_FALSE(box->AutoSharedBox()->isVisible());
    EXPECT_FALSE(box->Model()->index(lineOf(2), Model::ColLockPicture).data(Qt::DecorationRole).isNull());

    // Another operator's lock stays.
    const int other = lineOf(2);
    QTest::mouseClick(box->Grid()->viewport(), Qt::LeftButton, {},
                      box->Grid()->visualRect(box->Model()->index(other, Model::ColLockPicture)).center());
    ASSERT_EQ(asked.size(), 1u) << askedText();
    EXPECT_EQ(asked[0].caption, "ロックデータの状態");
    EXPECT_NE(asked[0].text.find("このデータは、違うオペレータによりロックされているため解除は行えません。"),
              std::string::npos);
    EXPECT_NE(asked[0].text.find("【オペレータ】\r　11\r"), std::string::npos) << asked[0].text;
    EXPECT_NE(asked[0].text.find("佐藤　花子"), std::string::npos) << asked[0].text;
    EXPECT_EQ(catalogue(2, "DATALOCK"), "11");

    // The owner's click releases it.
    box->ClickLockColumn(lineOf(3));
    EXPECT_EQ(catalogue(3, "DATALOCK"), "0");
    EXPECT_TRUE(box->Model()->index(lineOf(3), Model::ColLockPicture).data(Qt::DecorationRole).isNull());
    EXPECT_EQ(asked.size(), 1u) << askedText();
}

TEST_F(DataSentakuMaintenanceTest, DataPlaceChoosesTheCatalogueShown)
{
    executeSql(systemDatabase(), "INSERT INTO DATAPLACEMAN(REC,ORDERKBN,NAME,PATH) VALUES(0,1,'標準の場所','" +
                                  demo.localDataRoot.generic_string() + "')");
    executeSql(systemDatabase(), "INSERT INTO DATAPLACEMAN(REC,ORDERKBN,NAME,PATH) VALUES(1,3,'大阪','/srv/osaka')");
    executeSql(systemDatabase(), "INSERT INTO DATAPLACEMAN(REC,ORDERKBN,NAME,PATH) VALUES(2,2,'','/srv/unused')");
    executeSql(systemDatabase(), "INSERT INTO DATALIST_EX(DATAPLACEREC,REC,GROUPID,PASNAME,ENTTEXT,NENDO) "
                              "VALUES(1,1,10000,'/srv/osaka/0001','大阪の会社',3)");
    serverMode();
    sys.DataPlaceId = 7; // a place that is gone
    open();
    ASSERT_EQ(box->PlaceBox()->count(), 2) << "places in use only";
    EXPECT_EQ(box->PlaceBox()->itemText(0), "標準の場所");
    EXPECT_EQ(box->PlaceBox()->itemText(1), "大阪");
    EXPECT_EQ(box->PlaceBox()->currentIndex(), 0);
    EXPECT_EQ(sys.DataPlaceId, 0) << "the first place is taken";
    EXPECT_EQ(box->Model()->rowCount(), rendo::demo::kDemoDataAreas + 2) << "with the members of 9";

    box->PlaceBox()->setCurrentIndex(1);
    emit box->PlaceBox()->activated(1);
    ASSERT_EQ(box->Model()->rowCount(), 1);
    EXPECT_EQ(box->Model()->RowAt(0)->ENTTEXT, "大阪の会社");
    box->reject();
    EXPECT_EQ(sys.DataPlaceId, 1) << "the place shown is kept";

    sys.Mode = rendo::data::DataMode::StandAlone;
    open();
    box->reject();
    EXPECT_EQ(sys.DataPlaceId, 0) << "stand-alone mode has no places";
}

TEST_F(DataSentakuMaintenanceTest, AutomaticSharedTransferFollowsTheCheckBox)
{
    sys.SharedAutoTransfer = true;
    open();
    EXPECT_TRUE(box->AutoSharedBox()->isChecked());
    box->AutoSharedBox()->setChecked(false);
    EXPECT_FALSE(sys.SharedAutoTransfer);
}

TEST_F(DataSentakuMaintenanceTest, SharedRowNotFetchedNeedsTheAutomaticTransfer)
{
    // Area 10 becomes a slot of a shared server, not fetched.
    executeSql(systemDatabase(), "UPDATE DATALIST SET NETDRIVE=1,PASNAME='/srv/share/sv0001',ENTTEXT='共有の会社',"
                              "SHOUGOU='共有の会社' WHERE REC=10");
    open();
    const int line = lineOf(10);
    EXPECT_EQ(box->Model()->index(line, Model::ColFetched).data().toString(), "0");
    EXPECT_FALSE(box->Model()->index(line, Model::ColSharedPicture).data(Qt::DecorationRole).isNull());
    box->SetCurrentLine(line);
    EXPECT_FALSE(box->KeyLive(TDataSentakuBox::KeyF12));
    // Enter says why instead of doing nothing.
    QTest::keyClick(box->Grid(), Qt::Key_Return);
    ASSERT_EQ(asked.size(), 1u) << askedText();
    EXPECT_EQ(asked[0].text, "このデータは、共有サーバーに保管されています。\r共有取得を実行してから選択して下さい。");
    EXPECT_TRUE(box->isVisible());
    asked.clear();

    box->AutoSharedBox()->setChecked(true);
    EXPECT_TRUE(box->KeyLive(TDataSentakuBox::KeyF12));
    QTest::keyClick(box->Grid(), Qt::Key_F12);
    // The local copy lies under the local data root and is not there yet.
    ASSERT_EQ(asked.size(), 1u) << askedText();
    EXPECT_EQ(asked[0].text, "このフォルダには財務データがありません。\r");
    EXPECT_TRUE(box->isVisible());
}

} // namespace
