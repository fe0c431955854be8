#include "select/AppIniCreateBox.h"

#include "settings/ProductConstants.h"
#include "controls/MessageBoxes.h"
#include "platform/AsciiCase.h"
#include "platform/Folders.h"
#include "select/DialogHeader.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <array>
#include <fstream>
#include <iterator>
#include <sstream>

namespace rendo::select {
namespace {

using data::DataMode;

// File systems on this machine's own disks; network, memory and image
// file systems hold no server data.
constexpr std::array<std::string_view, 16> kLocalFileSystems{
    "ext2", "ext3", "ext4", "xfs", "btrfs", "zfs", "f2fs", "jfs",
    "reiserfs", "nilfs2", "bcachefs", "vfat", "exfat", "ntfs", "ntfs3", "fuseblk"};

// Mount points the system keeps for itself.
bool systemMountPoint(const std::string& point)
{
    for (std::string_view prefix : {"/boot", "/efi", "/proc", "/sys", "/dev", "/run", "/snap"})
        if (point == prefix || point.rfind(std::string(prefix) + "/", 0) == 0)
            return true;
    return false;
}

// Undoes the octal escapes of the mount table ("\040" for a blank).
std::string unescapeMountField(const std::string& field)
{
    std::string out;
    for (std::size_t i = 0; i < field.size(); ++i) {
        const auto octal = [&](std::size_t k) { return k < field.size() && field[k] >= '0' && field[k] <= '7'; };
        if (field[i] == '\\' && octal(i + 1) && octal(i + 2) && octal(i + 3)) {
            out += static_cast<char>((field[i + 1] - '0') * 64 + (field[i + 2] - '0') * 8 + (field[i + 3] - '0'));
            i += 3;
        } else {
            out += field[i];
        }
    }
    return out;
}

std::string trimmed(const QString& text)
{
    return text.trimmed().toStdString();
}

} // namespace

std::vector<std::string> LocalDrivesFromMounts(std::string_view mountsText,
                                               const std::function<bool(const std::string&)>& isFolder)
{
    std::vector<std::string> points;
    std::istringstream lines{std::string(mountsText)};
    for (std::string line; std::getline(lines, line);) {
        std::istringstream fields(line);
        std::string device, point, type;
        if (!(fields >> device >> point >> type))
            continue;
        point = unescapeMountField(point);
        if (point == "/" || point.empty() || point.front() != '/' || systemMountPoint(point))
            continue;
        if (std::find(kLocalFileSystems.begin(), kLocalFileSystems.end(), type) == kLocalFileSystems.end())
            continue;
        if (std::find(points.begin(), points.end(), point) == points.end() && isFolder(point))
            points.push_back(point);
    }
    std::sort(points.begin(), points.end());
    points.insert(points.begin(), "/");
    return points;
}

std::vector<std::string> LocalDrives()
{
    std::ifstream in("/proc/self/mounts", std::ios::binary);
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    return LocalDrivesFromMounts(text, [](const std::string& p) {
        std::error_code ec;
        return std::filesystem::is_directory(p, ec);
    });
}

std::string DataRootDrive(const std::filesystem::path& root, const std::string& fixedFolder)
{
    std::string r = root.generic_string();
    while (r.size() > 1 && r.back() == '/')
        r.pop_back();
    if (fixedFolder.empty() || r.size() < fixedFolder.size() ||
        r.compare(r.size() - fixedFolder.size(), fixedFolder.size(), fixedFolder) != 0)
        return {};
    std::string drive = r.substr(0, r.size() - fixedFolder.size());
    if (drive.empty())
        return "/";
    return drive.front() == '/' ? drive : std::string();
}

std::filesystem::path JoinDataRoot(const std::string& drive, const std::string& fixedFolder)
{
    std::string d = drive;
    while (!d.empty() && d.back() == '/')
        d.pop_back();
    return d + fixedFolder;
}

TAppIniCreateBox::TAppIniCreateBox(data::TSystemDef& sys, settings::ClientSettingsFile file, QWidget* parent,
                                   std::string fixedFolder)
    : QDialog(parent), sys_(sys), file_(std::move(file)), fixedFolder_(std::move(fixedFolder))
{
    if (fixedFolder_.empty())
        fixedFolder_ = platform::toSlashes(settings::productConstants().ServerDataFolder);
    if (!fixedFolder_.empty() && fixedFolder_.front() != '/')
        fixedFolder_ = std::string(1, '/') + fixedFolder_;

    setWindowTitle(QStringLiteral("データサーバーの設定"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    auto* layout = new QVBoxLayout(this);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->setContentsMargins(0, 0, 0, 12);
    layout->setSpacing(10);
    const DialogHeader header = MakeDialogHeader(this, QStringLiteral("データサーバーを利用するための設定をおこないます。"),
                                                 QStringLiteral("データサーバーの情報を入力して下さい。"));
    layout->addWidget(header.panel);

    auto* group = new QGroupBox(QStringLiteral("データサーバー"), this);
    auto* grid = new QGridLayout(group);
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(8);

    computer_ = new QLineEdit(group);
    computer_->setToolTip(QStringLiteral("接続先のコンピューター名またはIPアドレスを入力して下さい。"));
    computer_->setMaxLength(63);
    browse_ = new QPushButton(QStringLiteral("参照"), group);
    browse_->setToolTip(QStringLiteral("ネットワークに接続されているコンピュータを表示します。"));
    browse_->setAutoDefault(false);
    auto* computerLabel = new QLabel(QStringLiteral("コンピュータ名:"), group);
    computerLabel->setBuddy(computer_);
    grid->addWidget(computerLabel, 0, 0);
    grid->addWidget(computer_, 0, 1, 1, 2);
    grid->addWidget(browse_, 0, 3);

    drive_ = new QComboBox(group);
    drive_->setEditable(true);
    drive_->setInsertPolicy(QComboBox::NoInsert);
    drive_->setToolTip(QStringLiteral("データを置いてあるドライブを選択して下さい。"));
    drive_->setMinimumWidth(110);
    fixedLabel_ = new QLabel(QString::fromStdString(fixedFolder_), group);
    fixedLabel_->setTextFormat(Qt::PlainText);
    auto* driveLabel = new QLabel(QStringLiteral("データの場所:"), group);
    driveLabel->setBuddy(drive_);
    grid->addWidget(driveLabel, 1, 0);
    grid->addWidget(drive_, 1, 1);
    grid->addWidget(fixedLabel_, 1, 2, 1, 2);

    user_ = new QLineEdit(group);
    user_->setReadOnly(true);
    // The database password is a secret of the installation: never shown.
    password_ = new QLineEdit(group);
    password_->setReadOnly(true);
    password_->setEchoMode(QLineEdit::Password);
    grid->addWidget(new QLabel(QStringLiteral("データベースのユーザー:"), group), 2, 0);
    grid->addWidget(user_, 2, 1, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("データベースのパスワード:"), group), 3, 0);
    grid->addWidget(password_, 3, 1, 1, 2);
    grid->setColumnMinimumWidth(1, 110);
    grid->setColumnMinimumWidth(2, 130);

    auto* body = new QVBoxLayout;
    body->setContentsMargins(12, 0, 12, 0);
    body->addWidget(group);
    layout->addLayout(body);

    auto* row = new QHBoxLayout;
    row->setContentsMargins(12, 0, 12, 0);
    row->addStretch();
    ok_ = new QPushButton(QStringLiteral("OK"), this);
    cancel_ = new QPushButton(QStringLiteral("キャンセル"), this);
    for (QPushButton* b : {ok_, cancel_}) {
        b->setMinimumWidth(80);
        row->addWidget(b);
    }
    ok_->setDefault(true);
    layout->addLayout(row);

    connect(ok_, &QPushButton::clicked, this, &TAppIniCreateBox::OKBtnClick);
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
    connect(browse_, &QPushButton::clicked, this, &TAppIniCreateBox::BrowseClick);
}

data::TSystemDef& TAppIniCreateBox::record()
{
    return sys_.Mode == DataMode::StandAlone ? standAloneCopy_ : sys_;
}

const data::TSystemDef& TAppIniCreateBox::Edited() const
{
    return sys_.Mode == DataMode::StandAlone ? standAloneCopy_ : sys_;
}

void TAppIniCreateBox::Prepare()
{
    if (sys_.Mode == DataMode::StandAlone) {
        standAloneCopy_ = sys_;
        standAloneCopy_.Mode = DataMode::ClientServer;
    }
    data::TSystemDef& rec = record();
    file_.LoadModeSection(rec, DataMode::ClientServer);
    computer_->setText(QString::fromStdString(rec.ServerName));

    std::vector<std::string> drives = drives_.empty() ? LocalDrives() : drives_;
    const std::string current = DataRootDrive(rec.LocalDataRoot, fixedFolder_);
    // A drive of the file that this machine lacks is still the setting.
    if (!current.empty() && std::find(drives.begin(), drives.end(), current) == drives.end())
        drives.push_back(current);
    drive_->clear();
    for (const std::string& d : drives)
        drive_->addItem(QString::fromStdString(d));
    const int index = current.empty() ? 0 : drive_->findText(QString::fromStdString(current), Qt::MatchExactly);
    drive_->setCurrentIndex(std::max(index, 0));

    user_->setText(QString::fromStdString(rec.DbUser));
    password_->setText(QString::fromStdString(rec.DbPassword));
    computer_->setFocus();
}

int TAppIniCreateBox::Execute()
{
    Prepare();
    return exec();
}

bool TAppIniCreateBox::refuse(const char* message, QWidget* focus)
{
    controls::MessageBoxes::Show(data::DialogType::Error, message, controls::kButtonsOK, this);
    if (focus)
        focus->setFocus();
    return false;
}

void TAppIniCreateBox::OKBtnClick()
{
    const bool standAlone = sys_.Mode == DataMode::StandAlone;
    data::TSystemDef& rec = record();
    const std::string name = trimmed(computer_->text());
    const std::string drive = trimmed(drive_->currentText());
    const bool driveValid = !drive.empty() && drive.front() == '/' && drive.find('\\') == std::string::npos;

    rec.ServerName = platform::lowerAscii(name);
    // Folders keep their letter case: the server's file system tells them apart.
    if (driveValid)
        rec.LocalDataRoot = JoinDataRoot(drive, fixedFolder_);
    rec.DbUser = platform::upperAscii(trimmed(user_->text()));
    rec.DbPassword = platform::lowerAscii(password_->text().toStdString());
    rec.GoGlobal = false;

    if (standAlone)
        sys_.ServerName.clear();
    else if (name.empty())
        return void(refuse(kMsgNoComputerName, computer_));
    if (!driveValid)
        return void(refuse(kMsgBadDrive, drive_));
    if (rec.DbUser.empty())
        return void(refuse(kMsgNoDbUser, user_));
    if (trimmed(password_->text()).empty())
        return void(refuse(kMsgNoDbPassword, password_));
    if (!file_.SaveModeSection(rec))
        return void(refuse(kMsgSettingsNotSaved, nullptr));
    accept();
}

void TAppIniCreateBox::BrowseClick()
{
    TComputerBrowseBox browser(sources_, this);
    if (browser.exec() == QDialog::Accepted && !browser.Chosen().isEmpty())
        computer_->setText(browser.Chosen());
}

} // namespace rendo::select
