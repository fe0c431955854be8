#include "select/DataSyosaiInfoBox.h"

#include "controls/MessageBoxes.h"
#include "controls/TxAnimeProgressDialog.h"
#include "data/BackupInfoBlock.h"
#include "data/DataModule.h"
#include "data/EraTable.h"
#include "platform/AsciiCase.h"
#include "platform/Sjis.h"
#include "select/DataListKensakuBox.h"
#include "select/DataRebuild.h"

#include <QApplication>
#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include <charconv>
#include <cstdio>

namespace rendo::select {

namespace fs = std::filesystem;
using controls::MessageBoxes;
using controls::MessageResult;
using data::DataMode;
using data::DialogType;

namespace {

constexpr const char* kMsgNoName = "データリスト名が入力されていません。会社名を設定しますか？";
constexpr const char* kMsgBadName = "「データリスト名」に使用できない文字が含まれています。";
constexpr const char* kMsgOthersConnected = "現在、他のユーザーがデータに接続中です。"
                                            "他のユーザーがデータに接続している間はデータの再構築は行えません。";
constexpr const char* kMsgAsk = "データの再構築を行いますか？";
constexpr const char* kMsgNote1 = "注意１）データサイズによりデータ再構築に時間がかかる場合があります。"
                                  "再構築中にコンピュータの電源は切らないで下さい。";
constexpr const char* kMsgNote2 = "注意２）破損データの場合はデータ再構築が適正に行われない場合があります。";
constexpr const char* kMsgDone = "データの再構築は適正に行われました。";
constexpr const char* kMsgCopyFailed = "データ再構築の前処理（会計データのコピー）に失敗しました。";
constexpr const char* kMsgFailed = "データ再構築の処理に失敗しました。";
constexpr const char* kMsgNotRestricted = "現在、オペレータ毎のデータ選択は制限されていません。";

constexpr int kFieldCount = 12;
constexpr const char* kFieldLabels[kFieldCount] = {
    "データの状態:", "データフォルダ:", "コード:", "データ区分:", "会社名:", "フリガナ:",
    "会計年度:",     "会計期間:",       "担当者コード:", "部門管理:", "本支店管理:", "仕訳件数:",
};

QString q(const std::string& utf8)
{
    return QString::fromStdString(utf8);
}

std::string fmt(const char* pattern, long long n)
{
    char buf[128];
    std::snprintf(buf, sizeof buf, pattern, n);
    return buf;
}

// "yyyy/mm/dd" of the information file; a date that is not set otherwise.
data::DateTime parseDate(const std::string& text)
{
    int parts[3] = {0, 0, 0};
    std::size_t pos = 0;
    for (int& part : parts) {
        const std::size_t end = std::min(text.find('/', pos), text.size());
        const auto [ptr, ec] = std::from_chars(text.data() + pos, text.data() + end, part);
        if (ec != std::errc() || ptr != text.data() + end)
            return {};
        pos = end + 1;
    }
    return data::DateTime::fromYmd(parts[0], parts[1], parts[2]).value_or(data::DateTime());
}

std::string kindName(std::int32_t dataType, std::int32_t codeType)
{
    for (const SearchDataKind& k : SearchDataKinds(false)) {
        if (k.DataType == dataType && k.CodeType == codeType)
            return k.Text;
    }
    return kNotSet;
}

// Trimmed of blanks and full-width blanks.
std::string trimBlanks(std::string s)
{
    static const std::string kWide = "\u3000";
    for (bool again = true; again;) {
        again = false;
        if (!s.empty() && (s.front() == ' ' || s.front() == '\t')) {
            s.erase(0, 1);
            again = true;
        } else if (s.rfind(kWide, 0) == 0) {
            s.erase(0, kWide.size());
            again = true;
        }
        if (!s.empty() && (s.back() == ' ' || s.back() == '\t')) {
            s.pop_back();
            again = true;
        } else if (s.size() >= kWide.size() && s.compare(s.size() - kWide.size(), kWide.size(), kWide) == 0) {
            s.erase(s.size() - kWide.size());
            again = true;
        }
    }
    return s;
}

bool serverKind(DataMode mode)
{
    return mode == DataMode::ClientServer || mode == DataMode::ServerComputing;
}

} // namespace

TDataSyosaiInfoBox::TDataSyosaiInfoBox(data::TDM& dm, data::TDataInfomation& info, DataSyosaiOptions options,
                                       QWidget* parent)
    : QDialog(parent), dm_(dm), info_(info), options_(std::move(options))
{
    setWindowTitle(QStringLiteral("データの詳細情報"));
    setObjectName(QStringLiteral("DataSyosaiInfoBox"));
    progress_ = new controls::TxAnimeProgressDialog(this);

    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(10);
    const auto valueLabel = [] {
        auto* v = new QLabel;
        v->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
        v->setMinimumWidth(320);
        v->setTextInteractionFlags(Qt::TextSelectableByMouse);
        return v;
    };
    name_ = new QLineEdit;
    name_->setMaxLength(kListNameLength);
    clear_ = new QCheckBox(QStringLiteral("データの状態をクリアする"));
    clear_->setStyleSheet(QStringLiteral("QCheckBox { color: red; }"));
    lock_ = new QCheckBox(QStringLiteral("禁止する"));

    int row = 0;
    for (int i = 0; i < kFieldCount; ++i) {
        values_[i] = valueLabel();
        grid->addWidget(new QLabel(QString::fromUtf8(kFieldLabels[i])), row, 0);
        grid->addWidget(values_[i], row, 1);
        ++row;
        if (i == static_cast<int>(DetailField::Status)) {
            grid->addWidget(clear_, row++, 1);
        } else if (i == static_cast<int>(DetailField::Kana)) {
            auto* l = new QLabel(QStringLiteral("データリスト名:"));
            l->setBuddy(name_);
            grid->addWidget(l, row, 0);
            grid->addWidget(name_, row++, 1);
        }
    }
    grid->addWidget(new QLabel(QStringLiteral("データの更新:")), row, 0);
    grid->addWidget(lock_, row++, 1);
    grid->setColumnStretch(1, 1);

    notRestrictedIcon_ = new QLabel;
    notRestrictedIcon_->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(24, 24));
    notRestricted_ = new QLabel(QString::fromUtf8(kMsgNotRestricted));
    notRestricted_->setStyleSheet(QStringLiteral("QLabel { color: blue; font-weight: bold; }"));
    auto* notice = new QHBoxLayout;
    notice->addWidget(notRestrictedIcon_);
    notice->addWidget(notRestricted_, 1);

