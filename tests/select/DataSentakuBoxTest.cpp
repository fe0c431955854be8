#include "select/DataSentakuBox.h"
#include "select/DataSentakuGridModel.h"
#include "SentakuTestSupport.h"
#include "support/MessagePictures.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include <cmath>

using namespace rendo::select;
using rendo::test::kOperatorKey;
using Model = TDataSentakuGridModel;
using rendo::test::executeSql;
using rendo::test::queryText;
namespace fs = std::filesystem;

namespace {

// What the wizard passes for its corporate-tax variant.
const QStringList kWizardLines = {"SyoriType=3", "JyokenSet=1", "DataType=-13", "CodeType=0", "DataVerMajor=7",
                                  "FormStyle=2"};

class DataSentakuBoxTest : public rendo::test::SentakuDemoTest {
protected:
    std::unique_ptr<TDataSentakuBox> box;

    void open(const QStringList& lines)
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

    std::vector<int> recs() const
    {
        std::vector<int> all;
        for (int i = 0; i < box->Model()->rowCount(); ++i)
            all.push_back(box->Model()->RowAt(i)->REC);
        return all;
    }
    int lineOf(int rec) const
    {
        for (int i = 0; i < box->Model()->rowCount(); ++i)
            if (box->Model()->RowAt(i)->REC == rec)
                return i;
        ADD_FAILURE() << "REC " << rec << " is not listed";
        return -1;
    }
    QString cell(int line, int column) const { return box->Model()->index(line, column).data().toString(); }
    QRect cellRect(int line, int column) const
    {
        return box->Grid()->visualRect(box->Model()->index(line, column));
    }
    std::string operatorDataDir() const
    {
        return queryText(systemDatabase(), "SELECT DATADIR FROM SYSDEF WHERE OPCODE=" + std::to_string(kOperatorKey));
    }
};

// --- Listing --------------------------------------------------------------------------

TEST_F(DataSentakuBoxTest, WizardFilterListsCorporateDataSetsOfVersionSeven)
{
    open(kWizardLines);
    // 5 is an individual, 4 has schema 6.2.1, 9 is a combined data set listed
    // with its two members, the others are unused areas.
    EXPECT_EQ(recs(), (std::vector<int>{1, 2, 3, 6, 7, 8, 9, 9, 9}));
    EXPECT_EQ(box->windowTitle(), "データ選択");
    const int first = lineOf(1);
    EXPECT_EQ(cell(first, Model::ColNo), "1");
    EXPECT_EQ(cell(first, Model::ColCode), "A0001");
    EXPECT_EQ(cell(first, Model::ColName), "ドロメル商事（本社）");
    EXPECT_EQ(cell(first, Model::ColNendo), "25 期");
    EXPECT_EQ(cell(first, Model::ColKikan), "2024/04/01 ～ 2025/03/31");
    EXPECT_EQ(cell(first, Model::ColFolder), "~/data/0001");
    EXPECT_EQ(cell(first, Model::ColVersion), "15版");
    EXPECT_EQ(cell(first, Model::ColVersionTriple), "7.3.2");
    EXPECT_TRUE(box->Grid()->isColumnHidden(Model::ColLockPicture)) << "no operator locks in stand-alone mode";
    EXPECT_FALSE(box->Grid()->isColumnHidden(Model::ColSharedPicture));
    EXPECT_TRUE(box->Grid()->isColumnHidden(Model::ColDataStatus));
    EXPECT_FALSE(box->PlaceBox()->isVisible());
    EXPECT_TRUE(box->AutoSharedBox()->isVisible());
    EXPECT_EQ(box->Model()->headerData(0, Qt::Horizontal).toString(), "No▲");
}

TEST_F(DataSentakuBoxTest, WithoutConditionsEveryAreaIsListed)
{
    open({"SyoriType=3"});
    EXPECT_EQ(box->Model()->rowCount(), rendo::demo::kDemoDataAreas + 2) << "and the two members of 9";
    const int unused = lineOf(10);
    EXPECT_EQ(cell(unused, Model::ColName), "");
    EXPECT_EQ(cell(unused, Model::ColNendo), "") << "an unused area has no fiscal year";
}

TEST_F(DataSentakuBoxTest, CombinedDataSetIsFollowedByItsMembers)
{
    open(kWizardLines);
    const int parent = lineOf(9);
    EXPECT_EQ(cell(parent, Model::ColNo), "9");
    EXPECT_EQ(cell(parent, Model::ColName), "ドロメル商事（合算）");
    for (int member = 1; member <= 2; ++member) {
        SCOPED_TRACE(member);
        const int line = parent + member;
        EXPECT_EQ(box->Model()->RowAt(line)->ROWNO, member);
        EXPECT_EQ(cell(line, Model::ColNo), "") << "a member row has no number of its own";
        EXPECT_NE(cell(line, Model::ColName).toStdString().find("分散データ00" + std::to_string(member)),
                  std::string::npos)
            << cell(line, Model::ColName).toStdString();
        EXPECT_EQ(cell(line, Model::ColFolder), QString::fromStdString("~/data/0009/00" + std::to_string(member)));
    }

    // A member is a data set of its own: choosing it hands its folder over.
    box->SetCurrentLine(parent + 2);
    QTest::keyClick(box->Grid(), Qt::Key_F12);
    EXPECT_EQ(box->result(), 1) << askedText();
    EXPECT_EQ(sys.DataPath, folder(9) / "002");
}

TEST_F(DataSentakuBoxTest, DamagedDataSetIsRedAndCannotBeChosen)
{
    open(kWizardLines);
    const int line = lineOf(8);
    EXPECT_EQ(box->Model()->index(line, 0).data(Qt::ForegroundRole).value<QColor>(), Model::kDamagedColor);
    EXPECT_EQ(cell(line, Model::ColDataStatus), "1");
    box->SetCurrentLine(line);
    EXPECT_EQ(box->FunctionKey(TDataSentakuBox::KeyF12)->text(), "F12:");
    if (const QByteArray keep = qgetenv("RENDO_SCREENSHOT_DIR"); !keep.isEmpty())
        box->grab().save(QString::fromLocal8Bit(keep) + QStringLiteral("/data-selection-damaged.png"));
    QTest::keyClick(box->Grid(), Qt::Key_F12);
    QTest::keyClick(box->Grid(), Qt::Key_Return);
    const QPoint at = cellRect(line, Model::ColName).center();
    QTest::mouseClick(box->Grid()->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(box->Grid()->viewport(), Qt::LeftButton, {}, at);
    EXPECT_TRUE(box->isVisible());
    EXPECT_TRUE(sys.DataPath.empty());
    // F12, Enter and the double click each say why.
    ASSERT_EQ(asked.size(), 3u) << askedText();
    for (const auto& m : asked) {
        EXPECT_EQ(m.type, rendo::data::DialogType::Warning);
        EXPECT_EQ(m.text, "このデータは、破損のため処理が行えません。\r情報ボタンを押してデータの詳細情報を確認して下さい。");
    }
    EXPECT_FALSE(rendo::test::MessagePicture(asked[0], "message-damaged.png").isNull());
    box->SetCurrentLine(lineOf(1));
    EXPECT_EQ(box->FunctionKey(TDataSentakuBox::KeyF12)->text(), "F12:選択");
}

// initStyleOption is what the grid paints a cell with.
struct DelegateProbe : TDataSentakuGridDelegate {
    using TDataSentakuGridDelegate::TDataSentakuGridDelegate;
    using TDataSentakuGridDelegate::initStyleOption;
};

double luminance(const QColor& c)
{
    const auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
}

double contrast(const QColor& a, const QColor& b)
{
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

TEST_F(DataSentakuBoxTest, CurrentDamagedLineIsReadable)
{
    // The operator's highlight of the demo: orange, under which red text vanished.
    open(kWizardLines);
    DelegateProbe probe(box->Grid());
    for (const int rec : {8, 1}) {
        SCOPED_TRACE(rec);
        const QModelIndex index = box->Model()->index(lineOf(rec), Model::ColName);
        QStyleOptionViewItem option;
        option.palette = box->Grid()->palette();
        option.state |= QStyle::State_Selected;
        probe.initStyleOption(&option, index);
        const QColor background = option.palette.color(QPalette::Highlight);
        const QColor text = option.palette.color(QPalette::HighlightedText);
        EXPECT_GE(contrast(background, text), 4.5) << background.name().toStdString() << " / "
                                                   << text.name().toStdString();
    }
}

TEST_F(DataSentakuBoxTest, UpdateLockedOldDataSetIsGreyButMayBeChosen)
{
    executeSql(systemDatabase(), "UPDATE DATALIST SET UPDATE_LOCK=1 WHERE REC IN (1,4)");
    open({"SyoriType=3"});
    const int old = lineOf(4);
    EXPECT_EQ(cell(old, Model::ColUpdateMark), "1");
    EXPECT_EQ(box->Model()->index(old, 2).data(Qt::ForegroundRole).value<QColor>(), Model::kUpdateLockedColor);
    EXPECT_EQ(cell(lineOf(1), Model::ColUpdateMark), "0") << "7.3.2 needs no update";
    box->SetCurrentLine(old);
    EXPECT_TRUE(box->KeyLive(TDataSentakuBox::KeyF12));
}

// --- Choosing ---------------------------------------------------------------------------

TEST_F(DataSentakuBoxTest, EnterF12AndDoubleClickChooseTheRow)
{
    enum Way { F12, Return, Enter, F12Button, DoubleClick };
    const struct {
        const char* name;
        Way way;
    } cases[] = {{"F12", F12}, {"Return", Return}, {"Enter", Enter}, {"F12 button", F12Button},
                 {"double click", DoubleClick}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        sys.DataPath.clear();
        sys.CatalogFolder.clear();
        open(kWizardLines);
        const int line = lineOf(2);
        box->SetCurrentLine(line);
        box->Grid()->setFocus();
        switch (c.way) {
        case F12:
            QTest::keyClick(box->Grid(), Qt::Key_F12);
            break;
        case Return:
            QTest::keyClick(box->Grid(), Qt::Key_Return);
            break;
        case Enter:
            QTest::keyClick(box->Grid(), Qt::Key_Enter);
            break;
        case F12Button:
            QTest::mouseClick(box->FunctionKey(TDataSentakuBox::KeyF12), Qt::LeftButton);
            break;
        case DoubleClick: {
            // As the window system delivers it: a click, then the double click.
            const QPoint at = cellRect(line, Model::ColName).center();
            QTest::mouseClick(box->Grid()->viewport(), Qt::LeftButton, {}, at);
            QTest::mouseDClick(box->Grid()->viewport(), Qt::LeftButton, {}, at);
            break;
        }
        }
        EXPECT_FALSE(box->isVisible());
        EXPECT_EQ(box->result(), 1);
        EXPECT_EQ(sys.DataPath, folder(2));
        EXPECT_EQ(sys.CatalogFolder, folder(2).generic_string());
        EXPECT_EQ(operatorDataDir(), folder(2).generic_string()) << "the operator's settings keep the choice";
        EXPECT_TRUE(asked.empty()) << askedText();
    }
}

TEST_F(DataSentakuBoxTest, BlankRowDoesNothingAndSaysNothing)
{
    open({"SyoriType=3"});
    box->SetCurrentLine(lineOf(10));
    EXPECT_TRUE(box->KeyLive(TDataSentakuBox::KeyF12));
    QTest::keyClick(box->Grid(), Qt::Key_F12);
    EXPECT_TRUE(box->isVisible());
    EXPECT_TRUE(asked.empty()) << askedText();
    EXPECT_TRUE(sys.DataPath.empty());
}

TEST_F(DataSentakuBoxTest, FolderWithoutDatabaseFileWarnsAndStays)
{
    fs::remove(folder(2) / "dracc.fdb");
    open(kWizardLines);
    box->SetCurrentLine(lineOf(2));
    QTest::keyClick(box->Grid(), Qt::Key_F12);
    EXPECT_TRUE(box->isVisible());
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].type, rendo::data::DialogType::Warning);
    EXPECT_EQ(asked[0].text, "このフォルダには財務データがありません。\r");
    EXPECT_TRUE(sys.DataPath.empty());
}

TEST_F(DataSentakuBoxTest, BusyDataSetIsRefusedWithItsState)
{
    struct Case {
        const char* status;
        const char* text; // nullptr: refused without a message
        bool hint;
    } cases[] = {
        {"2", "このデータは、使用中のため処理が行えません。", true},
        {"3", "このデータは、データロック中のため処理が行えません。", false},
        {"6", "このデータは、コピー中のため処理が行えません。", false},
        {"42", "このデータは、状態不明のため処理が行えません。", false},
        {"10", nullptr, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.status);
        asked.clear();
        setIni(2, "DATASTS", {{"STATUS", c.status}, {"OPCODE", "100000011"}, {"OPERATOR", "佐藤　花子"}});
        open(kWizardLines);
        box->SetCurrentLine(lineOf(2));
        QTest::keyClick(box->Grid(), Qt::Key_F12);
        EXPECT_TRUE(box->isVisible());
        EXPECT_TRUE(sys.DataPath.empty());
        if (!c.text) {
            EXPECT_TRUE(asked.empty()) << askedText();
            continue;
        }
        ASSERT_EQ(asked.size(), 1u);
        EXPECT_EQ(asked[0].caption, "選択データの状態");
        const std::string& text = asked[0].text;
        EXPECT_NE(text.find(c.text), std::string::npos) << text;
        EXPECT_EQ(text.find("前回、異常終了した場合は情報ボタンを押してデータの状態をクリアして下さい。") !=
                      std::string::npos,
                  c.hint)
            << text;
        EXPECT_NE(text.find("【データフォルダ】\r　" + folder(2).generic_string()), std::string::npos) << text;
        EXPECT_NE(text.find("【オペレータ】\r　11\r"), std::string::npos) << "the operator number within the group";
        EXPECT_NE(text.find("【オペレータ名】\r　佐藤　花子"), std::string::npos) << text;
    }
}

// --- Cancelling ---------------------------------------------------------------------

TEST_F(DataSentakuBoxTest, CancelWithoutEarlierChoiceClosesQuietly)
{
    open(kWizardLines);
    QTest::keyClick(box->Grid(), Qt::Key_Escape);
    EXPECT_FALSE(box->isVisible());
    EXPECT_EQ(box->result(), 2);
    EXPECT_TRUE(sys.DataPath.empty());
    EXPECT_TRUE(asked.empty()) << askedText();
}

TEST_F(DataSentakuBoxTest, CancelKeepsTheEarlierDataSet)
{
    sys.DataPath = folder(3);
    open(kWizardLines);
    EXPECT_EQ(box->CurrentLine(), lineOf(3)) << "the list opens on the data set in use";
    box->SetCurrentLine(lineOf(1));
    QTest::mouseClick(box->FunctionKey(TDataSentakuBox::KeyEsc), Qt::LeftButton);
    EXPECT_EQ(box->result(), 2);
    EXPECT_EQ(sys.DataPath, folder(3));
    EXPECT_EQ(sys.CatalogFolder, folder(3).generic_string());
    EXPECT_TRUE(asked.empty()) << askedText();
    EXPECT_EQ(operatorDataDir(), folder(3).generic_string());
}

TEST_F(DataSentakuBoxTest, CancelAfterTheEarlierDataSetLostItsFileWarns)
{
    sys.DataPath = folder(3);
    fs::remove(folder(3) / "dracc.fdb");
    open(kWizardLines);
    box->reject();
    EXPECT_EQ(box->result(), 2);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].text, "このフォルダには財務データがありません。\r");
    EXPECT_EQ(sys.DataPath, folder(3)) << "the caller decides what follows";
}

