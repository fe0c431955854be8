#include "app/SharedDataTransfer.h"

#include "data/DataInfomation.h"
#include "data/DataModule.h"
#include "data/DataSentakuListCtl.h"
#include "data/Query.h"
#include "data/UserErrorText.h"

#include <exception>

namespace rendo::app {

namespace {

using data::DialogType;

constexpr const char* kAnimationCaptionReceive = "共有データ受信中";
constexpr const char* kAnimationTextReceive = "共有データから受信中…";
constexpr const char* kAnimationCaptionSend = "共有データ送信中";
constexpr const char* kAnimationTextSend = "共有データへ送信中…";

constexpr const char* kMsgConvertForReceive = "共有データパスの変換に失敗しました。データ選択画面を開きます。";
constexpr const char* kMsgNotTakenOut = "このデータは共有取得が行われていません。データ選択画面を開きます。";
constexpr const char* kMsgServerGone =
    "共有サーバーが起動していない、接続が切断されている または 共有サーバー上のデータ領域が削除された可能性があります。";
constexpr const char* kSharedPathLabel = "共有データパス: ";
constexpr const char* kMsgConvertForSend = "共有データパスの変換に失敗しました。共有データの自動保管は行えませんでした。";
constexpr const char* kMsgDamagedNotStored =
    "合算・分散データに破損したデータが存在するため、共有データの自動保管を中止します。";
constexpr const char* kMsgRestoreAdvice = "データのバックアップを行っている場合は、適正な方法で破損前の状態へ戻して下さい。";
constexpr const char* kMsgDataCheckDamaged =
    "データ検証の結果、このデータは破損している恐れがあります。\r"
    "データのバックアップを行っている場合は、適正な方法で破損前の状態へ戻して下さい。\r"
    "ご不明な点がございましたら、お問い合わせ先をご確認の上ご連絡下さい。";

constexpr const char* kLoopbackHost = "127.0.0.1";

} // namespace

SharedDataTransfer::SharedDataTransfer(data::TDM& dm, data::UserMessages& messages, ProgressDisplay* progress)
    : dm_(dm), messages_(messages), progress_(progress)
{
}

SharedDataTransfer::~SharedDataTransfer() = default;

data::TDataSentakuListCtl& SharedDataTransfer::ListCtl()
{
    if (!listCtl_)
        listCtl_ = std::make_unique<data::TDataSentakuListCtl>(dm_);
    listCtl_->SetConnectKind(dm_.Sys().Mode);
    return *listCtl_;
}

bool SharedDataTransfer::Damaged() const noexcept
{
    return dm_.Sys().DamagedFlag;
}

template <typename F>
std::optional<int> SharedDataTransfer::underProgress(const char* caption, const char* text, F&& work)
{
    if (progress_)
        progress_->Show(caption, text);
    std::optional<int> result;
    try {
        result = work();
    } catch (const std::exception& e) {
        if (progress_)
            progress_->StopAnimation();
        messages_.Show(DialogType::Warning, data::UserErrorText(e));
    }
    if (progress_)
        progress_->Hide();
    return result;
}

int SharedDataTransfer::ReceiveSharedData(bool automatic)
{
    failedFetch_.reset();
    const data::TSystemDef& sys = dm_.Sys();
    if (sys.Mode != data::DataMode::StandAlone)
        return 1;
    data::SharePathInfo share;
    if (!ListCtl().ConvLocalPathToSharePath(sys.DataPath, share)) {
        messages_.Show(DialogType::Warning, kMsgConvertForReceive);
        return 0;
    }
    if (share.NETDRIVE != 1 || share.KYOYULOCK != 0)
        return 1;
    if (!automatic) {
        messages_.Show(DialogType::Warning, kMsgNotTakenOut);
        return 0;
    }

    data::TDataSentakuRec entry;
    const std::optional<int> fetched = underProgress(kAnimationCaptionReceive, kAnimationTextReceive, [&] {
        ListCtl().GetDataListRecordOfPath(sys.DataPath, entry);
        return ListCtl().AcquireShareData(entry, true);
    });
    // An exception has been shown: once is enough.
    if (!fetched)
        return 0;
    int result = *fetched;
    // A fetch is only as good as the database it leaves here.
    if (result == 1 && !dm_.FileOpFExist(sys.DataPath / dm_.Files().dataSetDatabase, data::DataMode::StandAlone))
        result = 0;
    if (result == 0) {
        failedFetch_ = entry.Folder.empty() ? sys.DataPath : entry.Folder;
        messages_.Show(DialogType::Information, std::string(kMsgServerGone) + "\r" + kSharedPathLabel + share.Folder);
    }
    return result;
}

int SharedDataTransfer::SendSharedData(bool automatic)
{
    const data::TSystemDef& sys = dm_.Sys();
    if (sys.Mode != data::DataMode::StandAlone || sys.DataPath.empty())
        return 1;
    // The damage was reported when it was found.
    if (sys.DamagedFlag)
        return 0;
    if (!automatic)
        return 1;
    data::SharePathInfo share;
    if (!ListCtl().ConvLocalPathToSharePath(sys.DataPath, share)) {
        messages_.Show(DialogType::Warning, kMsgConvertForSend);
        return 0;
    }
    if (share.NETDRIVE != 1 || share.KYOYULOCK != 1)
        return 1;

    const std::optional<int> result = underProgress(kAnimationCaptionSend, kAnimationTextSend, [&] {
        data::TDataSentakuRec entry;
        if (ListCtl().GetDataListRecordOfPath(sys.DataPath, entry) != 1)
            return 0;
        // The first damaged data set ends the checks, so DamagedFlag keeps
        // what was found.
        bool sound = dm_.CallDataCheckHook(sys.ServerName, entry.Folder, false, true) == 1;
        for (const data::TDataSentakuRec& member : entry.Children) {
            if (!sound)
                break;
            sound = dm_.CallDataCheckHook(sys.ServerName, member.Folder, false, true) == 1;
        }
        if (!sound) {
            if (progress_)
                progress_->StopAnimation();
            messages_.Show(DialogType::Information, std::string(kMsgDamagedNotStored) + "\r" + kMsgRestoreAdvice);
            return 0;
        }
        return ListCtl().ReleaseShareData(entry, true);
    });
    return result.value_or(0);
}

bool SharedDataTransfer::DataCheckHook(const std::string& server, const std::filesystem::path& folder, bool quiet)
{
    data::TSystemDef& sys = dm_.Sys();
    sys.DamagedFlag = false;
    const std::filesystem::path file = folder / dm_.Files().dataSetDatabase;
    const bool remote = !server.empty() && server != kLoopbackHost;
    const bool sound = remote ? dm_.ValidateFDB(data::kProtocolTcp, server, file)
                              : dm_.ValidateFDB(data::kProtocolLocal, "", file);
    if (sound)
        return true;
    sys.DamagedFlag = true;
    if (!quiet)
        messages_.Show(DialogType::Error, kMsgDataCheckDamaged);
    MarkDamaged(folder);
    return false;
}

void SharedDataTransfer::MarkDamaged(const std::filesystem::path& folder)
{
    // The marks help the next selection; failing to set them must not
    // hide the damage already found.
    try {
        const auto [rec, rowNo] = dm_.GetDataRecByPath(folder);
        if (rec > 0) {
            data::InOwnTransaction(dm_.IBTransactionDEF, data::OnFailure::Rollback, [&] {
                data::Query q(dm_.IBDatabaseDEF, dm_.IBTransactionDEF);
                if (rowNo == 0) {
                    q.SQL = {"UPDATE DATALIST SET DATA_STATUS=1", "WHERE REC=:REC"};
                } else {
                    q.SQL = {"UPDATE CHILD_DATALIST SET DATA_STATUS=1", "WHERE REC=:REC AND ROWNO=:ROWNO"};
                    q.SetParam("ROWNO", rowNo);
                }
                q.SetParam("REC", rec);
                q.ExecSQL();
            });
        }
    } catch (const std::exception&) {
    }
    try {
        data::TDataInfomation info(dm_, dm_.Sys().Mode);
        info.SetDataStatus(folder, data::kDataStatusDamaged);
    } catch (const std::exception&) {
    }
}

} // namespace rendo::app
