#include "select/LogonBox.h"

#include "controls/MessageBoxes.h"
#include "controls/TMessageBox.h"
#include "data/Query.h"
#include "data/TransactionSlot.h"
#include "data/firebird/FbError.h"
#include "platform/Folders.h"
#include "platform/Sjis.h"
#include "select/AppIniCreateBox.h"
#include "select/DialogHeader.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QShortcut>
#include <QVBoxLayout>

#include <algorithm>
#include <optional>

namespace rendo::select {
namespace {

using controls::MessageBoxes;
using data::DataMode;
using data::DialogType;

constexpr long kFbIoError = 335544344;
constexpr int kCodeMaxLength = 9;
constexpr int kPasswordMaxLength = 16;

std::string replaceFirst(std::string pattern, std::string_view token, const std::string& value)
{
    if (const auto at = pattern.find(token); at != std::string::npos)
        pattern.replace(at, token.size(), value);
    return pattern;
}

// The operator code as typed: digits only; nullopt for anything else.
std::optional<std::int32_t> parseCode(const QString& text)
{
    if (text.isEmpty() || text.size() > kCodeMaxLength)
        return std::nullopt;
    std::int32_t code = 0;
    for (const QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return std::nullopt;
        code = code * 10 + (c.unicode() - '0');
    }
    return code;
}

// The server cannot be reached or the file cannot be opened: the user
// gets the list of likely causes instead of the engine's text.
bool unreachable(const firebird::FbError& e)
{
    const auto& codes = e.engineCodes();
    return e.engineCode() == kFbIoError ||
           std::any_of(codes.begin(), codes.end(), [](std::int64_t c) { return data::IsNetworkLostCode(static_cast<long>(c)); });
}

struct Admission {
    std::int32_t num = 0;
    std::int32_t loginCode = 0;
    std::int32_t jobLevel = 0;
    std::string name;
    bool office = false;
};

constexpr std::int32_t kNoAnswer = -9999;

} // namespace

TLogonBox::TLogonBox(data::TDM& dm, const settings::ProgramSettings& program, LogonSettings logon, QWidget* parent)
    : QDialog(parent),
      dm_(dm),
      sys_(dm.Sys()),
      settingsFile_(dm.Sys().ClientIniFile, program),
      logon_(std::move(logon))
{
    setWindowTitle(QStringLiteral("ログイン"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    auto* layout = new QVBoxLayout(this);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->setContentsMargins(0, 0, 0, 12);
    layout->setSpacing(10);

    const std::string title = replaceFirst("%s を利用するには、", "%s", sys_.AppTitle);
    const DialogHeader header = MakeDialogHeader(this, QString::fromStdString(title),
                                                 QStringLiteral("オペレータコードとパスワードを入力して下さい。"));
    title_ = header.first;
    layout->addWidget(header.panel);

    auto* modes = new QFrame(this);
    modes->setFrameShape(QFrame::StyledPanel);
    auto* modeGrid = new QGridLayout(modes);
    standAlone_ = new QRadioButton(QStringLiteral("スタンドアロン"), modes);
    standAlone_->setToolTip(QStringLiteral("このコンピュータで管理しているデータを処理します。"));
    clientServer_ = new QRadioButton(QStringLiteral("クライアント(C/S)"), modes);
    clientServer_->setToolTip(QStringLiteral("ネットワークに接続して、サーバーで管理しているデータを処理します。"));
    serverSettings_ = new QPushButton(QStringLiteral("サーバー設定"), modes);
    serverSettings_->setToolTip(QStringLiteral("データサーバーの情報を設定します。"));
    modeGrid->addWidget(standAlone_, 0, 0);
    modeGrid->addWidget(clientServer_, 1, 0);
    modeGrid->addWidget(serverSettings_, 1, 1);
    modeGrid->setColumnStretch(0, 1);

    code_ = new QLineEdit(this);
    code_->setMaxLength(kCodeMaxLength);
    code_->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), code_));
    code_->setInputMethodHints(Qt::ImhDigitsOnly);
    password_ = new QLineEdit(this);
    password_->setMaxLength(kPasswordMaxLength);
    password_->setEchoMode(QLineEdit::Password);
    auto* fields = new QGridLayout;
    auto* codeLabel = new QLabel(QStringLiteral("コード:"), this);
    codeLabel->setBuddy(code_);
    auto* passwordLabel = new QLabel(QStringLiteral("パスワード:"), this);
    passwordLabel->setBuddy(password_);
    fields->addWidget(codeLabel, 0, 0);
    fields->addWidget(code_, 0, 1);
    fields->addWidget(passwordLabel, 1, 0);
    fields->addWidget(password_, 1, 1);
    fields->setColumnMinimumWidth(1, 170);
    fields->setColumnStretch(2, 1);