    backupNote_ = new QLabel;
    backupNote_->setWordWrap(true);
    backupNote_->setVisible(false);

    rebuild_ = new QPushButton(QStringLiteral("F7:再構築"));
    rebuild_->setAutoDefault(false);
    ok_ = new QPushButton(QStringLiteral("OK"));
    ok_->setDefault(true);
    cancel_ = new QPushButton(QStringLiteral("キャンセル"));
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(rebuild_);
    buttons->addStretch();
    buttons->addWidget(ok_);
    buttons->addWidget(cancel_);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addWidget(backupNote_);
    layout->addLayout(notice);
    layout->addSpacing(6);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(ok_, &QPushButton::clicked, this, &TDataSyosaiInfoBox::okClicked);
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
    connect(rebuild_, &QPushButton::clicked, this, &TDataSyosaiInfoBox::Rebuild);
}

TDataSyosaiInfoBox::~TDataSyosaiInfoBox() = default;

QString TDataSyosaiInfoBox::Text(DetailField field) const
{
    return values_[static_cast<int>(field)]->text();
}

void TDataSyosaiInfoBox::showValue(DetailField field, const std::string& text)
{
    values_[static_cast<int>(field)]->setText(q(text));
}

std::string TDataSyosaiInfoBox::folderText() const
{
    const std::string folder = params_.Folder.string();
    const std::string root = dm_.Sys().LocalDataRoot.string();
    if (!root.empty() && folder.size() >= root.size() &&
        platform::equalsIgnoreCaseAscii(std::string_view(folder).substr(0, root.size()), root) &&
        (folder.size() == root.size() || folder[root.size()] == '/'))
        return "[" + options_.ProductTitle + "のデータ]" + folder.substr(root.size());
    return folder;
}

