/*
 * Holds the fixed catalogue of demo company templates and turns a catalogue index into a Company
 * with its fiscal year. It also provides the date, rounding and version-name helpers the other
 * demo files share. Because ymd throws on an impossible date, a bad date in the constants or
 * templates stops the program instead of being stored. Indexes beyond the templates reuse them
 * cyclically as renamed, recoded copies.
 */
#include "demo/DemoCompanies.h"

#include "data/FiscalCalendar.h"

#include <cstdio>
#include <iterator>
#include <stdexcept>
#include <string_view>

namespace rendo::demo {

// --- Dates and amounts -------------------------------------------------------------

DateTime ymd(int y, int m, int d)
{
    const auto date = DateTime::fromYmd(y, m, d);
    if (!date)
        throw std::logic_error("demo installation: impossible date");
    return *date;
}

std::string slashDate(DateTime d)
{
    char buf[16];
    // Formats as zero-padded year/month/day; for example, 2024-4-1 gives "2024/04/01".
    std::snprintf(buf, sizeof buf, "%04d/%02d/%02d", d.year(), d.month(), d.day());
    return buf;
}

const DateTime kNewMethodsFrom = ymd(2007, 4, 1);
const DateTime k200PercentFrom = ymd(2012, 4, 1);

// Rounds with the given rounding mode and passes the result back through yen.
Currency roundYen(int mode, Currency c) { return yen(data::RoundCurrency(mode, c)); }


namespace {

constexpr Facility kHeadOfficeOnly[] = {{"01", "本社"}};
constexpr Facility kTwoOffices[] = {{"01", "本社"}, {"02", "大阪支店"}};
constexpr Facility kClinics[] = {{"00", "法人本部"}, {"01", "光生クリニック"}, {"02", "光生訪問看護ステーション"}};


// Each row follows CompanyTemplate's field order, and its trailing notes text says which case the
// data set shows. Only the last row sets the members count; the others keep the default 0.
const CompanyTemplate kCompanies[] = {
    {"ドロメル商事（本社）", "㈱ドロメル商事～本店～", "ドロメルショウジ", "A0001", 1, 1, 5010, 2024, 4, 25, 0, 7, 3, 2,
     true, kTwoOffices, true, false, false, false, 10, "100-0005", "東京都千代田区丸の内１－２－３",
     "ドロメルビル５Ｆ", "03-1234-5678", "keiri@dromel.example.jp", "代表取締役",
     "every method, two facilities, 200 % transition; operators 12 and 14 lack rights"},
    {"ミナト精機（12月決算）", "有限会社ミナト精機", "ミナトセイキ", "A0002", 1, 1, 2410, 2024, 1, 38, 2, 7, 2, 0,
     true, kHeadOfficeOnly, false, false, false, false, 11, "231-0001", "神奈川県横浜市中区新港２－５－１", "",
     "045-222-3344", "info@minato-seiki.example.jp", "取締役社長",
     "calendar-year period, amounts rounded up, 250 % and 200 % measures"},
    {"さくら食品（旧版）", "さくら食品株式会社", "サクラショクヒン", "A0003", 1, 1, 910, 2024, 7, 12, 1, 7, 0, 0,
     false, kHeadOfficeOnly, false, false, false, false, 11, "460-0008", "愛知県名古屋市中区栄３－１５－８", "",
     "052-555-0101", "soumu@sakura-foods.example.jp", "代表取締役",
     "schema 7.0.0 without the newer columns (no TEIRITU250/TEIRITU200)"},
    {"北斗建設（14版）", "北斗建設株式会社", "ホクトケンセツ", "A0004", 1, 1, 610, 2023, 4, 31, 0, 6, 2, 1, false,
     kHeadOfficeOnly, false, false, false, false, 13, "060-0001", "北海道札幌市中央区北一条西４－２", "",
     "011-241-7777", "hokuto@hokuto-kensetsu.example.jp", "代表取締役",
     "schema 6.2.1: older than the data version the wizard requires"},
    {"山田太郎（不動産）", "山田　太郎", "ヤマダタロウ", "B0001", 2, 2, 6910, 2024, 1, 11, 1, 7, 3, 2, true,
     kHeadOfficeOnly, false, false, false, false, 13, "541-0041", "大阪府大阪市中央区北浜２－１－２", "",
     "06-6201-1234", "yamada@example.jp", "", "individual (real estate), not a corporation"},
    {"医療法人社団光生会", "医療法人社団　光生会", "イリョウホウジンシャダンコウセイカイ", "C0001", 3, 1, 8310, 2024, 4,
     15, 1, 7, 3, 2, true, kClinics, true, true, false, false, 10, "812-0011", "福岡県福岡市博多区博多駅前１－１－１",
     "光生ビル３Ｆ", "092-411-0001", "jimu@kouseikai.example.jp", "理事長",
     "medical corporation, facility 00, the data set's own lock flag set"},
    {"ドロメル物流（取得日なし）", "ドロメル物流株式会社", "ドロメルブツリュウ", "A0005", 1, 1, 4410, 2024, 4, 8, 0,
     7, 3, 2, true, kHeadOfficeOnly, false, false, false, true, 12, "135-0064", "東京都江東区青海２－７－４", "",
     "03-5500-0808", "butsuryu@dromel.example.jp", "代表取締役",
     "a straight-line asset without an acquisition date: the export stops"},
    {"ハヤテ運輸（破損）", "株式会社ハヤテ運輸", "ハヤテウンユ", "A0006", 1, 1, 4410, 2024, 4, 19, 1, 7, 3, 2, true,
     kHeadOfficeOnly, false, false, true, false, 12, "980-0021", "宮城県仙台市青葉区中央１－３－１", "",
     "022-262-1919", "hayate@hayate-unyu.example.jp", "代表取締役",
     "marked damaged in the catalogue and in its information file"},
    {"ドロメル商事（合算）", "㈱ドロメル商事", "ドロメルショウジ", "A0009", 1, 1, 5010, 2024, 4, 25, 0, 7, 3, 2, true,
     kHeadOfficeOnly, false, false, false, false, 10, "100-0005", "東京都千代田区丸の内１－２－３", "ドロメルビル５Ｆ",
     "03-1234-5678", "keiri@dromel.example.jp", "代表取締役",
     "a combined data set with two members, made empty from its copies", 2},
};

} // namespace

std::string versionName(int major)
{
    // The product's own names: 1 to 3 are "09版" to "11版", later majors are
    // numbered on from there.
    char buf[16];
    // Adds 8 to the major version and pads it to two digits before the suffix, so major 7 gives
    // "15" and major 1 gives "09".
    std::snprintf(buf, sizeof buf, "%02d版", major + 8);
    return buf;
}

std::string versionText(int major, int minor1, int minor2)
{
    return std::to_string(major) + "." + std::to_string(minor1) + "." + std::to_string(minor2);
}


Company companyFor(int index)
{
    const int count = static_cast<int>(std::size(kCompanies));
    // The index wraps modulo the template count. With nine templates, index 10 reuses the second
    // template.
    const CompanyTemplate& t = kCompanies[index % count];
    Company c{&t, index + 1, t.name, t.code, ymd(t.fyYear, t.fyMonth, 1), {}};
    // The year runs from the first of the template's month to the day before the same date twelve
    // months on, for example 2024-04-01 to 2025-03-31.
    c.last = data::addMonths(12, c.first).addDays(-1);
    if (index >= count) {
        // More companies than templates: copies with their own name and code.
        const std::string suffix = "-" + std::to_string(index / count + 1);
        // Limits the name to 20 characters including the suffix. For index 10 the suffix is "-2",
        // so 18 characters of the template name are kept.
        const std::size_t keep = 20 - suffix.size();
        std::string name;
        std::size_t chars = 0;
        for (const char ch : std::string_view(t.name)) {
            // Counts characters by UTF-8 lead bytes (any byte not of the form 10xxxxxx). The loop
            // stops on the lead byte of character keep+1, so a multi-byte character is never cut
            // in half.
            const bool lead = (static_cast<unsigned char>(ch) & 0xC0) != 0x80;
            if (lead && chars++ == keep)
                break;
            name += ch;
        }
        c.name = name + suffix;
        char code[16];
        // Copies get "D" followed by the one-based area number in four digits; index 10 gives
        // "D0011".
        std::snprintf(code, sizeof code, "D%04d", index + 1);
        c.code = code;
    }
    return c;
}


} // namespace rendo::demo