    auto* body = new QVBoxLayout;
    body->setContentsMargins(14, 0, 14, 0);
    body->setSpacing(10);
    body->addWidget(modes);
    body->addLayout(fields);
    layout->addLayout(body);

    auto* row = new QHBoxLayout;
    row->setContentsMargins(14, 0, 14, 0);
    row->addStretch();
    ok_ = new QPushButton(QStringLiteral("OK"), this);
    cancel_ = new QPushButton(QStringLiteral("キャンセル"), this);
    for (QPushButton* b : {ok_, cancel_}) {
        b->setMinimumWidth(80);
        row->addWidget(b);
    }
    ok_->setDefault(true);
    layout->addLayout(row);

    connect(standAlone_, &QRadioButton::clicked, this, &TLogonBox::ModeClick);
    connect(clientServer_, &QRadioButton::clicked, this, &TLogonBox::ModeClick);
    connect(serverSettings_, &QPushButton::clicked, this, &TLogonBox::ServerSettingsClick);
    connect(ok_, &QPushButton::clicked, this, &TLogonBox::OKBtnClick);
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
    code_->installEventFilter(this);
    password_->installEventFilter(this);

    // A password longer than the password box could never be typed.
    resetEnabled_ = logon_.AdminResetEnabled() &&
                    QString::fromStdString(logon_.AdminInstallPassword).size() <= kPasswordMaxLength;
    if (resetEnabled_) {
        const QKeySequence key =
            QKeySequence::fromString(QString::fromStdString(logon_.AdminResetKey), QKeySequence::PortableText);
        if (!key.isEmpty()) {
            resetShortcut_ = new QShortcut(key, this);
            connect(resetShortcut_, &QShortcut::activated, this, [this] { ResetAdministratorPassword(); });
        }
    }

    iniBox_ = new TAppIniCreateBox(sys_, settingsFile_, this);
    usable_ = !sys_.ClientIniFile.empty();
    const bool clientServer = usable_ && settingsFile_.LastMode() != 0;
    (clientServer ? clientServer_ : standAlone_)->setChecked(true);
    ModeClick();
    code_->setFocus();
}

TLogonBox::~TLogonBox() = default;

DataMode TLogonBox::chosenMode() const
{
    return clientServer_->isChecked() ? DataMode::ClientServer : DataMode::StandAlone;
}

void TLogonBox::ModeClick()
{
    sys_.Mode = chosenMode();
    serverSettings_->setEnabled(sys_.Mode == DataMode::ClientServer);
}

void TLogonBox::ServerSettingsClick()
{
    iniBox_->Execute();
}

bool TLogonBox::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            if (watched == password_) {
                ok_->setFocus();
                return true;
            }
            if (watched == code_) {
                password_->setFocus();
                return true;
            }
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TLogonBox::refuse(const std::string& message, QWidget* focus)
{
    MessageBoxes::Show(DialogType::Error, message, controls::kButtonsOK, this);
    if (focus)
        focus->setFocus();
}

bool TLogonBox::loadModeSettings()
{
    if (!settingsFile_.LoadModeSection(sys_, sys_.Mode)) {
        refuse(kMsgIniLoadFailed, nullptr);
        return false;
    }
    return true;
}

bool TLogonBox::serverSettingsComplete()
{
    if (sys_.Mode != DataMode::ClientServer)
        return true;
    const QString host = QString::fromStdString(sys_.ServerName).trimmed();
    if (host.isEmpty()) {
        refuse(std::string(kMsgNoServerName) + kMsgServerSettingsHint, nullptr);
        return false;
    }
    if (sys_.LocalDataRoot.empty()) {
        refuse(std::string(kMsgNoServerDataPath) + kMsgServerSettingsHint, nullptr);
        return false;
    }
    return true;
}

void TLogonBox::closeSystemDatabase()
{
    dm_.IBTransactionDEF.EndQuietly();
    dm_.IBDatabaseDEF = firebird::Attachment();
}

