#pragma once
// TAppIniCreateBox, "データサーバーの設定": where the database server is and
// where its data lies, kept in the "SERVER" section of the client settings
// file. The logon window owns one and shows it for client/server mode.
//
// The data place is a drive followed by the product's fixed server folder.
// Here a "drive" is a folder the fixed folder hangs below: the drop-down
// offers "/" and the mount points of this machine's local disk file
// systems, and any other folder can be typed, since the server's disks are
// not this machine's.

#include "settings/ClientSettingsFile.h"
#include "data/SystemDef.h"
#include "select/ComputerBrowseBox.h"

#include <QDialog>

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace rendo::select {

inline constexpr const char* kMsgNoComputerName = "コンピュータ名が指定されていません。\r入力してください。";
inline constexpr const char* kMsgNoDbUser = "データベースのユーザーが指定されていません。\r入力してください。";
inline constexpr const char* kMsgNoDbPassword = "データベースのパスワードが指定されていません。\r入力してください。";
inline constexpr const char* kMsgBadDrive = "データの場所が正しくありません。\r「/」で始まるフォルダを指定して下さい。";
inline constexpr const char* kMsgSettingsNotSaved =
    "データサーバーの設定を保存できませんでした。\rファイルに書き込めるか確認して下さい。";

// Mount points of local disk file systems in /proc/self/mounts text, "/"
// first, then in name order; `isFolder` filters out files mounted alone.
std::vector<std::string> LocalDrivesFromMounts(std::string_view mountsText,
                                               const std::function<bool(const std::string&)>& isFolder);
// The choices of this machine.
std::vector<std::string> LocalDrives();
// The drive of a data root that ends in `fixedFolder`; empty when it does not.
std::string DataRootDrive(const std::filesystem::path& root, const std::string& fixedFolder);
// drive + fixedFolder without a doubled "/".
std::filesystem::path JoinDataRoot(const std::string& drive, const std::string& fixedFolder);

class TAppIniCreateBox : public QDialog {
    Q_OBJECT
public:
    // `fixedFolder` is the product's data folder on the server drive
    // ("/zevivorezez/data"); empty: the one of the product profile.
    TAppIniCreateBox(data::TSystemDef& sys, settings::ClientSettingsFile file, QWidget* parent = nullptr,
                     std::string fixedFolder = {});

    const settings::ClientSettingsFile& File() const { return file_; }

    // Replace the machine's drives and computer sources (before Prepare).
    void SetDriveChoices(std::vector<std::string> drives) { drives_ = std::move(drives); }
    void SetComputerSources(ComputerSources sources) { sources_ = std::move(sources); }

    // Loads the "SERVER" section and fills the fields, as showing does.
    void Prepare();
    // Prepare, then modal: QDialog::Accepted (1) after a successful OK.
    int Execute();

    // The record the window edits: the system record in client/server mode.
    // In stand-alone mode a copy, so the server's values never reach a
    // stand-alone record or the "LOCAL" section.
    const data::TSystemDef& Edited() const;

    QLineEdit* ComputerEdit() const { return computer_; }
    QPushButton* BrowseButton() const { return browse_; }
    QComboBox* DriveBox() const { return drive_; }
    QLabel* FixedFolderLabel() const { return fixedLabel_; }
    QLineEdit* UserEdit() const { return user_; }
    QLineEdit* PasswordEdit() const { return password_; }
    QPushButton* OkButton() const { return ok_; }
    QPushButton* CancelButton() const { return cancel_; }

public slots:
    void OKBtnClick();
    void BrowseClick();

private:
    data::TSystemDef& record();
    bool refuse(const char* message, QWidget* focus);

    data::TSystemDef& sys_;
    data::TSystemDef standAloneCopy_;
    settings::ClientSettingsFile file_;
    std::string fixedFolder_;
    std::vector<std::string> drives_;
    ComputerSources sources_;

    QLineEdit* computer_ = nullptr;
    QPushButton* browse_ = nullptr;
    QComboBox* drive_ = nullptr;
    QLabel* fixedLabel_ = nullptr;
    QLineEdit* user_ = nullptr;
    QLineEdit* password_ = nullptr;
    QPushButton* ok_ = nullptr;
    QPushButton* cancel_ = nullptr;
};

} // namespace rendo::select
