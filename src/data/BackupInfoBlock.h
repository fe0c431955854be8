#pragma once
// The information block appended to a backup file: a marker line and a few
// NAME=value lines (Shift_JIS, CR LF) naming the company, the period, the
// journal counts, the data version and the combined kind, so a list can
// show what a backup holds without restoring it. The engine's restore
// ignores the bytes after the backup's end, so a file with its block
// restores as it is.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace rendo::data {

inline constexpr std::string_view kBackupInfoMarker = "## KestovaZone";

struct TBackupInfoBlock {
    std::string Shougou;          // SHOUGOU company name
    std::string Kishu;            // KISHU first day, "yyyy/mm/dd"
    std::string Kimatu;           // KIMATU last day
    std::int64_t Siwake = 0;      // SIWAKE live journal lines
    std::int64_t TotalSiwake = 0; // TOTALSIWAKE
    std::string DataVersion;      // DATAVARSION "major.minor1.minor2"
    std::int32_t Gassan = 0;      // GASSAN combined-data kind

    bool operator==(const TBackupInfoBlock&) const = default;
};

// The block's bytes, every line ended with CR LF. Throws
// platform::SjisConversionError for a text without a Shift_JIS form.
std::string FormatBackupInfoBlock(const TBackupInfoBlock& block);

// Offset of the block's marker in `file`; nullopt when the file has none.
// Only the file's tail is searched, and only a marker followed by nothing
// but block lines counts, so backup data that happens to hold the marker's
// text is never taken for the block.
std::optional<std::uintmax_t> FindBackupInfoBlock(const std::filesystem::path& file);

// The block of `file`; nullopt when it has none or its company name is
// empty. With `cut` the file is cut back to the backup before the block: the
// backup's bytes go to the work file of the same name with the extension
// ".wk_", which then replaces the file, so a failure leaves the file whole.
// Throws std::system_error when the cut fails.
std::optional<TBackupInfoBlock> ReadBackupInfoBlock(const std::filesystem::path& file, bool cut);

// Appends the block to `file` and flushes it to disk; a failed write takes
// the file back to its former length. Throws std::system_error.
void AppendBackupInfoBlock(const std::filesystem::path& file, const TBackupInfoBlock& block);

// Whether `file` begins like a backup written by the engine's backup.
bool LooksLikeEngineBackup(const std::filesystem::path& file);

} // namespace rendo::data
