#pragma once
// TLogonBox, "ログイン": the first window of the program. The operator
// chooses stand-alone or client/server mode, types a code and a password,
// and the system database admits the operator through LOGONUSERTEST. The
// operator then stands in the system record for the rest of the run.
//
// A maintenance key combination (a setting) sets the administrator's
// password back to the installation password.

#include "settings/ClientSettingsFile.h"
#include "settings/ProgramSettings.h"
#include "data/DataModule.h"
#include "select/LogonSettings.h"

#include <QDialog>

#include <cstdint>
#include <exception>
#include <string>

class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QShortcut;

namespace rendo::select {

class TAppIniCreateBox;

inline constexpr std::int32_t kAdministratorCode = 9999;
// What the program tells LOGONUSERTEST about itself.
inline constexpr int kLogonAppVersion = 2;

inline constexpr const char* kMsgIniLoadFailed = "iniファイルよりデータベース情報の取得に失敗しました。";
inline constexpr const char* kMsgWrongCode =
    "コードまたはパスワードが違います。\r正しいコードまたはパスワードを入力して下さい。";
inline constexpr const char* kMsgServerSettingsHint = "[サーバー設定]ボタンを押して正しい情報を入力して下さい。";
inline constexpr const char* kMsgNoServerName = "データサーバーのコンピュータ名が設定されていません。\r";
inline constexpr const char* kMsgNoServerDataPath = "データサーバー上のデータパスが設定されていません。\r";
inline constexpr const char* kMsgAlreadyLoggedOn =
    "指定したユーザーは既にシステムへログインしているため、ログインできませんでした。";
// LOGONUSERTEST answered something this program does not know.
inline constexpr const char* kMsgLogonRefused = "ログインできませんでした。\r(ログイン判定の結果:%d)";
inline constexpr const char* kMsgLogonFailed = "ログイン処理に失敗しました。\r%sを終了します。";
inline constexpr const char* kMsgPasswordReset =
    "管理者ユーザー[9999]のパスワードを導入時のパスワードに変更しました。";
inline constexpr const char* kMsgResetConnectFailed =
    "システムデータベースの接続処理に失敗しました。\riniファイルの情報が正しいか確認してください。";
inline constexpr const char* kMsgPasswordUpdateFailed = "パスワードの更新処理に失敗しました。";

class TLogonBox : public QDialog {
    Q_OBJECT
public:
    // The window works on dm.Sys(); `program` gives the database account
    // a client settings file without one falls back to.
    TLogonBox(data::TDM& dm, const settings::ProgramSettings& program, LogonSettings logon, QWidget* parent = nullptr);
    ~TLogonBox() override;

    // False when the window cannot be used (no client settings file is
    // known); the caller then does not show it and the logon fails.
    bool Usable() const { return usable_; }

    TAppIniCreateBox* ServerSettingsBox() const { return iniBox_; }
    QLabel* TitleLabel() const { return title_; }
    QRadioButton* StandAloneButton() const { return standAlone_; }
    QRadioButton* ClientServerButton() const { return clientServer_; }
    QPushButton* ServerSettingsButton() const { return serverSettings_; }
    QLineEdit* CodeEdit() const { return code_; }
    QLineEdit* PasswordEdit() const { return password_; }
    QPushButton* OkButton() const { return ok_; }
    QPushButton* CancelButton() const { return cancel_; }
    // The maintenance key's shortcut; nullptr when the reset is not configured
    // or its password is longer than the password box takes.
    QShortcut* ResetShortcut() const { return resetShortcut_; }

public slots:
    void OKBtnClick();
    void ModeClick();
    void ServerSettingsClick();
    // Sets operator 9999's password of the current group to the installation
    // password (adding the operator when missing); true when it was set.
    bool ResetAdministratorPassword();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    data::DataMode chosenMode() const;
    bool loadModeSettings();
    bool serverSettingsComplete();
    void closeSystemDatabase();
    bool openSystemDatabase();
    void showConnectFailure(const std::exception& e);
    // Logs the failure and shows `message` (also when the connection was lost).
    void reportFailure(const std::exception& e, const char* label, const std::string& message);
    bool updatePassword(std::int32_t opCode, const std::string& password);
    void refuse(const std::string& message, QWidget* focus);

    data::TDM& dm_;
    data::TSystemDef& sys_;
    settings::ClientSettingsFile settingsFile_;
    LogonSettings logon_;
    bool usable_ = false;
    bool resetEnabled_ = false;

    TAppIniCreateBox* iniBox_ = nullptr;
    QLabel* title_ = nullptr;
    QRadioButton* standAlone_ = nullptr;
    QRadioButton* clientServer_ = nullptr;
    QPushButton* serverSettings_ = nullptr;
    QLineEdit* code_ = nullptr;
    QLineEdit* password_ = nullptr;
    QPushButton* ok_ = nullptr;
    QPushButton* cancel_ = nullptr;
    QShortcut* resetShortcut_ = nullptr;
};

// Creates the logon window over `parent` and shows it modally; true when an
// operator logged on. A window that cannot be used is not shown: false.
bool RunLogon(data::TDM& dm, const settings::ProgramSettings& program, const LogonSettings& logon, QWidget* parent);
// The same with the settings of the running program's rendo.ini.
bool RunLogon(data::TDM& dm, QWidget* parent);

} // namespace rendo::select
