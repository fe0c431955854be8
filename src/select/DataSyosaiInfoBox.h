#pragma once
// "データの詳細情報": what is known about one data set, its name in the lists,
// the clearing of a stale busy state, the update lock, and the rebuild of its
// database file.

#include "data/BackupInfoBlock.h"
#include "data/DataInfomation.h"
#include "data/DataSentakuListCtl.h"

#include <QDialog>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace rendo::controls {
class TxAnimeProgressDialog;
}

namespace rendo::select {

// What the owning list passes in.
struct DataSyosaiParams {
    data::TDataSentakuRec Row;
    std::filesystem::path Folder;
    std::int32_t UpdateLock = 0;
    std::string ListName;
    // Set by the caller for a shared data set that is not fetched.
    bool ReadOnly = false;
    bool FromSharedList = false;
};

// What the window decided. ListName, ClearStatus and UpdateLock are the
// outputs of a confirmed window; Rebuilt is set whenever the database file
// was rebuilt (the caller then clears the row's damage mark).
struct DataSyosaiResult {
    std::string ListName;
    bool ClearStatus = false;
    std::int32_t UpdateLock = 0;
    bool Rebuilt = false;
};

struct DataSyosaiOptions {
    // The source product's title, named in the folder text ("[%sのデータ]").
    std::string ProductTitle = "ドロメル財務";
};

// The values the window shows.
enum class DetailField { Status, Folder, Code, Kind, Company, Kana, Nendo, Kikan, Tanto, Bumon, Siten, Siwake };

inline constexpr const char* kNotSet = "設定なし";
// Names in the catalogue hold at most this many characters.
inline constexpr int kListNameLength = 20;

class TDataSyosaiInfoBox : public QDialog {
    Q_OBJECT
public:
    TDataSyosaiInfoBox(data::TDM& dm, data::TDataInfomation& info, DataSyosaiOptions options = {},
                       QWidget* parent = nullptr);
    ~TDataSyosaiInfoBox() override;

    // Reads the data set and shows the window modally: 1 when confirmed
    // with "OK", 2 otherwise. Result() holds the outputs.
    int Execute(const DataSyosaiParams& params);
    // Reads the data set and fills the window without showing it.
    void Prepare(const DataSyosaiParams& params);
    const DataSyosaiResult& Result() const { return result_; }

    // What the window read and decided.
    const data::TDataInfomationRec& Info() const { return rec_; }
    bool InfoComplete() const { return complete_; }
    bool ReadOnly() const { return readOnly_; }
    bool ClearOffered() const { return clearOffered_; }
    bool RebuildOffered() const { return rebuildOffered_; }
    // The information block of the backup file in a folder without its
    // database, shown in its place.
    const std::optional<data::TBackupInfoBlock>& BackupInfo() const { return backup_; }
    QLabel* BackupNote() const { return backupNote_; }
    QString Text(DetailField field) const;

    // "F7:再構築": asks, rebuilds under the progress window and reports.
    void Rebuild();

    QLineEdit* NameEdit() const { return name_; }
    QCheckBox* ClearBox() const { return clear_; }
    QCheckBox* LockBox() const { return lock_; }
    QLabel* NotRestrictedLabel() const { return notRestricted_; }
    QPushButton* RebuildButton() const { return rebuild_; }
    QPushButton* OkButton() const { return ok_; }
    QPushButton* CancelButton() const { return cancel_; }
    // The progress window of the rebuild (shown only while it runs).
    controls::TxAnimeProgressDialog& Progress() const { return *progress_; }

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void okClicked();
    void showValue(DetailField field, const std::string& text);
    std::string folderText() const;
    std::string folderHint() const;

    data::TDM& dm_;
    data::TDataInfomation& info_;
    DataSyosaiOptions options_;
    DataSyosaiParams params_;
    DataSyosaiResult result_;
    data::TDataInfomationRec rec_;
    bool complete_ = false;
    bool readOnly_ = true;
    bool clearOffered_ = false;
    bool rebuildOffered_ = false;
    std::optional<data::TBackupInfoBlock> backup_;

    QLabel* values_[12] = {};
    QLineEdit* name_ = nullptr;
    QCheckBox* clear_ = nullptr;
    QCheckBox* lock_ = nullptr;
    QLabel* notRestrictedIcon_ = nullptr;
    QLabel* notRestricted_ = nullptr;
    QLabel* backupNote_ = nullptr;
    QPushButton* rebuild_ = nullptr;
    QPushButton* ok_ = nullptr;
    QPushButton* cancel_ = nullptr;
    controls::TxAnimeProgressDialog* progress_ = nullptr;
};

// Writes what a confirmed window decided into the data set, as the owning
// list does after "OK": a changed name or update lock into its basic
// settings and its information file, and the free status when the busy
// state is to be cleared. The catalogue row and the list stay the caller's.
bool ApplyDataSyosaiResult(data::TDM& dm, data::TDataInfomation& info, const DataSyosaiParams& params,
                           const DataSyosaiResult& result);

} // namespace rendo::select