// --- Sorting and type-ahead ---------------------------------------------------------

TEST_F(DataSentakuBoxTest, HeaderClicksSortAndTheOrderIsKept)
{
    open(kWizardLines);
    const auto clickHeader = [&](int column) {
        QHeaderView* header = box->Grid()->horizontalHeader();
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                          QPoint(header->sectionViewportPosition(column) + 5, header->height() / 2));
    };
    clickHeader(Model::ColName);
    const std::vector<int> ascending = recs();
    EXPECT_EQ(ascending, (std::vector<int>{3, 9, 9, 9, 1, 7, 8, 2, 6})) << "Shift_JIS order of the names";
    EXPECT_EQ(box->Model()->headerData(Model::ColName, Qt::Horizontal).toString(), "データ名  ▲");
    EXPECT_EQ(box->Model()->headerData(0, Qt::Horizontal).toString(), "No");
    clickHeader(Model::ColName);
    const std::vector<int> descending(ascending.rbegin(), ascending.rend());
    EXPECT_EQ(recs(), descending);
    EXPECT_EQ(box->Model()->headerData(Model::ColName, Qt::Horizontal).toString(), "データ名  ▼");
    box->reject();

    EXPECT_EQ(queryText(systemDatabase(), "SELECT SORTCOL || ',' || SORTTYPE FROM KENSAKUJYOKEN WHERE OPCODE=" +
                                           std::to_string(kOperatorKey) + " AND LISTTYPE=0"),
              "1,1");
    open(kWizardLines);
    EXPECT_EQ(box->Search().SortKey, Model::ColName);
    EXPECT_TRUE(box->Search().Descending);
    EXPECT_EQ(recs(), descending) << "the order survives closing and opening";

    clickHeader(Model::ColCode);
    EXPECT_EQ(recs(), (std::vector<int>{1, 2, 3, 7, 8, 9, 9, 9, 6})) << "another column sorts ascending";
}

