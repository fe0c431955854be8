#pragma once
// Start-up environment: the working folders and the client settings that
// fill the system record before any database is touched.

#include "data/SystemDef.h"

#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>

namespace rendo::settings {

using data::DataMode;
using data::TSystemDef;

struct ProductConstants;
struct ProgramSettings;

// Which product's branches apply; this program only ever is the accounting product.
enum class ProductKind : std::uint8_t { Accounting = 0 };

class EnvironmentError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

inline constexpr const char* kMsgNoDataFolder =
    "アプリケーションの初期化に失敗しました。\r%sを終了します。\rデータフォルダの取得に失敗しました。";
inline constexpr const char* kMsgNotSetUp = "アプリケーションの初期設定がおこなわれていないため\r%sを終了します。";

// Fills `sys` with the working folders and the client settings, creating the
// folders and, when missing or empty, a default client settings file.
// Throws EnvironmentError with the user's message when the program cannot
// start, std::filesystem::filesystem_error when a folder cannot be created.
void InitEnvironment(TSystemDef& sys, const ProductConstants& constants, const ProgramSettings& settings,
                     const std::filesystem::path& programFile);

} // namespace rendo::settings