std::string TDataSyosaiInfoBox::folderHint() const
{
    // The folder, then what the bracket stands for.
    return params_.Folder.string() + "\nデータの場所です。\n\n[" + options_.ProductTitle + "のデータ]は、\"" +
           dm_.Sys().LocalDataRoot.string() + "\"です。";
}

void TDataSyosaiInfoBox::Prepare(const DataSyosaiParams& params)
{
    params_ = params;
    result_ = DataSyosaiResult();
    const data::TSystemDef& sys = dm_.Sys();

    rec_ = data::TDataInfomationRec();
    const bool exists = !params.Folder.empty() &&
                        dm_.FileOpFExist(params.Folder / dm_.Files().dataSetDatabase, sys.Mode);
    complete_ = exists && info_.ReadIniFile(sys.ServerName, params.Folder, rec_);
    if (!exists)
        rec_ = data::TDataInfomationRec();
    const int status = rec_.Status;

    readOnly_ = params.ReadOnly || status == data::kDataStatusUnknown || status == data::kDataStatusLocked ||
                !complete_;
    clearOffered_ = status != data::kDataStatusFree && status != data::kDataStatusUnknown &&
                    status != data::kDataStatusDamaged &&
                    (dm_.fnIsAllDataOperator() || (rec_.OpCode != 0 && rec_.OpCode == sys.OperatorKey));
    // The rebuild works on a data set nobody uses: a free one, or one found
    // damaged. A shared one is rebuilt where it is fetched.
    rebuildOffered_ = complete_ && !params.ReadOnly && !params.FromSharedList &&
                      (status == data::kDataStatusFree || status == data::kDataStatusDamaged);

    showValue(DetailField::Status, data::TDataSentakuListCtl::GetDataStatusText(status));
    showValue(DetailField::Folder, folderText());
    values_[static_cast<int>(DetailField::Folder)]->setToolTip(q(folderHint()));

    const auto orNotSet = [&](const std::string& s) { return complete_ && !s.empty() ? s : std::string(kNotSet); };
    const bool locked = status == data::kDataStatusLocked;
    showValue(DetailField::Code, orNotSet(rec_.Code));
    showValue(DetailField::Kind, complete_ ? kindName(rec_.DataKbn, rec_.CodeKbn) : kNotSet);
    showValue(DetailField::Company, orNotSet(rec_.Shougou));
    showValue(DetailField::Kana, locked ? "-" : orNotSet(rec_.Kana));
    showValue(DetailField::Nendo, complete_ && rec_.Nendo > 0 ? fmt("%lld期", rec_.Nendo) : kNotSet);
    const data::DateTime first = parseDate(rec_.Kishu);
    const data::DateTime last = parseDate(rec_.Kimatu);
    const bool dated = complete_ && (!first.isNull() || !last.isNull());
    showValue(DetailField::Kikan,
              dated ? data::periodText(dm_.Eras(), dm_.Settings().EraDisplay(), first, last) : kNotSet);
    showValue(DetailField::Tanto, complete_ && rec_.Tanto != 0 ? std::to_string(rec_.Tanto) : kNotSet);
    // A locked data set tells nothing of its inside.
    std::string bumon = kNotSet;
    if (locked)
        bumon = "-";
    else if (complete_ && rec_.Bumon == 1)
        bumon = fmt("損益のみに%lld部門設定", rec_.BumonCnt);
    else if (complete_ && rec_.Bumon != 0)
        bumon = fmt("全科目に%lld部門設定", rec_.BumonCnt);
    showValue(DetailField::Bumon, bumon);
    std::string siten = kNotSet;
    if (locked)
        siten = "-";
    else if (complete_ && rec_.Siten != 0)
        siten = fmt("%lld支店設定", rec_.SitenCnt);
    showValue(DetailField::Siten, siten);
    std::string siwake = kNotSet;
    if (locked)
        siwake = "-件";
    else if (complete_)
        siwake = fmt("%lld件", rec_.Siwake);
    showValue(DetailField::Siwake, siwake);

    // A folder that holds no database but its backup file: what the backup
    // holds, from its information block, without restoring it.
    backup_.reset();
    if (!exists && !params.Folder.empty() && sys.Mode == DataMode::StandAlone)
        backup_ = data::ReadBackupInfoBlock(params.Folder / dm_.Files().dataSetBackup, false);
    if (backup_) {
        showValue(DetailField::Company, backup_->Shougou);
        const data::DateTime from = parseDate(backup_->Kishu);
        const data::DateTime to = parseDate(backup_->Kimatu);
        if (!from.isNull() || !to.isNull())
            showValue(DetailField::Kikan, data::periodText(dm_.Eras(), dm_.Settings().EraDisplay(), from, to));
        showValue(DetailField::Siwake, fmt("%lld件", backup_->Siwake));
        backupNote_->setText(q("このフォルダには会計データがありません。バックアップファイル(" +
                               dm_.Files().dataSetBackup + ")の保存時の情報を表示しています。\nデータバージョン: " +
                               (backup_->DataVersion.empty() ? std::string(kNotSet) : backup_->DataVersion)));
    }
    backupNote_->setVisible(backup_.has_value());

    name_->setText(q(params.ListName.empty() ? rec_.Shougou : params.ListName));
    name_->setEnabled(!readOnly_);
    lock_->setChecked(params.UpdateLock == 1);
    lock_->setEnabled(!readOnly_);
    clear_->setChecked(false);
    clear_->setVisible(clearOffered_);
    const bool notRestricted = dm_.Settings().AllDataForEveryone;
    notRestrictedIcon_->setVisible(notRestricted);
    notRestricted_->setVisible(notRestricted);
    rebuild_->setEnabled(rebuildOffered_);
    ok_->setVisible(!(readOnly_ && !clearOffered_) && status != data::kDataStatusUnknown &&
                    status != data::kDataStatusDamaged);
}