TEST_F(DataSentakuBoxTest, SortingAndRefreshingKeepTheChosenDataSetCurrent)
{
    open(kWizardLines);
    const auto clickHeader = [&](int column) {
        QHeaderView* header = box->Grid()->horizontalHeader();
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                          QPoint(header->sectionViewportPosition(column) + 5, header->height() / 2));
    };
    const auto currentRec = [&] { return box->Model()->RowAt(box->CurrentLine())->REC; };
    QTest::mouseClick(box->Grid()->viewport(), Qt::LeftButton, {}, cellRect(lineOf(2), Model::ColName).center());
    ASSERT_EQ(currentRec(), 2);
    for (const int column : {Model::ColName, Model::ColName, Model::ColCode, Model::ColNo}) {
        SCOPED_TRACE(column);
        clickHeader(column);
        EXPECT_EQ(currentRec(), 2);
        EXPECT_TRUE(box->Grid()->selectionModel()->isRowSelected(lineOf(2), {})) << "the highlight follows";
    }
    box->RefreshList();
    EXPECT_EQ(currentRec(), 2) << "the list update keeps it too";
    asked.clear();
    QTest::keyClick(box->Grid(), Qt::Key_F12);
    EXPECT_EQ(box->result(), 1);
    EXPECT_EQ(sys.DataPath, folder(2)) << "F12 takes the data set the user had chosen";
}

