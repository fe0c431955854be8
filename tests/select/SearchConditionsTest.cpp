#include "select/SearchConditions.h"

#include "select/DetailsTestSupport.h"

using namespace rendo::select;
using rendo::test::kOperatorKey;
using rendo::test::queryInt;

namespace {

class SearchConditionsTest : public rendo::test::DemoTest {
protected:
    std::int64_t rows(int listType) const
    {
        return queryInt(demo.systemDatabase, "SELECT COUNT(*) FROM KENSAKUJYOKEN WHERE OPCODE=" +
                                               std::to_string(kOperatorKey) +
                                               " AND LISTTYPE=" + std::to_string(listType));
    }
    std::int64_t column(const char* name, int listType = kListTypeDataSentaku) const
    {
        return queryInt(demo.systemDatabase, std::string("SELECT ") + name + " FROM KENSAKUJYOKEN WHERE OPCODE=" +
                                               std::to_string(kOperatorKey) +
                                               " AND LISTTYPE=" + std::to_string(listType));
    }

    TDataKensakuRec filled() const
    {
        TDataKensakuRec r;
        r.OpCode = kOperatorKey;
        r.ListType = kListTypeDataSentaku;
        r.Active = 1;
        r.DataType = 2;
        r.CodeType = 4;
        r.DataCode = "A00";
        r.DataName = "ドロメル商事～本店";
        r.Tanto = 11;
        r.DataVer = "7.0";
        r.SeihinName = "15版";
        r.SortKey = 4;
        r.Descending = true;
        return r;
    }
};

TEST_F(SearchConditionsTest, FirstLoadStoresTheClearedConditions)
{
    TDataKensakuStore store(*dm);
    ASSERT_EQ(rows(kListTypeDataSentaku), 0);
    const TDataKensakuRec rec = store.Load(kOperatorKey, kListTypeDataSentaku);
    EXPECT_EQ(rec.OpCode, kOperatorKey);
    EXPECT_EQ(rec.ListType, kListTypeDataSentaku);
    EXPECT_EQ(rec.Active, 0);
    EXPECT_TRUE(rec.DataCode.empty());
    EXPECT_EQ(rec.SortKey, 0);
    EXPECT_EQ(rows(kListTypeDataSentaku), 1);
    EXPECT_EQ(rows(kListTypeServerList), 0) << "each list keeps its own row";

    store.Load(kOperatorKey, kListTypeDataSentaku);
    EXPECT_EQ(rows(kListTypeDataSentaku), 1) << "a second reading adds nothing";
    EXPECT_TRUE(messages.shown.empty()) << shown();
}

TEST_F(SearchConditionsTest, SavedConditionsComeBack)
{
    TDataKensakuStore store(*dm);
    store.Load(kOperatorKey, kListTypeDataSentaku);
    TDataKensakuRec saved = filled();
    saved.VerMode = VersionMode::AtOrAbove;
    saved.DataVer2 = "8.0";
    ASSERT_TRUE(store.Save(saved)) << shown();

    TDataKensakuRec expected = saved;
    expected.VerMode = VersionMode::Equal; // not kept
    expected.DataVer2.clear();
    const TDataKensakuRec back = store.Load(kOperatorKey, kListTypeDataSentaku);
    EXPECT_EQ(back.Active, expected.Active);
    EXPECT_EQ(back.DataType, expected.DataType);
    EXPECT_EQ(back.CodeType, expected.CodeType);
    EXPECT_EQ(back.DataCode, expected.DataCode);
    EXPECT_EQ(back.DataName, expected.DataName);
    EXPECT_EQ(back.Tanto, expected.Tanto);
    EXPECT_EQ(back.DataVer, expected.DataVer);
    EXPECT_EQ(back.DataVer2, expected.DataVer2);
    EXPECT_EQ(back.VerMode, expected.VerMode);
    EXPECT_EQ(back.SeihinName, expected.SeihinName);
    EXPECT_EQ(back.SortKey, expected.SortKey);
    EXPECT_EQ(back.Descending, expected.Descending);
    EXPECT_EQ(rows(kListTypeServerList), 0);
}

TEST_F(SearchConditionsTest, SavingTheSortKeepsTheConditions)
{
    TDataKensakuStore store(*dm);
    store.Load(kOperatorKey, kListTypeDataSentaku);
    ASSERT_TRUE(store.Save(filled()));
    TDataKensakuRec sort = filled();
    sort.ClearConditions();
    sort.SortKey = 1;
    sort.Descending = false;
    ASSERT_TRUE(store.SaveSort(sort)) << shown();

    const TDataKensakuRec back = store.Load(kOperatorKey, kListTypeDataSentaku);
    EXPECT_EQ(back.SortKey, 1);
    EXPECT_FALSE(back.Descending);
    EXPECT_EQ(back.DataName, filled().DataName) << "clearing the search keeps the sort, and the sort the search";
    EXPECT_EQ(back.Active, 1);
}

TEST_F(SearchConditionsTest, SortKeysAreStoredInTheirOwnNumbering)
{
    struct Case {
        int sortKey;
        int stored;
    } cases[] = {{0, 0}, {1, 6}, {2, 1}, {3, 2}, {4, 3}, {5, 4}, {6, 5}, {7, 0}, {-1, 0}};
    TDataKensakuStore store(*dm);
    TDataKensakuRec rec = store.Load(kOperatorKey, kListTypeDataSentaku);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sortKey);
        rec.SortKey = c.sortKey;
        ASSERT_TRUE(store.SaveSort(rec));
        EXPECT_EQ(column("SORTCOL"), c.stored);
        EXPECT_EQ(StoredFromSortKey(c.sortKey), c.stored);
        const int back = c.sortKey >= 0 && c.sortKey <= 6 ? c.sortKey : 0;
        EXPECT_EQ(store.Load(kOperatorKey, kListTypeDataSentaku).SortKey, back);
    }
    EXPECT_EQ(SortKeyFromStored(6), 1) << "a stored 6 sorts by the data code";
    EXPECT_EQ(SortKeyFromStored(9), 0);
}