int TDataSyosaiInfoBox::Execute(const DataSyosaiParams& params)
{
    Prepare(params);
    ok_->setDefault(ok_->isVisibleTo(this));
    cancel_->setDefault(!ok_->isVisibleTo(this));
    if (name_->isEnabled())
        name_->setFocus();
    else
        cancel_->setFocus();
    return exec() == QDialog::Accepted ? 1 : 2;
}

void TDataSyosaiInfoBox::okClicked()
{
    if (!ok_->isVisibleTo(this))
        return;
    const std::string name = trimBlanks(name_->text().toStdString());
    if (name.empty()) {
        if (MessageBoxes::Show(DialogType::Confirmation, kMsgNoName, controls::kButtonsYesNo, this) ==
            MessageResult::Yes)
            name_->setText(q(rec_.Shougou));
        name_->setFocus();
        return;
    }
    // The name goes into the catalogue and the data set as Shift_JIS.
    if (!platform::tryUtf8ToSjis(name)) {
        MessageBoxes::Show(DialogType::Warning, kMsgBadName, controls::kButtonsOK, this);
        name_->setFocus();
        return;
    }
    result_.ListName = name;
    result_.ClearStatus = clearOffered_ && clear_->isChecked();
    result_.UpdateLock = lock_->isChecked() ? 1 : 0;
    accept();
}