TEST_F(DataSentakuBoxTest, TypeAheadFindsTheNextCodeAndWraps)
{
    open(kWizardLines);
    box->SetCurrentLine(lineOf(2));
    box->Grid()->setFocus();
    QTest::keyClicks(box->Grid(), "a0");
    EXPECT_TRUE(box->TypeAheadBox()->isVisible());
    EXPECT_EQ(box->TypeAheadBox()->text(), "a0");
    EXPECT_EQ(box->CurrentLine(), lineOf(2)) << "nothing moves before the wait ends";
    box->FinishTypeAhead();
    EXPECT_FALSE(box->TypeAheadBox()->isVisible());
    EXPECT_EQ(box->CurrentLine(), lineOf(3)) << "the first match after the current row";

    QTest::keyClicks(box->Grid(), "A0001");
    box->FinishTypeAhead();
    EXPECT_EQ(box->CurrentLine(), lineOf(1)) << "wrapped to the top";

    QTest::keyClicks(box->Grid(), "c0001xyzuvw");
    EXPECT_EQ(box->TypeAheadBox()->text(), "c0001xyz") << "eight characters at most";
    box->FinishTypeAhead();
    EXPECT_EQ(box->CurrentLine(), lineOf(1)) << "no match moves nothing";

    QTest::keyClick(box->Grid(), Qt::Key_C);
    box->FinishTypeAhead();
    EXPECT_EQ(box->CurrentLine(), lineOf(6));
}

