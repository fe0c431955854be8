#include "demo/DemoAssetRegister.h"

#include "data/FiscalCalendar.h"

#include <algorithm>
#include <cstdio>
#include <span>
#include <stdexcept>

namespace rendo::demo {

namespace {

// --- Rate tables ------------------------------------------------------------------

// The 250 % and 200 % declining-balance tables by useful life: rate and
// revised rate in thousandths, guarantee rate in hundred-thousandths.
struct DecliningRates {
    int life;
    int rate250, revised250, guarantee250;
    int rate200, revised200, guarantee200;
};
constexpr DecliningRates kDecliningRates[] = {
    {2, 1000, 0, 0, 1000, 0, 0},         {3, 833, 1000, 2789, 667, 1000, 11089},
    {4, 625, 1000, 5274, 500, 1000, 12499}, {5, 500, 1000, 6249, 400, 500, 10800},
    {6, 417, 500, 5776, 333, 334, 9911},  {7, 357, 500, 5496, 286, 334, 8680},
    {8, 313, 334, 5111, 250, 334, 7909},  {9, 278, 334, 4731, 222, 250, 7126},
    {10, 250, 334, 4448, 200, 250, 6552}, {11, 227, 250, 4123, 182, 200, 5992},
    {12, 208, 250, 3870, 167, 200, 5566}, {13, 192, 200, 3633, 154, 167, 5180},
    {14, 179, 200, 3389, 143, 167, 4854}, {15, 167, 200, 3217, 133, 143, 4565},
    {16, 156, 167, 3063, 125, 143, 4294}, {17, 147, 167, 2905, 118, 125, 4038},
    {18, 139, 143, 2757, 111, 112, 3884}, {19, 132, 143, 2616, 105, 112, 3693},
    {20, 125, 143, 2517, 100, 112, 3486},
};

const DecliningRates& decliningRates(int life)
{
    for (const auto& r : kDecliningRates)
        if (r.life == life)
            return r;
    throw std::logic_error("demo installation: no declining-balance rates for this life");
}

// Old declining balance (before April 2007), thousandths by life 2 to 20.
constexpr int kOldDecliningRates[] = {0,   0,   684, 536, 438, 369, 319, 280, 250, 226, 206,
                                      189, 175, 162, 152, 142, 134, 127, 120, 114, 109};

int oldDecliningMilli(int life)
{
    if (life < 2 || life > 20)
        throw std::logic_error("demo installation: no old declining-balance rate for this life");
    return kOldDecliningRates[life];
}

// Straight line: the new table rounds 1/life up to thousandths; the old one
// cut it up to 20 years and rounded it up above.
int newStraightLineMilli(int life) { return (1000 + life - 1) / life; }
int oldStraightLineMilli(int life) { return life <= 20 ? 1000 / life : (1000 + life - 1) / life; }

// --- Assets -------------------------------------------------------------------------------

enum class When { Fixed, FromFiscalStart, Undated };

// Assets every register starts with, each there to show something: era
// boundaries, method and table boundaries, names of awkward byte widths,
// switches, guarantees and residual values.
struct ShowcaseAsset {
    int method;
    const char* account;
    const char* name;
    When when;
    int y = 0, m = 0, d = 0;  // Fixed
    int days = 0;             // from the current fiscal year's first day (also the undated asset's year)
    std::int64_t cost = 0;
    int life = 0;
    std::int64_t residual = 0;
    bool intangible = false;
    int t250 = 0;
    int t200 = 0;
    bool manualRevised = false;
    bool specialDepreciation = false;  // 30 % in the year of acquisition
    int quantity = 1;
    const char* kanri = "";
    const char* remark = "";
};

const ShowcaseAsset kShowcaseAssets[] = {
    // The first six cover the six exported methods.
    {.method = 1, .account = "1610", .name = "本社ビル（RC造）", .when = When::Fixed, .y = 2019, .m = 5, .d = 1,
     .cost = 185000000, .life = 50, .kanri = "B-0001", .remark = "令和元年５月１日取得"},
    {.method = 2, .account = "1613", .name = "CNC旋盤　3号機", .when = When::Fixed, .y = 2011, .m = 5, .d = 1,
     .cost = 12000000, .life = 10, .kanri = "M-0001"},
    {.method = 3, .account = "1810", .name = "商店街アーケード負担金", .when = When::FromFiscalStart, .days = -640,
     .cost = 1500000, .life = 5, .kanri = "D-0001"},
    {.method = 4, .account = "1617", .name = "一括償却資産（前期取得分）", .when = When::FromFiscalStart, .days = -200,
     .cost = 540000, .life = 3, .quantity = 4, .kanri = "L-0001"},
    {.method = 5, .account = "1615", .name = "ノートパソコン（経理用）", .when = When::FromFiscalStart, .days = 80,
     .cost = 198000, .life = 4, .kanri = "S-0001"},
    {.method = 6, .account = "1618", .name = "複合機①（本社）", .when = When::Fixed, .y = 2021, .m = 10, .d = 1,
     .cost = 2400000, .life = 5, .kanri = "R-0001"},
    // Old and new methods, their boundaries and floors.
    {.method = 1, .account = "1610", .name = "倉庫（鉄骨造）", .when = When::Fixed, .y = 1999, .m = 4, .d = 1,
     .cost = 45000000, .life = 31, .kanri = "B-0002"},
    {.method = 1, .account = "1610", .name = "本社別館", .when = When::Fixed, .y = 1989, .m = 1, .d = 8,
     .cost = 30000000, .life = 31, .kanri = "B-0003", .remark = "平成元年１月８日取得"},
    {.method = 1, .account = "1610", .name = "旧工場建屋", .when = When::Fixed, .y = 1989, .m = 1, .d = 7,
     .cost = 20000000, .life = 24, .kanri = "B-0004", .remark = "昭和６４年１月７日取得"},
    {.method = 2, .account = "1613", .name = "旧型プレス機", .when = When::Fixed, .y = 2006, .m = 6, .d = 1,
     .cost = 8000000, .life = 20, .kanri = "M-0002"},
    {.method = 2, .account = "1613", .name = "射出成形機（旧）", .when = When::Fixed, .y = 2003, .m = 4, .d = 15,
     .cost = 15000000, .life = 15, .kanri = "M-0003"},
    {.method = 2, .account = "1614", .name = "ﾌｫｰｸﾘﾌﾄ 2.5t", .when = When::Fixed, .y = 2007, .m = 3, .d = 31,
     .cost = 3200000, .life = 4, .kanri = "V-0001"},
    {.method = 2, .account = "1614", .name = "フォークリフト　1.5t", .when = When::Fixed, .y = 2007, .m = 4, .d = 1,
     .cost = 2800000, .life = 4, .kanri = "V-0002"},
    {.method = 2, .account = "1613", .name = "包装機（A）", .when = When::Fixed, .y = 2012, .m = 3, .d = 31,
     .cost = 6000000, .life = 10, .kanri = "M-0004"},
    {.method = 2, .account = "1613", .name = "包装機（B）", .when = When::Fixed, .y = 2012, .m = 4, .d = 1,
     .cost = 6000000, .life = 10, .kanri = "M-0005"},
    // Declining-balance switches (data sets with the newer columns only).
    {.method = 2, .account = "1613", .name = "レーザー加工機", .when = When::Fixed, .y = 2010, .m = 5, .d = 1,
     .cost = 9800000, .life = 15, .t200 = 1, .kanri = "M-0006", .remark = "200%定率法経過措置"},
    {.method = 2, .account = "1615", .name = "測定器（250%選択）", .when = When::Fixed, .y = 2012, .m = 5, .d = 1,
     .cost = 1600000, .life = 12, .t250 = 1, .kanri = "T-0001", .remark = "250%定率法経過措置"},
    {.method = 2, .account = "1615", .name = "試験装置（両方選択）", .when = When::Fixed, .y = 2012, .m = 6, .d = 1,
     .cost = 2100000, .life = 10, .t250 = 1, .t200 = 1, .kanri = "T-0002"},
    // Era boundaries and awkward widths.
    {.method = 1, .account = "1611", .name = "防犯カメラ設備", .when = When::Fixed, .y = 2019, .m = 4, .d = 30,
     .cost = 2750000, .life = 15, .kanri = "F-0001", .remark = "平成３１年４月３０日取得"},
    {.method = 2, .account = "1620", .name = "5軸マシニングセンタ1", .when = When::Fixed, .y = 2019, .m = 7, .d = 1,
     .cost = 32000000, .life = 10, .kanri = "M-0007"},
    {.method = 1, .account = "1616", .name = "業務用冷蔵庫設備", .when = When::Fixed, .y = 2020, .m = 2, .d = 14,
     .cost = 1280000, .life = 6, .kanri = "T-0003"},
    {.method = 5, .account = "1615", .name = "営業部配布用タブレット端末・専用ケース付", .when = When::FromFiscalStart,
     .days = 150, .cost = 129800, .life = 4, .kanri = "S-0002"},
    {.method = 2, .account = "1614", .name = "配送車№3（2t）", .when = When::Fixed, .y = 2022, .m = 11, .d = 20,
     .cost = 4350000, .life = 5, .kanri = "V-0003"},
    {.method = 1, .account = "1611", .name = "空調設備～2F事務所", .when = When::Fixed, .y = 2016, .m = 8, .d = 1,
     .cost = 3960000, .life = 15, .kanri = "F-0002"},
    {.method = 2, .account = "1615", .name = "作業台（㈱ドロメル製）", .when = When::Fixed, .y = 2015, .m = 6, .d = 1,
     .cost = 880000, .life = 10, .manualRevised = true, .kanri = "T-0004", .remark = "改定取得価額を手入力"},
    // Residual guarantee, land, software, a written-off sign, one KANRI twice.
    {.method = 6, .account = "1618", .name = "社用車リース（残価設定）", .when = When::Fixed, .y = 2022, .m = 4,
     .d = 1, .cost = 3600000, .life = 5, .residual = 600000, .kanri = "R-0002"},
    {.method = 7, .account = "1619", .name = "本社土地", .when = When::Fixed, .y = 1988, .m = 3, .d = 15,
     .cost = 250000000, .kanri = "N-0001"},
    {.method = 1, .account = "1710", .name = "会計システム", .when = When::Fixed, .y = 2022, .m = 10, .d = 1,
     .cost = 2200000, .life = 5, .intangible = true, .kanri = "I-0001"},
    {.method = 1, .account = "1612", .name = "旧社屋看板", .when = When::Fixed, .y = 1995, .m = 6, .d = 1,
     .cost = 800000, .life = 10, .kanri = "C-0001"},
    {.method = 1, .account = "1615", .name = "応接セット", .when = When::Fixed, .y = 2018, .m = 9, .d = 1,
     .cost = 650000, .life = 8, .kanri = "K-0100"},
    {.method = 2, .account = "1615", .name = "金庫", .when = When::Fixed, .y = 2018, .m = 9, .d = 1, .cost = 420000,
     .life = 20, .kanri = "K-0100"},
    {.method = 4, .account = "1617", .name = "一括償却資産（取得日なし）", .when = When::Undated, .days = -500,
     .cost = 330000, .life = 3, .quantity = 2, .kanri = "L-0002"},
    {.method = 2, .account = "1613", .name = "産業用ロボット", .when = When::FromFiscalStart, .days = 30,
     .cost = 18000000, .life = 10, .specialDepreciation = true, .kanri = "M-0008", .remark = "中小企業経営強化税制"},
};

// The data set that shows the export's stop on a missing acquisition date.
const ShowcaseAsset kUndatedStraightLine{.method = 1, .account = "1615", .name = "取得日未登録の備品",
                                        .when = When::Undated, .days = -365, .cost = 500000, .life = 5,
                                        .kanri = "X-0001", .remark = "取得年月日が未入力"};

// Everyday assets, drawn at random.
constexpr const char* kBuildingNames[] = {"本社ビル", "営業所", "倉庫", "工場棟", "社員寮", "物流センター", "研修所", "店舗"};
constexpr const char* kFixtureNames[] = {"空調設備", "電気設備", "給排水設備", "エレベーター", "防犯設備", "LED照明設備", "自動ドア"};
constexpr const char* kStructureNames[] = {"駐車場舗装", "看板", "フェンス", "外構工事", "貯水槽"};
constexpr const char* kSoftwareNames[] = {"販売管理ソフト", "自社サイト構築", "生産管理システム", "給与計算ソフト"};
constexpr const char* kMachineNames[] = {"CNC旋盤", "プレス機", "射出成形機", "包装機", "コンプレッサー", "レーザー加工機", "産業用ロボット"};
constexpr const char* kVehicleNames[] = {"営業車", "トラック（2t）", "フォークリフト", "軽バン", "ﾊｲｴｰｽ", "ﾜｺﾞﾝ車"};
constexpr const char* kToolNames[] = {"複合機", "サーバー", "応接セット", "金庫", "冷蔵ショーケース", "測定器", "デスクトップPC"};
constexpr const char* kDeferredNames[] = {"アーケード負担金", "ビル賃借権利金", "公共下水道負担金", "同業者団体加入金"};
constexpr const char* kLumpNames[] = {"パソコン一式", "事務机・椅子", "タブレット端末", "カメラ機材", "会議用モニター"};
constexpr const char* kSmallNames[] = {"プリンター", "デジタルカメラ", "エアコン（会議室）", "ノートPC", "シュレッダー", "レジスター"};
constexpr const char* kLeaseNames[] = {"複合機リース", "社用車リース", "サーバーリース", "POSレジリース", "電話設備リース"};
constexpr const char* kLandNames[] = {"本社土地", "駐車場用地", "倉庫用地", "資材置場"};
constexpr const char* kPlaces[] = {"（本社）", "（大阪）", "（名古屋）", "（福岡）", "（第二工場）", "（倉庫）"};

constexpr const char* kBuildingAccounts[] = {"1610"};
constexpr const char* kFixtureAccounts[] = {"1611"};
constexpr const char* kStructureAccounts[] = {"1612"};
constexpr const char* kSoftwareAccounts[] = {"1710"};
constexpr const char* kMachineAccounts[] = {"1613", "1613", "1620"};
constexpr const char* kVehicleAccounts[] = {"1614"};
constexpr const char* kToolAccounts[] = {"1615", "1615", "1616"};
constexpr const char* kDeferredAccounts[] = {"1810"};
constexpr const char* kLumpAccounts[] = {"1617"};
constexpr const char* kSmallAccounts[] = {"1615"};
constexpr const char* kLeaseAccounts[] = {"1618"};
constexpr const char* kLandAccounts[] = {"1619"};

constexpr int kBuildingLives[] = {22, 24, 31, 34, 38, 47, 50};
constexpr int kFixtureLives[] = {6, 8, 10, 13, 15, 18};
constexpr int kStructureLives[] = {10, 15, 20, 30};
constexpr int kFiveYears[] = {5};
constexpr int kMachineLives[] = {7, 8, 9, 10, 12, 15};
constexpr int kVehicleLives[] = {2, 3, 4, 5, 6};
constexpr int kToolLives[] = {4, 5, 6, 8, 10, 15};
constexpr int kThreeYears[] = {3};
constexpr int kSmallLives[] = {4, 5, 6};
constexpr int kLeaseLives[] = {3, 4, 5, 6, 7};
constexpr int kNoLife[] = {0};

// Earliest acquisition: a year, or years before the current fiscal year.
struct Category {
    int weight;
    int method;
    std::span<const char* const> accounts;
    std::span<const char* const> names;
    std::span<const int> lives;
    std::int64_t costMin, costMax;
    int fromYear;      // > 0: from April 1st of that year
    int yearsBack;     // fromYear 0: this many fiscal years back (0 = the current one)
    bool intangible;
    bool places;
};

const Category kCategories[] = {
    {14, 1, kBuildingAccounts, kBuildingNames, kBuildingLives, 8000000, 200000000, 1975, 0, false, true},
    {8, 1, kFixtureAccounts, kFixtureNames, kFixtureLives, 500000, 15000000, 1985, 0, false, true},
    {4, 1, kStructureAccounts, kStructureNames, kStructureLives, 300000, 8000000, 1980, 0, false, true},
    {5, 1, kSoftwareAccounts, kSoftwareNames, kFiveYears, 300000, 6000000, 2007, 0, true, false},
    {12, 2, kMachineAccounts, kMachineNames, kMachineLives, 1000000, 40000000, 1990, 0, false, true},
    {8, 2, kVehicleAccounts, kVehicleNames, kVehicleLives, 800000, 6000000, 1995, 0, false, false},
    {10, 2, kToolAccounts, kToolNames, kToolLives, 200000, 3000000, 1992, 0, false, true},
    {5, 3, kDeferredAccounts, kDeferredNames, kFiveYears, 200000, 3000000, 0, 6, false, false},
    {8, 4, kLumpAccounts, kLumpNames, kThreeYears, 100000, 199999, 0, 2, false, false},
    {9, 5, kSmallAccounts, kSmallNames, kSmallLives, 10000, 299999, 0, 0, false, true},
    {6, 6, kLeaseAccounts, kLeaseNames, kLeaseLives, 500000, 8000000, 2008, 0, false, true},
    {2, 7, kLandAccounts, kLandNames, kNoLife, 5000000, 300000000, 1970, 0, false, false},
};



DateTime fiscalStartOf(DateTime d, int firstMonth)
{
    return ymd(d.month() < firstMonth ? d.year() - 1 : d.year(), firstMonth, 1);
}

int monthInYear(DateTime d, int firstMonth) { return (d.month() - firstMonth + 12) % 12; }

// Walks the asset's fiscal years from its acquisition to the current one and
// keeps the figures of the current year, so every amount follows from the
// method, the rates and the rounding the way the tax schedules check them.
AssetRow depreciate(const AssetPlan& a, const Company& c)
{
    const int firstMonth = c.first.month();
    const int mode = c.t->rounding;
    const Currency one = yen(1);
    const Currency memo = a.intangible ? Currency() : one;
    const bool oldMethod = a.acquired < kNewMethodsFrom;
    const Currency r10 = roundYen(0, a.cost.mulRatio(1, 10));
    const Currency r5 = roundYen(0, a.cost.mulRatio(1, 20));
    // The 200 % transition restarts an asset of the 250 % years from its
    // book value in the first year that begins on or after April 2012.
    const bool transition = a.t200 == 1 && !oldMethod && a.acquired < k200PercentFrom;
    bool use200 = a.t200 == 1 ? !transition : (a.acquired >= k200PercentFrom && a.t250 != 1);
    bool adjusted = a.t200 == 1 && !transition;
    Currency basis = a.cost;
    bool switched = false;
    Currency revised, revisedUsed;

    AssetRow row;
    row.plan = a;
    Currency book = a.cost;
    int k = 0;
    for (DateTime fy = fiscalStartOf(a.acquired, firstMonth); fy <= c.first; fy = data::addMonths(12, fy), ++k) {
        const int months = k == 0 ? 12 - monthInYear(a.acquired, firstMonth) : 12;
        if (transition && !adjusted && fy >= k200PercentFrom) {
            adjusted = true;
            use200 = true;
            basis = book;
            switched = false;
            row.adjustedCost = book;
        }
        Currency dep, rate, base = a.cost;
        switch (a.method) {
        case 1:
            if (oldMethod) {
                rate = milli(oldStraightLineMilli(a.life));
                if (book > r5)
                    dep = std::min(roundYen(mode, ((a.cost - r10) * rate).mulRatio(months, 12)), book - r5);
                else if (fy >= kNewMethodsFrom)
                    dep = std::min(roundYen(mode, (r5 - one).mulRatio(1, 5)), book - one);
            } else {
                rate = milli(newStraightLineMilli(a.life));
                dep = std::min(roundYen(mode, (a.cost * rate).mulRatio(months, 12)), book - memo);
            }
            break;
        case 2:
            base = book;
            if (oldMethod) {
                rate = milli(oldDecliningMilli(a.life));
                if (book > r5)
                    dep = std::min(roundYen(mode, (book * rate).mulRatio(months, 12)), book - r5);
                else if (fy >= kNewMethodsFrom)
                    dep = std::min(roundYen(mode, (r5 - one).mulRatio(1, 5)), book - one);
            } else {
                const DecliningRates& t = decliningRates(a.life);
                rate = milli(use200 ? t.rate200 : t.rate250);
                const Currency revisedRate = milli(use200 ? t.revised200 : t.revised250);
                const int guarantee = use200 ? t.guarantee200 : t.guarantee250;
                const Currency adjustedAmount = book * rate;
                const Currency guaranteeAmount = adjusted ? roundYen(0, basis.mulRatio(guarantee, 100000))
                                                          : basis.mulRatio(guarantee, 100000);
                if (!switched && guaranteeAmount > adjustedAmount) {
                    switched = true;
                    revised = book;
                    revisedUsed = book;
                    if (a.manualRevised && book >= yen(1000))
                        revisedUsed = yen(data::RoundCurrency(0, book) / 1000 * 1000);
                }
                dep = switched ? roundYen(mode, (revisedUsed * revisedRate).mulRatio(months, 12))
                               : roundYen(mode, adjustedAmount.mulRatio(months, 12));
                dep = std::min(dep, book - one);
            }
            break;
        case 3:
            dep = std::min(roundYen(mode, a.cost.mulRatio(months, a.life * 12)), book);
            break;
        case 4:
            dep = k < 2 ? std::min(roundYen(mode, a.cost.mulRatio(1, 3)), book) : k == 2 ? book : Currency();
            break;
        case 5:
            dep = k == 0 ? book : Currency();
            break;
        case 6:
            dep = std::min(roundYen(mode, (a.cost - a.residual).mulRatio(months, a.life * 12)), book - a.residual);
            break;
        default:
            break;
        }
        dep = std::max(dep, Currency());
        Currency extra;
        if (fy == c.first && k == 0 && a.specialDepreciation)
            extra = std::max(std::min(roundYen(0, a.cost.mulRatio(30, 100)), book - dep - one), Currency());
        if (fy == c.first) {
            row.startBook = book;
            row.base = base;
            row.rate = rate;
            row.ordinary = dep;
            row.additional = extra;
            row.total = dep + extra;
            row.endBook = book - dep - extra;
            row.monthFrom = (k == 0 && a.method != 4) ? 13 - months : 1;
            row.monthTo = 12;
            if (switched) {
                row.revisedCost = revised;
                if (a.manualRevised) {
                    row.revisedInput = revisedUsed;
                    row.revisedEntered = true;
                }
            }
        }
        book = book - dep - extra;
    }
    return row;
}

AssetPlan planOf(const ShowcaseAsset& s, const Company& c)
{
    AssetPlan p;
    p.method = s.method;
    p.account = s.account;
    p.name = s.name;
    p.kanri = s.kanri;
    p.remark = s.remark;
    p.acquired = s.when == When::Fixed ? ymd(s.y, s.m, s.d) : c.first.addDays(s.days);
    p.storeDate = s.when != When::Undated;
    p.cost = yen(s.cost);
    p.life = s.life;
    p.residual = yen(s.residual);
    p.intangible = s.intangible;
    p.t250 = s.t250;
    p.t200 = s.t200;
    p.manualRevised = s.manualRevised;
    p.specialDepreciation = s.specialDepreciation;
    p.quantity = s.quantity;
    return p;
}

// Whether a showcase asset belongs in this data set: the switches need the
// newer columns, and the 250 % measure exists only for assets bought in a
// fiscal year that began before April 2012.
bool fits(const ShowcaseAsset& s, const Company& c)
{
    if ((s.t250 || s.t200) && !c.t->newerColumns)
        return false;
    if (s.t250 && s.when == When::Fixed && fiscalStartOf(ymd(s.y, s.m, s.d), c.first.month()) >= k200PercentFrom)
        return false;
    return true;
}

AssetPlan randomPlan(SplitMix64& rng, const Company& c, int serial)
{
    int total = 0;
    for (const auto& cat : kCategories)
        total += cat.weight;
    int roll = static_cast<int>(rng.between(0, total - 1));
    const Category* cat = &kCategories[0];
    for (const auto& candidate : kCategories) {
        if (roll < candidate.weight) {
            cat = &candidate;
            break;
        }
        roll -= candidate.weight;
    }

    AssetPlan p;
    p.method = cat->method;
    p.account = rng.pick(cat->accounts);
    p.life = rng.pick(cat->lives);
    p.intangible = cat->intangible;
    const DateTime from = cat->fromYear > 0 ? ymd(cat->fromYear, 4, 1) : data::addMonths(-12 * cat->yearsBack, c.first);
    p.acquired = from.addDays(static_cast<std::int32_t>(rng.between(0, c.last.days() - from.days())));

    std::string name = rng.pick(cat->names);
    if (cat->places && rng.percent(30)) {
        const std::string withPlace = name + rng.pick(std::span<const char* const>(kPlaces));
        if (utf8Chars(withPlace) <= 20)
            name = withPlace;
    } else if (p.method == 2 && rng.percent(25)) {
        name += " " + std::to_string(rng.between(2, 9)) + "号機";
    }
    p.name = name;

    std::int64_t cost = rng.between(cat->costMin, cat->costMax);
    if (p.method == 4) {
        p.quantity = static_cast<int>(rng.between(1, 6));
        cost = 0;
        for (int i = 0; i < p.quantity; ++i)
            cost += rng.between(cat->costMin, cat->costMax);
    }
    const int roundTo = rng.percent(70) ? 1000 : rng.percent(67) ? 10 : 1;
    if (p.method != 5 && p.method != 4)
        cost = std::max<std::int64_t>(cost / roundTo * roundTo, cat->costMin);
    p.cost = yen(cost);

    if (p.method == 6 && rng.percent(20))
        p.residual = yen(cost * rng.between(10, 30) / 100 / 1000 * 1000);
    if (p.method == 2 && p.acquired >= c.first && rng.percent(40))
        p.specialDepreciation = true;
    if (p.method == 2 && p.acquired >= kNewMethodsFrom && c.t->newerColumns) {
        if (p.acquired < k200PercentFrom && rng.percent(25))
            p.t200 = 1;
        else if (p.acquired >= k200PercentFrom && fiscalStartOf(p.acquired, c.first.month()) < k200PercentFrom &&
                 rng.percent(50))
            p.t250 = 1;
    }
    if (p.method == 2 && p.acquired >= kNewMethodsFrom && rng.percent(5))
        p.manualRevised = true;

    static constexpr char kPrefix[] = "?TRKISLN";
    char kanri[16];
    std::snprintf(kanri, sizeof kanri, "%c-%05d", kPrefix[p.method], serial);
    p.kanri = rng.percent(3) ? "" : kanri;
    if (rng.percent(8))
        p.remark = "中古取得";
    return p;
}

} // namespace

std::vector<AssetRow> buildRegister(const Company& c, int count, std::uint64_t seed)
{
    std::vector<AssetPlan> plans;
    if (c.t->undatedAsset)
        plans.push_back(planOf(kUndatedStraightLine, c));
    for (const auto& s : kShowcaseAssets)
        if (fits(s, c))
            plans.push_back(planOf(s, c));
    if (static_cast<int>(plans.size()) > count)
        plans.resize(static_cast<std::size_t>(count));

    SplitMix64 rng(seed ^ (static_cast<std::uint64_t>(c.rec) * 0xD1B54A32D192ED03ull));
    std::vector<AssetRow> rows;
    rows.reserve(static_cast<std::size_t>(count));
    for (const auto& p : plans)
        rows.push_back(depreciate(p, c));
    int serial = 10000;
    while (static_cast<int>(rows.size()) < count) {
        AssetPlan p = randomPlan(rng, c, ++serial);
        // A few assets share the management number of the one before.
        if (!rows.empty() && rng.percent(2))
            p.kanri = rows.back().plan.kanri;
        rows.push_back(depreciate(p, c));
    }
    std::size_t i = 0;
    for (auto& r : rows) {
        const auto& facilities = c.t->facilities;
        r.facility = facilities[i++ % facilities.size()].code;
    }
    return rows;
}


std::size_t utf8Chars(const std::string& s)
{
    return static_cast<std::size_t>(
        std::count_if(s.begin(), s.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

} // namespace rendo::demo
