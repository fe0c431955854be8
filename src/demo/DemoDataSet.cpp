/*
 * Builds one demo data set in four stages. It copies the schema template database, then fills it
 * in a single transaction with the company row, facilities and operator rights, fixed settings and
 * accounts, and the generated asset register. After that it writes the data set's information file
 * and a report entry. The journal line totals, the facility count and the 250 %/200 % flags
 * gathered while facilities and assets are handled flow into the settings rows and the information
 * file. The newer columns are written only when the template has them, so older schemas get just
 * the columns they hold.
 */
#include "demo/DemoDataSet.h"

#include "demo/DemoAssetRegister.h"
#include "demo/DemoSystemDatabase.h"
#include "data/FiscalCalendar.h"
#include "data/firebird/Attachment.h"
#include "data/firebird/Statement.h"
#include "data/firebird/Transaction.h"
#include "platform/IniFile.h"

#include <string>
#include <string_view>
#include <vector>

namespace rendo::demo {

namespace fs = std::filesystem;
namespace fb = rendo::firebird;
using settings::ProductConstants;

namespace {

// Figures the settings rows and information file need that only appear while facilities and assets
// are handled: summed journal lines, the facility count, and whether any asset sets the 250 % or
// 200 % flag.
struct DataSetFacts {
    std::int64_t journalLines = 0;
    int facilities = 0;
    bool uses250 = false;
    bool uses200 = false;
};

// Inserts the single company row (REC 1), with its fiscal dates derived from c.first. The newer
// schemas' columns are appended to both the column list and the value list, eight each, so the two
// lists always stay the same length.
void insertAccdef1(fb::Attachment& db, fb::Transaction& tr, const Company& c)
{
    const CompanyTemplate& t = *c.t;
    std::string sql =
        "INSERT INTO ACCDEF1(REC,GROUPID,ENTTEXT,TANTOU,GYOUSHU,DATATYPE,CODETYPE,SCODE1,SCODE2,SKANA,SHOUGOU,"
        "POST,ADD1,ADD2,TEL,MAIL,ZZKISHU,ZKISHU,NENDO,KISHU,KIMATU,KAISI,SIME,KAISINO,GENGOU_FLG,YAKUMEI1,"
        "OLD_TAX_RATE1,NEW_TAX_RATE1,OLD_TAX_RATE2,NEW_TAX_RATE2,CHG_DAYS1,CHG_DAYS2,CALCU,TAXU_HASUU,"
        "TAXH_HASUU,TAXDEFUH,SDAI_HASUU1,SDAI_HASUU2,SITEN,BUMON,DATALOCK,FUMEI_KCODE,GENKA_USE,PASWORD";
    std::string values =
        ") VALUES(1,:GROUPID,:ENTTEXT,:TANTOU,:GYOUSHU,:DATATYPE,:CODETYPE,:SCODE1,'',:SKANA,:SHOUGOU,"
        ":POST,:ADD1,:ADD2,:TEL,:MAIL,:ZZKISHU,:ZKISHU,:NENDO,:KISHU,:KIMATU,:KAISI,99,:KAISINO,0,:YAKUMEI1,"
        ":OLD1,:NEW1,:OLD2,:NEW2,:CHG1,:CHG2,0,0,0,1,:SDAI_HASUU1,0,:SITEN,0,:DATALOCK,:FUMEI_KCODE,0,''";
    if (t.newerColumns) {
        sql += ",KESSAN_KIKAN,CASHFLOW_KIKAN1,CASHFLOW_KIKAN2,SDAI_HASUU3,GENKA_HWORD6,WEB_HOLDER,KURIKOSI1,KURIKOSI2";
        values += ",0,0,0,0,'','',1,1";
    }
    fb::Statement st(db, tr, sql + values + ")");
    st.setInt("GROUPID", kDemoGroupId);
    st.setString("ENTTEXT", c.name);
    st.setInt("TANTOU", t.inCharge);
    st.setInt("GYOUSHU", t.industry);
    st.setInt("DATATYPE", t.dataType);
    st.setInt("CODETYPE", t.codeType);
    st.setString("SCODE1", c.code);
    st.setString("SKANA", t.kana);
    st.setString("SHOUGOU", t.company);
    st.setString("POST", t.post);
    st.setString("ADD1", t.address1);
    st.setString("ADD2", t.address2);
    st.setString("TEL", t.tel);
    st.setString("MAIL", t.mail);
    // For a year starting 2024-04-01, this stores 2022-04-01 and 2023-04-01 as the two earlier
    // starts.
    st.setDateTime("ZZKISHU", data::addMonths(-24, c.first));
    st.setDateTime("ZKISHU", data::addMonths(-12, c.first));
    st.setInt("NENDO", t.term);
    st.setDateTime("KISHU", c.first);
    st.setDateTime("KIMATU", c.last);
    st.setDateTime("KAISI", c.first);
    st.setInt("KAISINO", t.fyMonth);
    st.setString("YAKUMEI1", t.officer);
    // Two rate changes, each with an old and a new rate, paired with the change dates CHG1 and
    // CHG2 below.
    st.setCurrency("OLD1", yen(5));
    st.setCurrency("NEW1", yen(8));
    st.setCurrency("OLD2", yen(8));
    st.setCurrency("NEW2", yen(10));
    st.setDateTime("CHG1", ymd(2014, 4, 1));
    st.setDateTime("CHG2", ymd(2019, 10, 1));
    st.setInt("SDAI_HASUU1", t.rounding);
    st.setInt("SITEN", t.branches ? 1 : 0);
    st.setInt("DATALOCK", t.locked ? 1 : 0);
    st.setString("FUMEI_KCODE", kUnknownAccount);
    st.execute(tr);
}

// Writes the fixed rows: system account names, total names, the ACCREG settings, the version row,
// the account master and the method names. Only the combined-set entries, the print period and the
// two transition flags vary, taken from the company and the facts.
void insertSettings(fb::Attachment& db, fb::Transaction& tr, const Company& c, const DataSetFacts& facts)
{
    fb::Statement accdef2(db, tr, "INSERT INTO ACCDEF2(KNAME,KCODE) VALUES(:KNAME,:KCODE)");
    for (const auto& [name, code] : kSystemAccounts) {
        accdef2.setString("KNAME", name);
        accdef2.setString("KCODE", code);
        accdef2.execute(tr);
    }
    fb::Statement totals(db, tr, "INSERT INTO ACCTOTALNAME(KGROUP,PLUSNAME) VALUES(:KGROUP,:PLUSNAME)");
    for (const auto& [group, name] : kTotalNames) {
        totals.setString("KGROUP", group);
        totals.setString("PLUSNAME", name);
        totals.execute(tr);
    }

    struct Setting {
        const char* group;
        const char* code;
        const char* type;
        std::string text;
    };
    // The combined-data flag is 1 only for templates with members. Each transition setting is 1
    // when any asset row set the matching flag, as folded in by writeDataSet before this call.
    const Setting settings[] = {
        {"基本設定", "過去明細取り込み", "整数", "0"},
        {"基本設定", "合算データ区分", "整数", c.t->members > 0 ? "1" : "0"},
        {"基本設定", "合算データ数", "整数", std::to_string(c.t->members)},
        {"基本設定", "一括税抜処理", "整数", "0"},
        {"基本設定", "科目コード桁数", "整数", "4"},
        {"基本設定", "補助コード桁数", "整数", "3"},
        {"基本設定", "部門コード桁数", "整数", "3"},
        {"基本設定", "印刷用期間使用区分", "整数", "0"},
        {"基本設定", "印刷用期間（期首）", "日付", slashDate(c.first)},
        {"基本設定", "印刷用期間（期末）", "日付", slashDate(c.last)},
        {"基本設定", "個別原価使用区分", "整数", "0"},
        {"基本設定", "個別原価別名", "文字", "個別原価"},
        {"基本設定", "個別原価コード桁数", "整数", "0"},
        {"基本設定", "データパスワード", "文字", ""},
        {"減価償却設定", "250%定率法で償却する経過措置", "整数", facts.uses250 ? "1" : "0"},
        {"減価償却設定", "200%定率法で償却する経過措置", "整数", facts.uses200 ? "1" : "0"},
    };
    fb::Statement reg(db, tr, "INSERT INTO ACCREG(AGROUP,ACODE,ATYPE,ATEXT) VALUES(:AGROUP,:ACODE,:ATYPE,:ATEXT)");
    for (const auto& s : settings) {
        reg.setString("AGROUP", s.group);
        reg.setString("ACODE", s.code);
        reg.setString("ATYPE", s.type);
        reg.setString("ATEXT", s.text);
        reg.execute(tr);
    }

    fb::Statement version(db, tr, "INSERT INTO ACCVERSION(REC,MAJOR,MINOR1,MINOR2) VALUES(1,:MAJOR,:MINOR1,:MINOR2)");
    version.setInt("MAJOR", c.t->major);
    version.setInt("MINOR1", c.t->minor1);
    version.setInt("MINOR2", c.t->minor2);
    version.execute(tr);

    fb::Statement account(db, tr, "INSERT INTO KAMOKUMST(KCODE,USERCODE,KNAME) VALUES(:KCODE,:USERCODE,:KNAME)");
    for (const auto& a : kAccounts) {
        account.setString("KCODE", a.code);
        account.setString("USERCODE", a.userCode);
        account.setString("KNAME", a.name);
        account.execute(tr);
    }

    fb::Statement method(db, tr, "INSERT INTO GENKADIV(GCODE,GNAME) VALUES(:GCODE,:GNAME)");
    for (const auto& [code, name] : kMethodNames) {
        method.setInt("GCODE", code);
        method.setString("GNAME", name);
        method.execute(tr);
    }
}

// Inserts the blank row and then each template facility with a journal line count drawn from rng
// between 300 and 5000. Each facility costs one draw, in template order, so the same seed gives
// the same counts. Operators that qualify get both an assignment and a licence for the facility.
DataSetFacts insertFacilities(fb::Attachment& db, fb::Transaction& tr, const Company& c, SplitMix64& rng)
{
    DataSetFacts facts;
    // The blank row carries data-set-wide texts, not a facility.
    fb::Statement blank(db, tr, "INSERT INTO SISETUMST(SCODE,SNAME) VALUES(:SCODE,'')");
    blank.setString("SCODE", " ");
    blank.execute(tr);
    fb::Statement facility(db, tr,
                           "INSERT INTO SISETUMST(SCODE,SNAME,BUMEX,SIWAKECOUNT,MB_JIGYOU) "
                           "VALUES(:SCODE,:SNAME,0,:SIWAKECOUNT,:MB_JIGYOU)");
    fb::Statement assigned(db, tr, "INSERT INTO OPDEFSISETU(OPCODE,SCODE) VALUES(:OPCODE,:SCODE)");
    fb::Statement licensed(db, tr, "INSERT INTO OPLICENSE(OPCODE,SCODE) VALUES(:OPCODE,:SCODE)");
    for (const auto& f : c.t->facilities) {
        const std::int64_t lines = rng.between(300, 5000);
        facility.setString("SCODE", f.code);
        facility.setString("SNAME", f.name);
        facility.setInt("SIWAKECOUNT", lines);
        facility.setInt("MB_JIGYOU", c.t->dataType == 3 ? 1 : 0);
        facility.execute(tr);
        facts.journalLines += lines;
        ++facts.facilities;
        for (const auto& o : kDemoOperators) {
            // Operators numbered below 10 and those at job level 9 get no rows.
            if (o.number < 10 || o.jobLevel == 9)
                continue;
            // In the first data set operator 12 may process only the head
            // office and operator 14 nothing, so the rights check refuses them.
            if (c.rec == 1 && (o.number == 14 || (o.number == 12 && std::string_view(f.code) != "01")))
                continue;
            for (fb::Statement* st : {&assigned, &licensed}) {
                st->setInt("OPCODE", operatorKey(o.number));
                st->setString("SCODE", f.code);
                st->execute(tr);
            }
        }
    }
    return facts;
}

// Inserts every register row and returns only the time spent preparing and executing the inserts,
// for the report. Keys come from the KSSISAN_GEN generator, and KOUNYUKIN and SYUTOKIN both take
// the plan's cost. JIGYOUWARIAI is 100 only for data type 2; otherwise it is a default Currency.
std::chrono::nanoseconds insertAssets(fb::Attachment& db, fb::Transaction& tr, const Company& c,
                                      const std::vector<AssetRow>& rows)
{
    std::string sql =
        "INSERT INTO KS_SISAN(REC,KANRI,SCODE,KCODE,HCODE,BCODE,MEISYOU,SURYO,JYOKYO,GSHOUHOU,SYUTODATE,"
        "KOUNYUKIN,KOUNYUTAX,SYUTOKIN,KISYUMISYOUKIN,KISOKIN,TAIYOUYY,SYOURITU,SYOUKIKANSTR,SYOUKIKANEND,"
        "FUTUSYOUKIN,WARISYOUKIN,SYOUKINKEI,MATUMISYOUKIN,BAIKYAKUKIN,BAIKYAKUTAX,TEKIYO,HANBAIHIWARIAI,"
        "JIGYOUWARIAI,KAITEISYUTOKUKAGAKU,KAITEISYUTOKUKAGAKU_INPUT,ISINPKAITEISYUTOKUKAGAKU,ZANKAHOSYOUGAKU";
    std::string values =
        ") VALUES(GEN_ID(KSSISAN_GEN,1),:KANRI,:SCODE,:KCODE,'','',:MEISYOU,:SURYO,0,:GSHOUHOU,:SYUTODATE,"
        ":SYUTOKIN,0,:SYUTOKIN,:KISYUMISYOUKIN,:KISOKIN,:TAIYOUYY,:SYOURITU,:SYOUKIKANSTR,:SYOUKIKANEND,"
        ":FUTUSYOUKIN,:WARISYOUKIN,:SYOUKINKEI,:MATUMISYOUKIN,0,0,:TEKIYO,0,:JIGYOUWARIAI,"
        ":KAITEI,:KAITEI_INPUT,:ISINPKAITEI,:ZANKAHOSYOUGAKU";
    if (c.t->newerColumns) {
        sql += ",TEIRITU250,TEIRITU200,SYUTOKUKAGAKUCHOSEI";
        values += ",:TEIRITU250,:TEIRITU200,:CHOSEI";
    }
    const auto started = std::chrono::steady_clock::now();
    // One statement, prepared once, for the whole register.
    fb::Statement st(db, tr, sql + values + ")");
    const Currency business = c.t->dataType == 2 ? yen(100) : Currency();
    for (const auto& r : rows) {
        const AssetPlan& p = r.plan;
        st.setString("KANRI", p.kanri);
        st.setString("SCODE", r.facility);
        st.setString("KCODE", p.account);
        st.setString("MEISYOU", p.name);
        st.setInt("SURYO", p.quantity);
        st.setInt("GSHOUHOU", p.method);
        // When storeDate is false, NULL is stored instead. The plan's acquired date still exists,
        // because the register needs a year to compute that asset's figures in.
        if (p.storeDate)
            st.setDateTime("SYUTODATE", p.acquired);
        else
            st.setNull("SYUTODATE");
        st.setCurrency("SYUTOKIN", p.cost);
        st.setCurrency("KISYUMISYOUKIN", r.startBook);
        st.setCurrency("KISOKIN", r.base);
        st.setInt("TAIYOUYY", p.life);
        st.setCurrency("SYOURITU", r.rate);
        st.setInt("SYOUKIKANSTR", r.monthFrom);
        st.setInt("SYOUKIKANEND", r.monthTo);
        st.setCurrency("FUTUSYOUKIN", r.ordinary);
        st.setCurrency("WARISYOUKIN", r.additional);
        st.setCurrency("SYOUKINKEI", r.total);
        st.setCurrency("MATUMISYOUKIN", r.endBook);
        st.setString("TEKIYO", p.remark);
        st.setCurrency("JIGYOUWARIAI", business);
        st.setCurrency("KAITEI", r.revisedCost);
        st.setCurrency("KAITEI_INPUT", r.revisedInput);
        st.setInt("ISINPKAITEI", r.revisedEntered ? 1 : 0);
        st.setCurrency("ZANKAHOSYOUGAKU", p.residual);
        if (c.t->newerColumns) {
            st.setInt("TEIRITU250", p.t250);
            st.setInt("TEIRITU200", p.t200);
            // Assets under the 200 % measure store the adjusted cost, falling back to the plan's
            // cost when the adjusted cost is zero. Every other asset stores a default Currency.
            st.setCurrency("CHOSEI", p.t200 == 1 ? (r.adjustedCost.isZero() ? p.cost : r.adjustedCost) : Currency());
        }
        st.execute(tr);
    }
    return std::chrono::steady_clock::now() - started;
}

// The status is 10 for a damaged template and 1 otherwise, and the lock flag follows the template.
// SITENCNT is the facility count only when the template has branches. Both journal totals are the
// summed facility line counts.
void writeInformationFile(const fs::path& file, const Company& c, const DataSetFacts& facts)
{
    const CompanyTemplate& t = *c.t;
    platform::IniFile ini(file);
    ini.writeString("DATASTS", "STATUS", t.damaged ? "10" : "1");
    ini.writeString("DATASTS", "SHARE_STATUS", "1");
    ini.writeString("DATASTS", "UPDATE_LOCK", t.locked ? "1" : "0");
    const auto put = [&](const char* key, const std::string& value) { ini.writeString("DATAINFO", key, value); };
    put("DATALISTNAME", c.name);
    put("CODE", c.code);
    put("DATAKBN", std::to_string(t.dataType));
    put("CODEKBN", std::to_string(t.codeType));
    put("SHOUGOU", t.company);
    put("KANA", t.kana);
    put("NENDO", std::to_string(t.term));
    put("KISHU", slashDate(c.first));
    put("KIMATU", slashDate(c.last));
    put("TANTO", std::to_string(t.inCharge));
    put("SITEN", t.branches ? "1" : "0");
    put("SITENCNT", std::to_string(t.branches ? facts.facilities : 0));
    put("BUMON", "0");
    put("BUMONCNT", "0");
    put("SIWAKE", std::to_string(facts.journalLines));
    put("TOTALSIWAKE", std::to_string(facts.journalLines));
    put("VERSION1", versionText(t.major, t.minor1, t.minor2));
    put("VERSION2", versionName(t.major));
    put("GASSANKBN", c.t->members > 0 ? "1" : "0");
    ini.save();
}

} // namespace

// Order matters. The schema is copied before attaching, and the facility step runs before the
// settings because it supplies the facts. The 250/200 flags are folded in from the rows first. All
// inserts share one transaction, committed once, and the information file is written only after
// commit and detach.
BuiltDataSet writeDataSet(const fs::path& folder, const fs::path& finalFolder, const Company& c,
                          const fs::path& schemaTemplate, const ProductConstants& constants,
                          const DemoOptions& options)
{
    const fs::path file = folder / constants.DataSetDatabaseFile;
    // With the default options, copy_file throws if the file already exists instead of overwriting
    // it.
    fs::copy_file(schemaTemplate, file);
    // Mixes the area number into the high bits so each data set draws its own facility counts from
    // one seed; rec 2 XORs in 2<<40. The register itself uses the unmixed seed.
    SplitMix64 rng(options.seed ^ (static_cast<std::uint64_t>(c.rec) << 40));
    const std::vector<AssetRow> rows = buildRegister(c, options.assets, options.seed);

    auto db = fb::Attachment::attach(embedded(file, options.settings));
    fb::Transaction tr(db);
    insertAccdef1(db, tr, c);
    DataSetFacts facts = insertFacilities(db, tr, c, rng);
    for (const auto& r : rows) {
        facts.uses250 = facts.uses250 || r.plan.t250 == 1;
        facts.uses200 = facts.uses200 || r.plan.t200 == 1;
    }
    insertSettings(db, tr, c, facts);
    BuiltDataSet built;
    built.insertTime = insertAssets(db, tr, c, rows);
    tr.commit();
    db.detach();

    fs::path ini = file;
    // The information file sits beside the database, with the same stem and an .ini extension.
    ini.replace_extension(".ini");
    writeInformationFile(ini, c, facts);

    // The report records finalFolder rather than the folder written to, along with the number of
    // rows built.
    DemoDataSet& d = built.report;
    d.rec = c.rec;
    d.name = c.name;
    d.company = c.t->company;
    d.version = versionText(c.t->major, c.t->minor1, c.t->minor2);
    d.versionName = versionName(c.t->major);
    d.dataType = c.t->dataType;
    d.codeType = c.t->codeType;
    // The period joins the two slash dates with a full-width tilde, for example
    // "2024/04/01～2025/03/31".
    d.period = slashDate(c.first) + "～" + slashDate(c.last);
    d.newerColumns = c.t->newerColumns;
    d.assets = rows.size();
    d.folder = finalFolder;
    d.notes = c.t->notes;
    return built;
}


} // namespace rendo::demo