bool TLogonBox::openSystemDatabase()
{
    closeSystemDatabase();
    // Without reporting: the callers tell the user what to check.
    return dm_.fnAccDefConnected(sys_.ServerName, false);
}

void TLogonBox::showConnectFailure(const std::exception& e)
{
    controls::TMessageBoxRec box;
    box.Style = controls::TMessageBoxRec::kOkOnly;
    box.Caption = QString::fromStdString(MessageBoxes::Caption(DialogType::Error));
    const auto* fb = dynamic_cast<const firebird::FbError*>(&e);
    if (fb && unreachable(*fb)) {
        box.Text = QStringLiteral("ログイン処理に失敗しました。以下の理由が考えられます。");
        if (sys_.Mode == DataMode::StandAlone) {
            box.Lines = {QStringLiteral("１）データファイルが見つからない。"),
                         QStringLiteral("２）別のプロセスがデータファイルを使用中。")};
        } else {
            box.Lines = {
                QStringLiteral("１）サーバー上でFireBirdサービスが起動しているか確認して下さい。"),
                QStringLiteral("２）ログイン画面の[サーバー設定]ボタンを押して正しい情報が設定されているか確認して下さい。"),
                QStringLiteral("３）Windowsファイヤーウォール(市販のセキュリティソフト含む)が有効の場合は、"
                               "このアプリケーションがサーバーと通信できる状態か確認して下さい。")};
        }
    } else {
        box.Text = QStringLiteral("財務システムデータベースの接続処理に失敗しました。");
        box.Lines = {QStringLiteral("[例外内容]")};
        if (fb)
            box.Lines << QStringLiteral("(IBXエラーコード:%1) %2")
                             .arg(fb->engineCode())
                             .arg(QString::fromStdString(fb->message()));
        else
            box.Lines << QString::fromStdString(e.what());
    }
    controls::TMessageBox::Execute(box, this);
}

void TLogonBox::reportFailure(const std::exception& e, const char* label, const std::string& message)
{
    dm_.Report(e, label, message, false);
    // After a lost connection the reporter leaves the message to the caller.
    if (const auto* fb = dynamic_cast<const firebird::FbError*>(&e)) {
        const auto& codes = fb->engineCodes();
        if (std::any_of(codes.begin(), codes.end(),
                        [](std::int64_t c) { return data::IsNetworkLostCode(static_cast<long>(c)); }))
            MessageBoxes::Show(DialogType::Error, message, controls::kButtonsOK, this);
    }
}

void TLogonBox::OKBtnClick()
{
    const DataMode mode = chosenMode();
    sys_.Mode = mode;
    if (!loadModeSettings())
        return;

    const auto code = parseCode(code_->text());
    const std::string password = password_->text().toStdString();
    // A password the database cannot store can match no operator.
    if (!code || *code <= 9 || !platform::tryUtf8ToSjis(password)) {
        refuse(kMsgWrongCode, code_);
        return;
    }
    if (!serverSettingsComplete())
        return;

    try {
        if (!openSystemDatabase())
            throw std::runtime_error("the system database did not attach");
    } catch (const std::exception& e) {
        showConnectFailure(e);
        return;
    }

    sys_.OperatorKey = 0;
    Admission a;
    try {
        data::InOwnTransaction(dm_.IBTransactionDEF, data::OnFailure::Rollback, [&] {
            data::Query q(dm_.IBDatabaseDEF, dm_.IBTransactionDEF);
            q.SQL = {"SELECT NUM,LOGINCODE,JOBLEVEL",
                     "FROM LOGONUSERTEST(:PCNAME,:GROUPID,:OPCODE,:APPVERSION,:PASWORD)"};
            q.SetParam("PCNAME", sys_.ComputerName);
            q.SetParam("GROUPID", sys_.GroupId);
            q.SetParam("OPCODE", *code);
            q.SetParam("APPVERSION", kLogonAppVersion);
            q.SetParam("PASWORD", password);
            q.Open();
            a.num = q.Eof() ? kNoAnswer : q.Fields().asInt("NUM");
            if (!q.Eof()) {
                a.loginCode = q.Fields().asInt("LOGINCODE");
                a.jobLevel = q.Fields().asInt("JOBLEVEL");
            }
            q.Close();
            if (a.num != 0 && a.num != 1)
                return;

            q.Clear();
            q.SQL = {"SELECT OPNAME,JIMUSHO FROM OPERATOR", "WHERE GROUPID=:GROUPID AND OPCODE=:OPCODE"};
            q.SetParam("GROUPID", sys_.GroupId);
            q.SetParam("OPCODE", a.loginCode);
            q.Open();
            if (!q.Eof()) {
                a.name = q.Fields().asString("OPNAME");
                a.office = q.Fields().asInt("JIMUSHO") == 1;
            }
            q.Close();
        });
    } catch (const std::exception& e) {
        reportFailure(e, "TLogonBox.OKBtnClick", replaceFirst(kMsgLogonFailed, "%s", sys_.AppTitle));
        reject();
        return;
    }

    switch (a.num) {
    case 0:
    case 1:
        break;
    case -1:
        refuse(kMsgWrongCode, code_);
        return;
    case -3:
        refuse(kMsgAlreadyLoggedOn, code_);
        return;
    default:
        refuse(replaceFirst(kMsgLogonRefused, "%d", std::to_string(a.num)), code_);
        return;
    }

    sys_.OperatorKey = sys_.GroupId * 10000 + a.loginCode;
    sys_.OperatorName = a.name;
    sys_.JobLevel = a.jobLevel;
    sys_.OfficeOperator = a.office;
    sys_.AllDataOperator = false;
    settingsFile_.SaveLastMode(static_cast<int>(mode));
    accept();
}

