#pragma once
// TGassanDataCtl: the members of a combined data set ("合算データ"), kept in
// sub-folders of its folder, one per facility or one per numbered part:
// which members it should have and which exist, the creation of a member
// from a copy of the combined set's database, the member's initialisation
// as an empty part (audit marks, balances, journals and generators reset,
// the other facilities removed) and the combined set's kind. Local mode
// only; in the server kinds it does nothing.

#include "data/SystemDef.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace rendo::data {

class TDM;
class TDataInfomation;
class TDataSentakuListCtl;

// Combined-data kinds (ACCREG "基本設定" / "合算データ区分").
inline constexpr std::int32_t kGassanNone = 0;
inline constexpr std::int32_t kGassanMemberKind = 10;

// Member folders are named with three digits.
inline constexpr int kMaxMemberFolderNumber = 999;
inline constexpr const char* kMsgMemberFolderLimit = "作成できるフォルダ名は[999]までです。";
inline constexpr const char* kMsgSyokikaFailed = "分散入力用データの初期化に失敗しました。";

struct TGassanMember {
    std::int32_t REC = 0;
    std::int32_t RowNo = 0; // member number from the catalogue, 0 when it has no row
    std::string Name;
    std::filesystem::path Folder;
};

class TGassanDataCtl {
public:
    TGassanDataCtl(TDM& dm, TDataSentakuListCtl& list, TDataInfomation& info);

    // The combined set's folder (a trailing separator is dropped) and its
    // catalogue number; either marks the lists stale.
    void SetFolder(const std::filesystem::path& folder);
    const std::filesystem::path& Folder() const noexcept { return folder_; }
    void SetRec(std::int32_t rec);
    std::int32_t Rec() const noexcept { return rec_; }
    bool Dirty() const noexcept { return dirty_; }

    // Texts of the initialisation's steps, for a progress window.
    void SetProgress(std::function<void(const std::string&)> progress) { progress_ = std::move(progress); }

    // Recomputes the expected and the existing members when `refresh` is set.
    void Refresh(bool refresh);
    const std::vector<TGassanMember>& Expected() const noexcept { return expected_; }
    const std::vector<TGassanMember>& Existing() const noexcept { return existing_; }
    // Whether the combined set keeps one member per facility.
    bool PerFacility() const noexcept { return perFacility_; }

    // Position of `folder` among the existing members, -1 when absent.
    int IndexOfMember(const std::filesystem::path& folder) const;
    // Largest existing member number + `increment`.
    std::int32_t NextMemberNumber(std::int32_t increment) const;
    // "%.3d" of the largest numeric sub-folder name of `folder` + `increment`
    // (names that are not numbers count 0); empty, after the limit message,
    // beyond 999.
    std::string NextFolderName(const std::filesystem::path& folder, int increment);

    // Creates the member `name` (per facility: the facility code; otherwise
    // empty for the next folder name) as a copy of the combined set's
    // database and initialises it. Refused while the combined set is open
    // elsewhere and when the member folder already holds a database; a copy
    // that cannot be initialised is removed again.
    bool CreateMember(const std::string& name);
    const std::filesystem::path& MemberFolder() const noexcept { return memberFolder_; }
    const std::string& FacilityCode() const noexcept { return facilityCode_; }
    // The member to initialise: its folder and, per facility, its code.
    void SetMember(const std::filesystem::path& folder, const std::string& facilityCode);

    // Initialises the current member's database as an empty member.
    bool AccDataSyokika();

    // Writes the combined set's kind and member count (0 for kinds 0 and 10).
    bool SetKind(std::int32_t kind, std::int32_t count);

private:
    bool localMode() const;
    void step(const char* what);
    // The numeric sub-folders of `folder` that name members.
    std::vector<std::pair<int, std::filesystem::path>> memberFolders(bool medical) const;
    bool combinedSetInUse();

    TDM& dm_;
    TDataSentakuListCtl& list_;
    TDataInfomation& info_;
    std::function<void(const std::string&)> progress_;
    std::filesystem::path folder_;
    std::int32_t rec_ = 0;
    bool dirty_ = true;
    bool perFacility_ = false;
    std::vector<TGassanMember> expected_;
    std::vector<TGassanMember> existing_;
    std::filesystem::path memberFolder_;
    std::string facilityCode_;
};

} // namespace rendo::data
