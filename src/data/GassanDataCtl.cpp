#include "data/GassanDataCtl.h"

#include "data/AccInf.h"
#include "data/DataInfomation.h"
#include "data/DataModule.h"
#include "data/DataSentakuListCtl.h"
#include "data/Query.h"
#include "data/firebird/FbError.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdio>
#include <optional>
#include <system_error>

namespace fs = std::filesystem;

namespace rendo::data {
namespace {

constexpr const char* kRegGroup = "基本設定";
constexpr const char* kRegKind = "合算データ区分";
constexpr const char* kRegCount = "合算データ数";
constexpr const char* kMsgInUse = "合算データが使用中のため、分散データを作成できません。";
constexpr const char* kMsgExists = "分散データ[%s]は既に存在します。";
constexpr const char* kMsgBadName = "分散データのフォルダ名[%s]は使用できません。";
constexpr const char* kMsgFolderFailed = "分散データのフォルダ[%s]を作成できませんでした。";
constexpr const char* kMsgKindFailed = "合算データ区分の設定に失敗しました。";
// The facility that every member of a medical corporation keeps.
constexpr const char* kMedicalMainFacility = "00";
// Another program's engine has the file open.
constexpr std::int64_t kFbAlreadyOpened = 335545107;

std::string fill(const char* pattern, const std::string& value)
{
    std::string out(pattern);
    if (const auto at = out.find("%s"); at != std::string::npos)
        out.replace(at, 2, value);
    return out;
}

std::string digits(int n, int width)
{
    char buf[16];
    std::snprintf(buf, sizeof buf, "%0*d", width, n);
    return buf;
}

// The number a folder name reads as; nullopt for a name that is not one.
std::optional<int> folderNumber(const std::string& name)
{
    if (name.empty() || name.size() > 9)
        return std::nullopt;
    int n = 0;
    const auto [end, ec] = std::from_chars(name.data(), name.data() + name.size(), n);
    if (ec != std::errc() || end != name.data() + name.size() || n < 0)
        return std::nullopt;
    return n;
}

std::vector<fs::path> subFolders(const fs::path& folder)
{
    std::vector<fs::path> out;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
        if (it->is_directory(ec))
            out.push_back(it->path());
    return out;
}

bool sameFolder(const fs::path& a, const fs::path& b)
{
    return a.lexically_normal() == b.lexically_normal();
}

// A member's name is one folder below the combined set's.
bool usableName(const std::string& name)
{
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
           name.find('\\') == std::string::npos && name.find('\0') == std::string::npos;
}

} // namespace

TGassanDataCtl::TGassanDataCtl(TDM& dm, TDataSentakuListCtl& list, TDataInfomation& info)
    : dm_(dm), list_(list), info_(info)
{
}

bool TGassanDataCtl::localMode() const
{
    return dm_.Sys().Mode == DataMode::StandAlone;
}

void TGassanDataCtl::SetFolder(const fs::path& folder)
{
    std::string text = folder.string();
    while (text.size() > 1 && (text.back() == '/' || text.back() == '\\'))
        text.pop_back();
    folder_ = text;
    dirty_ = true;
}

void TGassanDataCtl::SetRec(std::int32_t rec)
{
    rec_ = rec;
    dirty_ = true;
}

void TGassanDataCtl::SetMember(const fs::path& folder, const std::string& facilityCode)
{
    memberFolder_ = folder;
    facilityCode_ = facilityCode;
}

void TGassanDataCtl::step(const char* what)
{
    if (progress_)
        progress_("分散データ[" + memberFolder_.filename().string() + "]の作成中です(" + what + ")…");
}

std::vector<std::pair<int, fs::path>> TGassanDataCtl::memberFolders(bool medical) const
{
    std::vector<std::pair<int, fs::path>> out;
    for (const fs::path& sub : subFolders(folder_)) {
        const std::string name = sub.filename().string();
        const auto n = folderNumber(name);
        if (n && (*n > 0 || (medical && name == kMedicalMainFacility)))
            out.emplace_back(*n, sub);
    }
    std::sort(out.begin(), out.end());
    return out;
}

void TGassanDataCtl::Refresh(bool refresh)
{
    if (!refresh)
        return;
    expected_.clear();
    existing_.clear();
    perFacility_ = false;
    dirty_ = false;
    if (!localMode() || folder_.empty())
        return;

    std::int32_t rec = rec_ > 0 ? rec_ : list_.GetDataRecOfPath(folder_);
    TDataSentakuRec entry = list_.InitDataListRecord(folder_);
    entry.REC = rec;
    if (rec > 0 && list_.GetDataListRecord(TDataSentakuListCtl::LookupBy::Key, entry, false))
        list_.GetDataListChildRecord(entry, false);

    const std::string databaseName = (folder_ / dm_.Files().dataSetDatabase).string();
    const bool wasAttached = dm_.IBDatabaseDAT.isAttached() && dm_.IBDatabaseDAT.database() == databaseName;
    if (!wasAttached && !dm_.fnAccDatConnected("", folder_, false))
        return;
    if (dm_.fnGetAccInfo()) {
        const TACCINF& acc = dm_.AccInf();
        const bool medical = dm_.fnIsIryouHoujin();
        if (acc.GassanKubun == 1 || acc.GassanKubun == 2) {
            perFacility_ = acc.SITEN != 0;
            if (perFacility_) {
                try {
                    InOwnTransaction(dm_.IBTransactionDAT, OnFailure::Commit, [&] {
                        Query q(dm_.IBDatabaseDAT, dm_.IBTransactionDAT);
                        q.SQL = {"SELECT SCODE,SNAME FROM SISETUMST", "WHERE SCODE <> ''", "ORDER BY SCODE"};
                        for (q.Open(); !q.Eof(); q.Next()) {
                            std::string code = q.Fields().asString("SCODE");
                            code.erase(code.find_last_not_of(' ') + 1);
                            if (code.empty())
                                continue;
                            expected_.push_back({rec, 0, q.Fields().asString("SNAME"), folder_ / code});
                        }
                        q.Close();
                    });
                } catch (const std::exception& e) {
                    dm_.Report(e, "TGassanDataCtl.Refresh", "", true);
                }
            } else {
                // Members are numbered from 1, as new member folders are named.
                for (std::int64_t i = 1; i <= acc.GassanCount; ++i)
                    expected_.push_back({rec, 0, digits(static_cast<int>(i), 3), folder_ / digits(static_cast<int>(i), 3)});
            }
            for (const auto& [number, sub] : memberFolders(medical)) {
                TGassanMember m{rec, 0, digits(number, perFacility_ ? 2 : 3), sub};
                for (const TDataSentakuRec& child : entry.Children)
                    if (sameFolder(child.Folder, sub) || sameFolder(fs::path(child.PASNAME), sub))
                        m.RowNo = child.ROWNO;
                existing_.push_back(std::move(m));
            }
        } else {
            for (const TDataSentakuRec& child : entry.Children)
                existing_.push_back({child.REC, child.ROWNO, child.ENTTEXT, child.Folder});
        }
    }
    if (!wasAttached)
        dm_.AccDatDisconnect(folder_, true, false);
}

int TGassanDataCtl::IndexOfMember(const fs::path& folder) const
{
    for (std::size_t i = 0; i < existing_.size(); ++i)
        if (sameFolder(existing_[i].Folder, folder))
            return static_cast<int>(i);
    return -1;
}

std::int32_t TGassanDataCtl::NextMemberNumber(std::int32_t increment) const
{
    std::int32_t largest = 0;
    for (const TGassanMember& m : existing_)
        largest = std::max(largest, m.RowNo);
    return largest + increment;
}

std::string TGassanDataCtl::NextFolderName(const fs::path& folder, int increment)
{
    int largest = 0;
    for (const fs::path& sub : subFolders(folder))
        largest = std::max(largest, folderNumber(sub.filename().string()).value_or(0));
    const long long next = static_cast<long long>(largest) + increment;
    if (next > kMaxMemberFolderNumber) {
        dm_.Reporter().ShowErrorMessage(kMsgMemberFolderLimit, "", DialogType::Warning);
        return {};
    }
    return digits(static_cast<int>(std::max(0LL, next)), 3);
}

// Open here or in another program: its file would be copied while it changes.
bool TGassanDataCtl::combinedSetInUse()
{
    return dm_.AccDatInConnection(1, "", true, folder_);
}

bool TGassanDataCtl::CreateMember(const std::string& name)
{
    if (!localMode() || folder_.empty())
        return false;
    std::string memberName = name;
    if (perFacility_) {
        facilityCode_ = name;
    } else {
        if (memberName.empty())
            memberName = NextFolderName(folder_, 1);
        if (memberName.empty())
            return false;
        facilityCode_.clear();
    }
    FailureReporter& reporter = dm_.Reporter();
    if (!usableName(memberName)) {
        reporter.ShowErrorMessage(fill(kMsgBadName, memberName), "", DialogType::Warning);
        return false;
    }
    memberFolder_ = folder_ / memberName;
    const fs::path source = folder_ / dm_.Files().dataSetDatabase;
    const fs::path target = memberFolder_ / dm_.Files().dataSetDatabase;
    std::error_code ec;
    // A member's journals are never overwritten by a fresh copy.
    if (fs::exists(target, ec)) {
        reporter.ShowErrorMessage(fill(kMsgExists, memberName), "", DialogType::Warning);
        return false;
    }
    if (combinedSetInUse()) {
        reporter.ShowErrorMessage(kMsgInUse, "", DialogType::Warning);
        return false;
    }
    const bool folderMade = !fs::exists(memberFolder_, ec);
    if (!dm_.FileOpMkDir(memberFolder_, DataMode::StandAlone)) {
        reporter.ShowErrorMessage(fill(kMsgFolderFailed, memberName), "", DialogType::Error);
        return false;
    }
    bool copied = false;
    {
        // Our own attachment keeps other programs out while the file is copied.
        firebird::Attachment holder;
        try {
            holder = firebird::Attachment::attach(dm_.AttachParams(source.string(), true));
        } catch (const firebird::FbError& e) {
            if (e.hasEngineCode(kFbAlreadyOpened)) {
                reporter.ShowErrorMessage(kMsgInUse, "", DialogType::Warning);
                if (folderMade)
                    fs::remove(memberFolder_, ec);
                return false;
            }
        }
        copied = dm_.FileOpFCopy(source, target, DataMode::StandAlone);
    }
    // A copy that is not initialised would count the combined set's
    // journals twice: it goes again.
    const bool done = copied && AccDataSyokika();
    if (!done) {
        fs::remove(target, ec);
        fs::remove(fs::path(target).replace_extension(".ini"), ec);
        if (folderMade)
            fs::remove(memberFolder_, ec);
    }
    return done;
}

bool TGassanDataCtl::AccDataSyokika()
{
    if (memberFolder_.empty())
        return false;
    if (!dm_.fnAccDatConnected("", memberFolder_, true))
        return false;
    bool done = false;
    try {
        InOwnTransaction(dm_.IBTransactionDAT, OnFailure::Rollback, [&] {
            Query q(dm_.IBDatabaseDAT, dm_.IBTransactionDAT);
            auto run = [&](std::vector<std::string> sql) {
                q.Clear();
                q.SQL = std::move(sql);
                q.ExecSQL();
            };

            step("監査情報クリア");
            q.SQL = {"UPDATE ACCDEF1", "SET KANSA_FIXDATE=:KANSA_FIXDATE,KANSA_DATE=:KANSA_DATE,KANSA_LOCK=:KANSA_LOCK",
                     "WHERE REC=1"};
            q.SetParam("KANSA_FIXDATE", Query::Value{});
            q.SetParam("KANSA_DATE", Query::Value{});
            q.SetParam("KANSA_LOCK", 0);
            q.ExecSQL();

            step("残高クリア");
            std::string sz = "UPDATE KAMOKU_SZ SET KAISIZAN=0,";
            for (int n = 1; n <= 16; ++n)
                sz += "HAIBUN" + digits(n, 2) + "=0,";
            run({sz + "KAKOZAN=0,KISHU_KOMI=0,KISHU_NUKI=0"});
            run({"UPDATE KAMOKU_MS SET KAR_NUK=0,KAR_TAX=0,KAS_NUK=0,KAS_TAX=0,",
                 "BYOSAN=0,BYOSOKU=0,RYOSAN=0,KAR_IKKATSU=0,KAS_IKKATSU=0"});
            std::string kako = "UPDATE KAKOZAN SET KISHU=0,";
            for (int n = 1; n <= 16; ++n) {
                const std::string i = std::to_string(n);
                kako += "KOMIZAN_" + i + "=0,NUKIZAN_" + i + "=0,IKKATSU_" + i + "=0,HAIBUN_" + i + "=0,";
            }
            run({kako + "TRIGGER_SWITCH=1"});
            run({"UPDATE KAMOKU_TAX SET KAR=0,KAS=0"});
            run({"UPDATE SISETUMST SET SIWAKECOUNT=0"});

            step("仕訳クリア");
            run({"DELETE FROM SIWAKE"});
            run({"DELETE FROM KAKOSIWAKE1"});
            run({"DELETE FROM KAKOSIWAKE2"});
            run({"DELETE FROM KS_SISAN"});
            run({"SET GENERATOR SIWAKE_REC_GEN TO 0"});
            for (int n = 0; n <= 99; ++n)
                run({"SET GENERATOR SIWAKE" + digits(n, 2) + "_GEN TO 0"});
            run({"SET GENERATOR KSSISAN_GEN TO 0"});

            dm_.PutAccReg(kRegGroup, kRegKind, kTypeInteger, std::int64_t{kGassanMemberKind});
            dm_.PutAccReg(kRegGroup, kRegCount, kTypeInteger, std::int64_t{0});

            q.Clear();
            q.SQL = {"SELECT DATATYPE,CODETYPE FROM ACCDEF1", "WHERE REC=1"};
            q.Open();
            const bool medical =
                !q.Eof() && q.Fields().asInt("DATATYPE") == kDataTypeMedical && q.Fields().asInt("CODETYPE") == 1;
            q.Close();
            if (medical) {
                step("施設調整");
                q.Clear();
                q.SQL = {"DELETE FROM SISETUMST", "WHERE (SCODE NOT IN (:MAIN, :OWN))"};
                q.SetParam("MAIN", kMedicalMainFacility);
                q.SetParam("OWN", facilityCode_);
                q.ExecSQL();
                if (facilityCode_ == kMedicalMainFacility) {
                    std::vector<std::array<std::string, 4>> single;
                    q.Clear();
                    q.SQL = {"SELECT ' ' AS SCODE,KCODE,HCODE,BCODE FROM KAMOKU_SZ", "GROUP BY KCODE,HCODE,BCODE",
                             "HAVING COUNT(SCODE)=1"};
                    for (q.Open(); !q.Eof(); q.Next())
                        single.push_back({q.Fields().asBytes("SCODE"), q.Fields().asBytes("KCODE"),
                                          q.Fields().asBytes("HCODE"), q.Fields().asBytes("BCODE")});
                    q.Close();
                    Query del(dm_.IBDatabaseDAT, dm_.IBTransactionDAT);
                    del.SQL = {"DELETE FROM KAMOKU_SZ",
                               "WHERE SCODE=:SCODE AND KCODE=:KCODE AND HCODE=:HCODE AND BCODE=:BCODE"};
                    for (const auto& key : single) {
                        del.SetParam("SCODE", key[0]);
                        del.SetParam("KCODE", key[1]);
                        del.SetParam("HCODE", key[2]);
                        del.SetParam("BCODE", key[3]);
                        del.ExecSQL();
                    }
                }
            }
        });
        done = true;
    } catch (const std::exception& e) {
        dm_.Report(e, "TGassanDataCtl.AccDataSyokika", kMsgSyokikaFailed, true);
    }
    dm_.AccDatDisconnect(memberFolder_, true, false);
    return done;
}

bool TGassanDataCtl::SetKind(std::int32_t kind, std::int32_t count)
{
    if (!localMode() || folder_.empty())
        return false;
    if (!dm_.fnAccDatConnected("", folder_, false))
        return false;
    bool done = false;
    try {
        InOwnTransaction(dm_.IBTransactionDAT, OnFailure::Rollback, [&] {
            dm_.PutAccReg(kRegGroup, kRegKind, kTypeInteger, std::int64_t{kind});
            const bool counted = kind != kGassanNone && kind != kGassanMemberKind;
            dm_.PutAccReg(kRegGroup, kRegCount, kTypeInteger, std::int64_t{counted ? count : 0});
        });
        done = true;
    } catch (const std::exception& e) {
        dm_.Report(e, "TGassanDataCtl.SetKind", kMsgKindFailed, true);
    }
    dm_.AccDatDisconnect(folder_, true, true);
    dirty_ = true;
    return done;
}

} // namespace rendo::data