void TDataSyosaiInfoBox::keyPressEvent(QKeyEvent* event)
{
    // In the name box F7 belongs to the input method's conversion.
    if (event->key() == Qt::Key_F7 && focusWidget() != name_) {
        if (rebuild_->isEnabled())
            Rebuild();
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TDataSyosaiInfoBox::Rebuild()
{
    if (!rebuildOffered_)
        return;
    const data::TSystemDef& sys = dm_.Sys();
    TDataRebuild rebuild(dm_, info_);
    const bool othersConnected = serverKind(sys.Mode)
                                     ? dm_.AccDatInConnection(1, sys.ServerName, false, params_.Folder)
                                     : rebuild.AttachedHere(params_.Folder);
    if (othersConnected) {
        MessageBoxes::Show(DialogType::Warning, kMsgOthersConnected, controls::kButtonsOK, this);
        return;
    }
    const bool damaged = rec_.Status == data::kDataStatusDamaged || params_.Row.DATA_STATUS == 1;
    std::string question = std::string(kMsgAsk) + "\r\r" + kMsgNote1;
    if (damaged)
        question += std::string("\r") + kMsgNote2;
    if (MessageBoxes::Show(DialogType::Confirmation, question, controls::kButtonsYesNo, this) != MessageResult::Yes)
        return;

    progress_->SetCaption(QStringLiteral("再構築中"));
    progress_->SetInfoLabel(QStringLiteral("再構築中、しばらくお待ちください…"));
    progress_->SetCancelBtnShow(false);
    progress_->SetAviFile(sys.ProgramFolder.empty() ? controls::TxAnimeProgressDialog::DefaultAviFile()
                                                    : controls::TxAnimeProgressDialog::AviFileFor(sys.ProgramFolder));
    progress_->Show(this);
    RebuildResult outcome = RebuildResult::Failed;
    try {
        outcome = rebuild.Run(params_.Folder, params_.Row.REC);
    } catch (const std::exception&) {
        // The module reports its own failures; anything else is a failed rebuild.
        outcome = RebuildResult::Failed;
    }
    progress_->Hide();

    switch (outcome) {
    case RebuildResult::Done: {
        result_.Rebuilt = true;
        MessageBoxes::Show(DialogType::Information, kMsgDone, controls::kButtonsOK, this);
        // What the user typed stays; the facts are read again.
        const QString name = name_->text();
        const bool lock = lock_->isChecked();
        const bool rebuilt = result_.Rebuilt;
        Prepare(params_);
        result_.Rebuilt = rebuilt;
        name_->setText(name);
        lock_->setChecked(lock);
        break;
    }
    case RebuildResult::InUse:
        MessageBoxes::Show(DialogType::Warning, kMsgOthersConnected, controls::kButtonsOK, this);
        break;
    case RebuildResult::EarlierCopyFound:
        MessageBoxes::Show(DialogType::Error,
                           std::string(kMsgCopyFailed) +
                               "\r\r[詳細情報]\r前回の再構築で退避した会計データが残っています。"
                               "内容を確かめてから移動または削除して下さい。\r" +
                               rebuild.CopyFile(params_.Folder).string(),
                           controls::kButtonsOK, this);
        break;
    case RebuildResult::CopyFailed:
        MessageBoxes::Show(DialogType::Error, kMsgCopyFailed, controls::kButtonsOK, this);
        break;
    case RebuildResult::Failed:
        MessageBoxes::Show(DialogType::Error, kMsgFailed, controls::kButtonsOK, this);
        break;
    case RebuildResult::FailedCopyKept:
        MessageBoxes::Show(DialogType::Error,
                           std::string(kMsgFailed) +
                               "\r\r[詳細情報]\r再構築前の会計データを元に戻せませんでした。"
                               "再構築前の会計データは次のファイルに残っています。\r" +
                               rebuild.CopyFile(params_.Folder).string(),
                           controls::kButtonsOK, this);
        break;
    }
}

bool ApplyDataSyosaiResult(data::TDM& dm, data::TDataInfomation& info, const DataSyosaiParams& params,
                           const DataSyosaiResult& result)
{
    bool done = true;
    if (result.ListName != params.ListName || result.UpdateLock != params.UpdateLock) {
        data::TDataInfomationRec rec;
        rec.DataListName = result.ListName;
        rec.UpdateLock = result.UpdateLock;
        done = info.UpdateDataInfomation(dm.Sys().ServerName, params.Folder, rec);
        if (done && dm.Sys().Mode == DataMode::StandAlone) {
            info.WriteIniValue(params.Folder, data::kSectionDataInfo, "DATALISTNAME", result.ListName);
            info.WriteIniValue(params.Folder, data::kSectionDataStatus, "UPDATE_LOCK", result.UpdateLock);
        }
    }
    if (result.ClearStatus)
        info.SetDataStatus(params.Folder, data::kDataStatusFree);
    return done;
}

} // namespace rendo::select