// --- Opening through the registry ------------------------------------------------

TEST_F(DataSentakuBoxTest, RegisteredDialogOpensThroughItsInterface)
{
    RegisterDataSentakuBox();
    struct Cleanup {
        ~Cleanup()
        {
            rendo::data::SetDM(nullptr);
            rendo::settings::UnregisterParamForm("SzDataSenkaku");
        }
    } cleanup;
    const auto factory = rendo::settings::FindParamForm("SzDataSenkaku");
    ASSERT_TRUE(factory);

    // Without a database module the dialog cannot be prepared.
    rendo::data::SetDM(nullptr);
    auto form = factory(nullptr);
    ASSERT_NE(form, nullptr);
    form->SetParams(kWizardLines);
    EXPECT_EQ(form->Execute(true), -1);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].text, "データ選択画面の初期化に失敗しました。\r処理を終了します。");
    EXPECT_THROW(form->SetParams({"SyoriType=9"}), std::invalid_argument);

    rendo::data::SetDM(dm.get());
    sys.DataPath = folder(7);
    form = factory(nullptr);
    form->SetParams(kWizardLines);
    auto* dialog = dynamic_cast<TDataSentakuBox*>(form.get());
    ASSERT_NE(dialog, nullptr);
    // The modal window opens on the data set in use; F12 takes it.
    QTimer::singleShot(0, dialog, [dialog] { QTest::keyClick(dialog->Grid(), Qt::Key_F12); });
    EXPECT_EQ(form->Execute(true), 1);
    EXPECT_EQ(sys.DataPath, folder(7));
}

// --- The picture of the dialog -----------------------------------------------------

TEST_F(DataSentakuBoxTest, DialogRendersItsList)
{
    sys.DataPath = folder(1);
    open(kWizardLines);
    box->resize(box->sizeHint().expandedTo(box->size()));
    QApplication::processEvents();
    const QImage picture = box->grab().toImage();
    ASSERT_FALSE(picture.isNull());
    EXPECT_GE(picture.width(), 900);
    // Every shown column fits into the window.
    int columns = 0;
    for (int c = 0; c <= Model::ColSharedPicture; ++c)
        if (!box->Grid()->isColumnHidden(c))
            columns += box->Grid()->columnWidth(c);
    EXPECT_LE(columns, box->Grid()->viewport()->width());
    const QByteArray target = qgetenv("RENDO_SCREENSHOT_DIR");
    if (!target.isEmpty()) {
        EXPECT_TRUE(picture.save(QString::fromLocal8Bit(target) + QStringLiteral("/data-selection.png")));
    }
}

} // namespace
