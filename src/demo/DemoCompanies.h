#pragma once
// The companies, accounts and fixed texts a demo installation is made of,
// with the date and amount helpers and the deterministic numbers they share.

#include "data/Currency.h"
#include "data/DateTime.h"

#include <cstdint>
#include <span>
#include <string>
#include <utility>

namespace rendo::demo {

using data::Currency;
using data::DateTime;

// Our own generator: the standard distributions give different sequences in
// different library versions, and a demo must look the same everywhere.
class SplitMix64 {
public:
    explicit SplitMix64(std::uint64_t seed) : state_(seed) {}

    std::uint64_t next()
    {
        std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // Uniform enough in [lo, hi]; the modulo bias is far below what a demo shows.
    std::int64_t between(std::int64_t lo, std::int64_t hi)
    {
        return lo + static_cast<std::int64_t>(next() % static_cast<std::uint64_t>(hi - lo + 1));
    }
    bool percent(int p) { return between(0, 99) < p; }
    template <class T>
    const T& pick(std::span<const T> items)
    {
        return items[static_cast<std::size_t>(between(0, static_cast<std::int64_t>(items.size()) - 1))];
    }

private:
    std::uint64_t state_;
};

// --- Dates and amounts -------------------------------------------------------------

DateTime ymd(int y, int m, int d);
std::string slashDate(DateTime d);

// Declining balance changed to the 250 % method for assets acquired from this
// day and to the 200 % method from the second; before the first the old
// methods with their 5 % floor apply.
extern const DateTime kNewMethodsFrom;
extern const DateTime k200PercentFrom;

inline Currency yen(std::int64_t n) { return Currency::fromYen(n); }
inline Currency milli(int m) { return Currency::fromScaled(std::int64_t{m} * 10); }
Currency roundYen(int mode, Currency c);

// --- Accounts and fixed texts ---------------------------------------------------------

struct Account {
    const char* code;
    const char* userCode;
    const char* name;
};
inline constexpr Account kAccounts[] = {
    {"1110", "111", "現金"},
    {"1120", "112", "普通預金"},
    {"1210", "121", "受取手形"},
    {"1211", "122", "割引手形"},
    {"1212", "123", "裏書手形"},
    {"1510", "151", "仮払消費税"},
    {"1610", "161", "建物"},
    {"1611", "162", "建物附属設備"},
    {"1612", "163", "構築物"},
    {"1613", "164", "機械装置"},
    {"1614", "165", "車両運搬具"},
    {"1615", "166", "工具器具備品"},
    {"1616", "167", "CAD用工具器具備品"},     // a double-byte character across byte 16
    {"1617", "168", "一括償却資産"},
    {"1618", "169", "リース資産"},
    {"1619", "170", "土地"},
    {"1620", "171", "機械装置（製造設備）"},  // exactly 20 bytes
    {"1710", "181", "ソフトウェア"},
    {"1810", "191", "繰延資産"},
    {"1910", "199", "事業主貸"},
    {"2510", "251", "仮受消費税"},
    {"3110", "311", "元入金"},
    {"3120", "312", "事業主借"},
    {"3310", "331", "繰越利益剰余金"},
    {"3320", "332", "前期繰越利益"},
    {"7110", "711", "給料"},
    {"7120", "712", "賞与"},
    {"7130", "713", "賞与引当金繰入額"},
    {"7140", "714", "退職給付費用"},
    {"7610", "761", "減価償却費"},
    {"9000", "900", "諸口"},
    {"9990", "999", "不明勘定"},
};
inline constexpr const char* kUnknownAccount = "9990";

// System accounts by their fixed names (every data type's names are kept).
inline constexpr std::pair<const char*, const char*> kSystemAccounts[] = {
    {"現金", "1110"},         {"仮払消費税", "1510"},     {"仮受消費税", "2510"},
    {"繰越利益剰余金", "3310"}, {"諸口", "9000"},           {"受取手形", "1210"},
    {"割引手形", "1211"},     {"裏書手形", "1212"},       {"事業主貸", "1910"},
    {"事業主借", "3120"},     {"元入金", "3110"},         {"給料", "7110"},
    {"賞与", "7120"},         {"賞与引当金繰入額", "7130"}, {"退職給付費用", "7140"},
    {"前期繰越利益", "3320"},
};

inline constexpr std::pair<const char*, const char*> kTotalNames[] = {
    {"5580", "売上総利益"}, {"5680", "営業利益"}, {"5688", "経常利益"},
    {"5780", "税引前当期純利益"}, {"5880", "当期純利益"},
};

inline constexpr std::pair<int, const char*> kMethodNames[] = {
    {1, "定額法"}, {2, "定率法"}, {3, "均等償却"}, {4, "一括償却"},
    {5, "少額償却"}, {6, "リース期間定額法"}, {7, "非償却資産"},
};

struct EraRow {
    const char* name;
    const char* sign;
    int y, m, d;
};
inline constexpr EraRow kEras[] = {
    {"明治", "M", 1868, 9, 8}, {"大正", "T", 1912, 7, 30}, {"昭和", "S", 1926, 12, 25},
    {"平成", "H", 1989, 1, 8}, {"令和", "R", 2019, 5, 1},
};


// --- Companies ------------------------------------------------------------------------

struct Facility {
    const char* code;
    const char* name;
};

struct CompanyTemplate {
    const char* name;    // catalogue name
    const char* company;
    const char* kana;
    const char* code;
    std::int32_t dataType;
    std::int32_t codeType;
    std::int32_t industry;
    int fyYear;          // first day of the current fiscal year
    int fyMonth;
    std::int32_t term;
    std::int32_t rounding;  // SDAI_HASUU1
    std::int32_t major, minor1, minor2;
    bool newerColumns;
    std::span<const Facility> facilities;
    bool branches;
    bool locked;
    bool damaged;
    bool undatedAsset;
    std::int32_t inCharge;
    const char* post;
    const char* address1;
    const char* address2;
    const char* tel;
    const char* mail;
    const char* officer;
    const char* notes;
    // A combined data set with this many numbered members; 0 for an ordinary one.
    std::int32_t members = 0;
};

// One data set to build: a template and its place in the catalogue.
struct Company {
    const CompanyTemplate* t;
    std::int32_t rec;
    std::string name;
    std::string code;
    DateTime first;
    DateTime last;
};

// The company of catalogue area index + 1; beyond the templates, numbered copies.
Company companyFor(int index);
// The product's name of a major version ("15版").
std::string versionName(int major);
std::string versionText(int major, int minor1, int minor2);

} // namespace rendo::demo
