#pragma once
// What the finish button tells the user, below the window: the success
// message with the assets each schedule received and those left out, and
// the one box of a failed run.

#include <cstddef>
#include <cstdint>
#include <exception>
#include <filesystem>
#include <string>
#include <vector>

namespace rendo::app {

inline constexpr const char* kMsgCreated = "中間ファイルが作成されました。\r";
inline constexpr const char* kMsgCreateFailed = "中間ファイルの作成に失敗しました。\r";

// An asset of the register that the file does not hold, and why.
struct LeftOutAsset {
    std::int64_t rec = 0;
    std::string kanri; // management number
    std::string name;
    std::string why;
};

// Lines of left-out assets shown before the rest is only counted.
inline constexpr std::size_t kLeftOutLinesShown = 20;

// "中間ファイルが作成されました。\r", then the assets per schedule when
// `perSchedule` holds the six schedules' counts (straight-line,
// declining-balance, lease, deferred, small-amount, lump-sum), then the
// assets left out.
std::string CreatedMessage(const std::vector<std::size_t>& perSchedule, const std::vector<LeftOutAsset>& leftOut);

// The failure line, then each detail (a failing step's own message).
std::string FailedMessage(const std::vector<std::string>& details);

// Japanese text of a failure that escaped the run while writing `target`.
std::string RunFailureText(const std::exception& e, const std::filesystem::path& target);

} // namespace rendo::app
