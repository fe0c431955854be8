#pragma once
// The fixed-asset register of a demo company: showcase assets that each show
// something, everyday assets drawn at random, and every figure of the
// current year computed the way the tax schedules check it.

#include "demo/DemoCompanies.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace rendo::demo {

// What the register needs to compute an asset.
struct AssetPlan {
    int method = 1;
    std::string account;
    std::string name;
    std::string kanri;
    std::string remark;
    DateTime acquired;   // always set: the undated asset still has a year to be computed in
    bool storeDate = true;
    Currency cost;
    int life = 0;
    Currency residual;
    bool intangible = false;
    int t250 = 0;
    int t200 = 0;
    bool manualRevised = false;
    bool specialDepreciation = false;  // 30 % in the year of acquisition
    int quantity = 1;
};

// One KS_SISAN row.
struct AssetRow {
    AssetPlan plan;
    std::string facility;
    Currency startBook, base, rate, ordinary, additional, total, endBook;
    int monthFrom = 1, monthTo = 12;
    Currency revisedCost, revisedInput;
    bool revisedEntered = false;
    Currency adjustedCost;
};

// `count` assets of company `c`; the same seed gives the same register.
std::vector<AssetRow> buildRegister(const Company& c, int count, std::uint64_t seed);

// Characters of a UTF-8 text.
std::size_t utf8Chars(const std::string& s);

} // namespace rendo::demo