bool TLogonBox::ResetAdministratorPassword()
{
    if (!resetEnabled_)
        return false;
    if (!updatePassword(kAdministratorCode, logon_.AdminInstallPassword))
        return false;
    MessageBoxes::Show(DialogType::Information, kMsgPasswordReset, controls::kButtonsOK, this);
    return true;
}

bool TLogonBox::updatePassword(std::int32_t opCode, const std::string& password)
{
    sys_.Mode = chosenMode();
    if (!loadModeSettings() || !serverSettingsComplete())
        return false;
    try {
        if (!openSystemDatabase())
            throw std::runtime_error("the system database did not attach");
    } catch (const std::exception&) {
        refuse(kMsgResetConnectFailed, nullptr);
        return false;
    }

    bool done = false;
    try {
        data::InOwnTransaction(dm_.IBTransactionDEF, data::OnFailure::Rollback, [&] {
            data::Query q(dm_.IBDatabaseDEF, dm_.IBTransactionDEF);
            q.SQL = {"SELECT COUNT(GROUPID) AS RECCNT FROM OPERATOR", "WHERE GROUPID=:GROUPID AND OPCODE=:OPCODE"};
            q.SetParam("GROUPID", sys_.GroupId);
            q.SetParam("OPCODE", opCode);
            q.Open();
            const std::int64_t count = q.Eof() ? 0 : q.Fields().asInt64("RECCNT");
            q.Close();
            q.Clear();
            if (count > 0) {
                q.SQL = {"UPDATE OPERATOR SET PASWORD=:PASWORD", "WHERE GROUPID=:GROUPID AND OPCODE=:OPCODE"};
            } else {
                q.SQL = {"INSERT INTO OPERATOR(GROUPID,OPCODE,OPNAME,JOBLEVEL,PASWORD,DATAPAS,JIMUSHO,OKINIIRI,KANSA)",
                         "VALUES(:GROUPID,:OPCODE,:OPNAME,9,:PASWORD,'',0,0,0)"};
                q.SetParam("OPNAME", "システムユーザー");
            }
            q.SetParam("GROUPID", sys_.GroupId);
            q.SetParam("OPCODE", opCode);
            q.SetParam("PASWORD", password);
            q.ExecSQL();
        });
        done = true;
    } catch (const std::exception& e) {
        reportFailure(e, "TLogonBox.UpdatePassword", kMsgPasswordUpdateFailed);
    }
    closeSystemDatabase();
    return done;
}

bool RunLogon(data::TDM& dm, const settings::ProgramSettings& program, const LogonSettings& logon, QWidget* parent)
{
    TLogonBox box(dm, program, logon, parent);
    if (!box.Usable())
        return false;
    return box.exec() == QDialog::Accepted;
}

bool RunLogon(data::TDM& dm, QWidget* parent)
{
    const auto folder = platform::programFolder();
    return RunLogon(dm, settings::LoadProgramSettings(folder), LoadLogonSettings(folder), parent);
}

} // namespace rendo::select