TEST_F(SearchConditionsTest, SavingBeforeAnyReadingAddsTheRow)
{
    TDataKensakuStore store(*dm);
    ASSERT_TRUE(store.Save(filled())) << shown();
    EXPECT_EQ(rows(kListTypeDataSentaku), 1);
    EXPECT_EQ(store.Load(kOperatorKey, kListTypeDataSentaku).DataName, filled().DataName);

    TDataKensakuRec sort;
    sort.OpCode = kOperatorKey;
    sort.ListType = kListTypeServerList;
    sort.SortKey = 3;
    ASSERT_TRUE(store.SaveSort(sort)) << shown();
    EXPECT_EQ(column("SORTCOL", kListTypeServerList), 2);
}

TEST_F(SearchConditionsTest, TextsLongerThanTheirColumnsAreCut)
{
    TDataKensakuStore store(*dm);
    TDataKensakuRec rec = filled();
    rec.DataCode = "ABCDEFGHIJKLMN";
    rec.DataName = "あいうえおかきくけこさしすせそたちつてとなにぬ";
    ASSERT_TRUE(store.Save(rec)) << shown();
    const TDataKensakuRec back = store.Load(kOperatorKey, kListTypeDataSentaku);
    EXPECT_EQ(back.DataCode, "ABCDEFGHIJ");
    EXPECT_EQ(back.DataName, "あいうえおかきくけこさしすせそたちつてと");
}

TEST_F(SearchConditionsTest, FailuresAreReportedAndLeaveTheClearedConditions)
{
    TDataKensakuStore store(*dm);
    ASSERT_TRUE(store.Save(filled()));
    dm->IBDatabaseDEF = rendo::firebird::Attachment();

    const TDataKensakuRec rec = store.Load(kOperatorKey, kListTypeDataSentaku);
    EXPECT_EQ(rec.DataName, "");
    EXPECT_EQ(rec.OpCode, kOperatorKey);
    EXPECT_FALSE(store.Save(filled()));
    EXPECT_FALSE(store.SaveSort(filled()));
    ASSERT_EQ(messages.shown.size(), 3u) << shown();
    EXPECT_EQ(messages.shown[0].text.rfind("検索条件レコードの参照に失敗しました。", 0), 0u);
    EXPECT_EQ(messages.shown[1].text.rfind("検索条件レコードの更新に失敗しました。", 0), 0u);
    EXPECT_EQ(messages.shown[2].text.rfind("検索条件レコードの更新に失敗しました。", 0), 0u);
    const std::string log = rendo::test::readBytes(sys.LogFolder / "ErrFbAccess.log");
    EXPECT_NE(log.find("TDataListKensakuBox.SelectRecord"), std::string::npos);
    EXPECT_NE(log.find("TDataListKensakuBox.UpdateRecord"), std::string::npos);
    EXPECT_NE(log.find("TDataListKensakuBox.UpdateRecordSortField"), std::string::npos);
}

} // namespace
