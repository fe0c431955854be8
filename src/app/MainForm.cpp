#include "app/MainForm.h"

#include "settings/AppInfo.h"
#include "app/EnvironmentLogon.h"
#include "settings/Environment.h"
#include "settings/FrameworkHooks.h"
#include "app/LinkSettings.h"
#include "app/PeriodRules.h"
#include "settings/ProductConstants.h"
#include "settings/ProgramSettings.h"
#include "app/SharedDataTransfer.h"
#include "settings/VersionText.h"
#include "app/WizardSummary.h"
#include "controls/FontSubstitutes.h"
#include "controls/MessageBoxUserMessages.h"
#include "controls/MessageBoxes.h"
#include "controls/TxAnimeProgressDialog.h"
#include "controls/TxKikanPanel16.h"
#include "controls/TxWizard.h"
#include "data/DataInfomation.h"
#include "data/DataModule.h"
#include "data/DataSentakuListCtl.h"
#include "data/EraTable.h"
#include "data/firebird/FbError.h"
#include "export/HojinZeiGenkaDataExport.h"
#include "export/RunExport.h"
#include "platform/CallerWindow.h"
#include "platform/Folders.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QFileDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScreen>
#include <QTableWidget>
#include <QTimer>

namespace rendo::app {

using controls::MessageBoxes;
using controls::MessageButton;
using controls::MessageResult;
using data::DialogType;

namespace {

constexpr const char* kDataSelectionDialog = "SzDataSenkaku";
constexpr const char* kComponentTitle = "Orvinel連動コンポーネント";

QString q(const std::string& utf8)
{
    return QString::fromStdString(utf8);
}

std::string withoutTrailingSlash(std::string s)
{
    while (s.size() > 1 && s.back() == '/')
        s.pop_back();
    return s;
}

std::string trimmed(const std::string& s)
{
    const auto first = s.find_first_not_of(" \t\r\n");
    if (first == std::string::npos)
        return {};
    const auto last = s.find_last_not_of(" \t\r\n");
    return s.substr(first, last - first + 1);
}

std::unique_ptr<exporter::TComDataExport> makeDepreciationExporter(const exporter::ExporterEnvironment& env,
                                                                   const std::string& file,
                                                                   std::int32_t functionId, data::TDM& dm)
{
    return std::make_unique<exporter::THojinZeiGenkaDataExport>(env, file, functionId, dm);
}

// "desc|pattern|desc|pattern" as the platform's dialog takes it. Patterns
// match without regard to case, as the names on the source platform did.
QStringList qtFilters(const QString& filter)
{
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList out;
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        QString description = parts[i];
        description.remove(QRegularExpression(QStringLiteral("\\s*\\([^()]*\\)\\s*$")));
        QStringList patterns;
        for (const QString& p : parts[i + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
            if (p == QStringLiteral("*.*")) {
                patterns << QStringLiteral("*");
                continue;
            }
            patterns << p.toLower();
            if (p.toUpper() != p.toLower())
                patterns << p.toUpper();
        }
        out << description + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) + QLatin1Char(')');
    }
    return out;
}

QString platformSaveDialog(QWidget* parent, const SaveDialogRequest& r)
{
    QFileDialog dialog(parent, r.title, r.folder);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
    dialog.setNameFilters(qtFilters(r.filter));
    dialog.setDefaultSuffix(r.defaultSuffix);
    if (!r.fileName.isEmpty())
        dialog.selectFile(r.fileName);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().front();
}

// Export messages shown while the progress animation runs stop it first.
class ProgressMessages : public data::UserMessages {
public:
    ProgressMessages(data::UserMessages& inner, controls::TxAnimeProgressDialog& progress)
        : inner_(inner), progress_(progress)
    {
    }
    void Show(DialogType type, const std::string& text) override
    {
        progress_.SetAnimeActive(false);
        inner_.Show(type, text);
    }
    void RequestTerminate() override { inner_.RequestTerminate(); }

private:
    data::UserMessages& inner_;
    controls::TxAnimeProgressDialog& progress_;
};

// The shared-data transfer shows its copying in the window's progress dialog.
class FormProgress : public ProgressDisplay {
public:
    explicit FormProgress(QWidget* owner, controls::TxAnimeProgressDialog& dialog) : owner_(owner), dialog_(dialog) {}
    void Show(const std::string& caption, const std::string& text) override
    {
        dialog_.SetCaption(QString::fromStdString(caption));
        dialog_.SetInfoLabel(QString::fromStdString(text));
        dialog_.SetCancelBtnShow(false);
        dialog_.SetAnimeActive(true);
        dialog_.Show(owner_);
    }
    void StopAnimation() override { dialog_.SetAnimeActive(false); }
    void Hide() override { dialog_.Hide(); }

private:
    QWidget* owner_;
    controls::TxAnimeProgressDialog& dialog_;
};

void closeSystemDatabase(data::TDM& dm)
{
    dm.IBTransactionDEF.EndQuietly();
    try {
        dm.IBDatabaseDEF = firebird::Attachment();
    } catch (const std::exception&) {
    }
}

} // namespace

TForm1::TForm1(WizardOptions options, QWidget* parent) : QWidget(parent), options_(std::move(options))
{
    if (!options_.exporterFactory)
        options_.exporterFactory = makeDepreciationExporter;
    if (!options_.saveDialog)
        options_.saveDialog = platformSaveDialog;
    controls::InstallFontSubstitutes();
    BuildWindow();

    Wizard1->SetOnNextClicking([this](bool finalState, bool& allowChange) {
        Wizard1NextClicking(finalState, allowChange);
    });
    connect(Wizard1, &controls::TxWizard::NextClick, this, &TForm1::Wizard1NextClick);
    connect(Wizard1, &controls::TxWizard::PageChanged, this, &TForm1::Wizard1PageChanged);
    connect(btnCancel, &QPushButton::clicked, this, &TForm1::btnCancelClick);
    connect(btnDataSentaku, &QPushButton::clicked, this, &TForm1::btnDataSentakuClick);
    connect(BitBtn4a, &QPushButton::clicked, this, &TForm1::BitBtn4aClick);
    connect(SakuseiCheck9, &QCheckBox::toggled, this, &TForm1::SakuseiCheck9Click);
    connect(xKikanPanel3a, &controls::KikanPanelBase::MouseUp, this, &TForm1::xKikanPanel3aMouseUp);

    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

TForm1::~TForm1()
{
    FormDestroy();
}

// --- Start-up ---------------------------------------------------------------

bool TForm1::Fail(const std::string& text)
{
    MessageBoxes::Show(DialogType::Error, text, controls::kButtonsOK, this);
    return false;
}

bool TForm1::FormCreate()
{
    InstallHooks();
    // The root stands in for the drive the system lives on.
    FSystemDrive = "/";
    FCloseCode = kCloseFailed;
    Wizard1->SetPageIndex(Wizard1->PageIndex(QStringLiteral("page1")));

    const CommandLine commandLine = ParseCommandLine(options_.arguments);
    if (commandLine.kind == CommandLineKind::Invalid)
        return Fail("不正な引数が渡されました。\r\rアプリケーションを強制終了します。");
    if (commandLine.kind == CommandLineKind::ByCaller) {
        caller_ = commandLine.caller;
        FCallerWnd = caller_.window;
        FCallerMsg = caller_.message;
        FCallerFunction = caller_.function;
        FCallerFile = caller_.file;
        byCaller_ = true;
        platform::CallerWindow(FCallerWnd).EnableWindow(false);
        Wizard1->RemovePage(QStringLiteral("page4"));
    }

    settings::TAppInfoRec info;
    const int read = settings::ReadAppInfo(options_.programFile, info);
    if (read == settings::kAppInfoMissing)
        return Fail(settings::kMsgAppInfoMissing);
    if (read < 0)
        return Fail(settings::kMsgAppInfoUnreadable);
    settings::appInfo() = info;
    settings::productConstants() = settings::LoadProfileConstants(info, settings::OemEditionFlag(info.OEM));
    const settings::ProductConstants& constants = settings::productConstants();

    constexpr const char* kStartFailed = "起動情報の初期化に失敗しました。アプリケーションを強制終了します。";
    try {
        messages_ = std::make_unique<controls::MessageBoxUserMessages>(this);
        data::DatabaseFileNames files;
        files.systemDatabase = constants.SystemDatabaseFile;
        files.dataSetDatabase = constants.DataSetDatabaseFile;
        files.dataSetBackup = constants.DataSetBackupFile;
        dm_ = std::make_unique<data::TDM>(data::systemDef(), files, *messages_);
        dm_->SetCipherKey(settings::LoadDataPasswordKey(options_.programFile.parent_path()));

        exporter::ExporterEnvironment env;
        env.programFile = options_.programFile;
        env.commonAppDataFolder = platform::commonAppDataFolder();
        env.homeDir = info.ZaimuHomeDir.empty() ? settings::BuiltInAppInfo().ZaimuHomeDir : info.ZaimuHomeDir;
        env.registryFile = platform::registryStoreFile();
        env.registryBaseKey = info.RegKey;
        env.registryProductWord = info.ZaimuRegKey;
        FExporter = options_.exporterFactory(env, FCallerFile, FCallerFunction, *dm_);
    } catch (const std::exception&) {
        return Fail(kStartFailed);
    }
    if (!FExporter || FExporter->FTargetName.empty())
        return Fail(kStartFailed);
    variant_ = VariantOf(FExporter->FVariantCode);

    if (!settings::IsVersionAtLeast(FExporter->FProgramVer, FExporter->FMinSourceVersion))
        return Fail("このアプリケーションはインストールされている「" + info.ZaimuAppTitle +
                    "」のバージョンに対応していません。\rバージョン:" + FExporter->FMinSourceVersion +
                    "以降をインストールしてください。\r\rアプリケーションを強制終了します。");

    std::filesystem::path documents = platform::documentsFolder();
    if (documents.empty())
        documents = options_.programFile.parent_path();
    FDocumentsFolder = withoutTrailingSlash(documents.string());
    setWindowTitle(q(FExporter->FTitleCaption));

    SetUpForVariant();
    Edit4a->setText(q(FExporter->FExportFile));
    return true;
}

void TForm1::SetUpForVariant()
{
    const IntroTexts texts = MakeIntroTexts(FExporter->FProgramName, FExporter->FTargetName, ByCaller());
    const auto lines = [](const std::vector<std::string>& v) {
        QStringList l;
        for (const std::string& s : v)
            l << q(s);
        return l.join(QLatin1Char('\n'));
    };
    Memo1a->setPlainText(lines(texts.memo1a));
    Memo1b->setPlainText(lines(texts.memo1b));
    Label2a->setText(q(texts.label2a));
    if (!ByCaller())
        Label4a->setText(q(texts.label4a));

    for (const std::string& page : RemovedPages(variant_, false))
        Wizard1->RemovePage(q(page));
    Wizard1->SetPageIndex(0);

    switch (variant_) {
    case Variant::HJ:
    case Variant::RC:
        xKikanPanel3a->setEnabled(false);
        xKikanPanel3a->setEnabled(true);
        SakuseiCheck9->setChecked(true);
        SakuseiCheck9Click();
        break;
    case Variant::SY:
        startCellMovable_ = true;
        GroupTax->hide();
        break;
    case Variant::ST:
        GroupSyotokuRendo->show();
        checkSinkokuUtiwake->setChecked(false);
        break;
    default:
        break;
    }
}

bool TForm1::Initialize()
{
    data::TSystemDef& sys = data::systemDef();
    FErrorText = "アプリケーションの初期化に失敗しました。\r" + sys.AppTitle + "を終了します。";
    bool result = false;
    try {
        const settings::ProgramSettings settings = settings::LoadProgramSettings(options_.programFile.parent_path());
        try {
            settings::InitEnvironment(sys, settings::productConstants(), settings, options_.programFile);
        } catch (const settings::EnvironmentError& e) {
            FErrorText = e.what();
            throw;
        }
        const QString caption = q(FExporter->FTitleCaption);
        QGuiApplication::setApplicationDisplayName(caption);
        setWindowTitle(caption);

        const settings::AccentColors colors = settings::productConstants().Colors;
        dm_->SetDefaultColors({colors.ClientColor2, colors.TotalColor, colors.ActiveColor});
        dm_->SetMessagePump([] { QCoreApplication::processEvents(); });
        dm_->SetDataCheckHook([](const std::string& host, const std::filesystem::path& folder, bool quiet) {
            const settings::DataCheckHookFn& hook = settings::frameworkHooks().DataCheckHook;
            return !hook || hook(host, folder, quiet) ? 1 : 0;
        });
        data::SetDM(dm_.get());
        sharedProgress_ = std::make_unique<FormProgress>(this, *xAnimeProgressDialog1);
        shared_ = std::make_unique<SharedDataTransfer>(*dm_, *messages_, sharedProgress_.get());
        result = true;
    } catch (...) {
    }
    if (!result)
        MessageBoxes::Show(DialogType::Error, FErrorText, MessageButton::Yes, this);
    return result;
}

bool TForm1::FormFirstShow()
{
    repaint();
    data::TSystemDef& sys = data::systemDef();
    sys.AppTitle = kComponentTitle;

    if (const auto credentials = CredentialsFromEnvironment())
        FLoggedOn = LogOnOperator(*dm_, *credentials);
    else if (const settings::LogonHookFn& hook = settings::logonHook())
        FLoggedOn = hook(*dm_);
    else
        FLoggedOn = false; // no logon dialog can be used

    if (!FLoggedOn) {
        closeSystemDatabase(*dm_);
        return false;
    }
    if (!dm_->fnGetSysDef()) {
        dm_->DeleteLogonInfo();
        FLoggedOn = false;
        return false;
    }
    dm_->LoadGengo();
    dataInfo_ = std::make_unique<data::TDataInfomation>(*dm_, sys.Mode);
    dm_->SetDataSetStateWriter(dataInfo_.get());
    return true;
}

void TForm1::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (shownOnce_ || !options_.logonOnShow)
        return;
    shownOnce_ = true;
    // After the window has painted itself.
    QTimer::singleShot(0, this, [this] {
        if (!FormFirstShow())
            emit TerminateRequested();
    });
}

// --- Closing ------------------------------------------------------------------

void TForm1::CloseByProgram()
{
    closingByProgram_ = true;
    close();
}

void TForm1::closeEvent(QCloseEvent* event)
{
    if (!closingByProgram_)
        FCloseCode = kCloseCancelled;
    CloseQuery();
    event->accept();
    emit Closed();
}

void TForm1::CloseDataSet()
{
    dm_->AccDatDisconnect(data::systemDef().DataPath, true, false);
    FDataConnected = false;
}

void TForm1::CloseQuery()
{
    if (closeQueryDone_ || !dm_)
        return;
    closeQueryDone_ = true;
    data::TSystemDef& sys = data::systemDef();
    if (FDataConnected) {
        if (!dm_->IBDatabaseDAT.isAttached())
            dm_->fnAccDatConnected(sys.ServerName, sys.DataPath, false);
        CloseDataSet();
    }
    if (FLoggedOn) {
        if (!dm_->IBDatabaseDEF.isAttached())
            dm_->fnAccDefConnected(sys.ServerName, true);
        dm_->DeleteLogonInfo();
        if (shared_)
            shared_->SendSharedData(sys.SharedAutoTransfer);
        closeSystemDatabase(*dm_);
        FLoggedOn = false;
    }
}

void TForm1::FormDestroy()
{
    if (destroyed_)
        return;
    destroyed_ = true;
    if (xAnimeProgressDialog1)
        xAnimeProgressDialog1->Hide();
    // Ended without closing the window (the data layer asked the program to
    // end): the data set and the logon are still released.
    CloseQuery();
    // The exporter remembers the last output path as it goes.
    FExporter.reset();
    shared_.reset();
    sharedProgress_.reset();
    if (dm_)
        dm_->SetDataSetStateWriter(nullptr);
    dataInfo_.reset();
    ClearHooks();
    if (data::DM() == dm_.get())
        data::SetDM(nullptr);
    dm_.reset();
    messages_.reset();

    if (byCaller_) {
        platform::CallerWindow caller(FCallerWnd);
        caller.SetForegroundWindow();
        caller.EnableWindow(true);
        caller.PostMessage(FCallerMsg, FCallerFunction, FCloseCode);
    }
}

// --- Hooks ---------------------------------------------------------------------

void TForm1::InstallHooks()
{
    settings::FrameworkHooks& hooks = settings::frameworkHooks();
    hooks.HostQueryHook = [this](int request, const QString& text) { return HostQueryHook(request, text); };
    hooks.OpenFormHook = [this](const QString& name, int mode, const QString& arguments) {
        return OpenFormHook(name, mode, arguments);
    };
    hooks.DataCheckHook = [this](const std::string& server, const std::filesystem::path& folder, bool quiet) {
        return DataCheckHook(server, folder, quiet);
    };
    hooksInstalled_ = true;
}

void TForm1::ClearHooks()
{
    if (!hooksInstalled_)
        return;
    settings::frameworkHooks() = settings::FrameworkHooks{};
    hooksInstalled_ = false;
}

int TForm1::HostQueryHook(int /*request*/, const QString& /*text*/)
{
    return 0;
}

bool TForm1::DataCheckHook(const std::string& server, const std::filesystem::path& folder, bool quiet)
{
    return !shared_ || shared_->DataCheckHook(server, folder, quiet);
}

int TForm1::OpenFormHook(const QString& name, int mode, const QString& arguments)
{
    if (name.isEmpty() || launching_)
        return -1;
    launching_ = true;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    int result = -1;
    bool cursorShown = true;
    const auto restoreCursor = [&] {
        if (cursorShown)
            QApplication::restoreOverrideCursor();
        cursorShown = false;
    };
    try {
        std::unique_ptr<settings::IParamForm> form;
        if (const settings::ParamFormFactory factory = settings::FindParamForm(name))
            form = factory(this);
        if (form) {
            QStringList params = arguments.split(QRegularExpression(QStringLiteral("\r\n|\r|\n")), Qt::SkipEmptyParts);
            params << QStringLiteral("FormStyle=%1").arg(mode == 1 ? 2 : 0);
            form->SetParams(params);
            // The dialog is worked with the normal cursor.
            restoreCursor();
            result = form->Execute(mode == 1);
        } else {
            restoreCursor();
            MessageBoxes::Show(DialogType::Error,
                               "処理を起動するためのインターフェースが実装されていません。\r"
                               "ライブラリのロードに失敗した可能性があります。",
                               controls::kButtonsOK, this);
        }
    } catch (const std::exception& e) {
        restoreCursor();
        MessageBoxes::Show(DialogType::Error, e.what(), controls::kButtonsOK, this);
        result = -1;
    }
    restoreCursor();
    launching_ = false;
    return result;
}

QString TForm1::DataSelectionArguments(int processType) const
{
    QStringList lines;
    lines << QStringLiteral("SyoriType=%1").arg(processType) << QStringLiteral("JyokenSet=1");
    if (FExporter->FTaxKind == 1)
        lines << QStringLiteral("DataType=%1").arg(-13) << QStringLiteral("CodeType=%1").arg(0);
    else if (FExporter->FTaxKind == 2)
        lines << QStringLiteral("DataType=%1").arg(2) << QStringLiteral("CodeType=%1").arg(0);
    lines << QStringLiteral("DataVerMajor=%1").arg(q(FExporter->FVersionMajor));
    return lines.join(QLatin1Char('\r'));
}

// --- The data set ----------------------------------------------------------------

void TForm1::ShowProgress(const QString& caption, const QString& text)
{
    xAnimeProgressDialog1->SetCaption(caption);
    xAnimeProgressDialog1->SetInfoLabel(text);
    xAnimeProgressDialog1->SetAviFile(ProgressAviFile());
    xAnimeProgressDialog1->SetCancelBtnShow(false);
    xAnimeProgressDialog1->SetAnimeActive(true);
    xAnimeProgressDialog1->Show(this);
}

void TForm1::HideProgress()
{
    xAnimeProgressDialog1->Hide();
}

QString TForm1::ProgressAviFile() const
{
    std::filesystem::path folder = data::systemDef().ProgramFolder;
    if (folder.empty())
        folder = options_.programFile.parent_path();
    return controls::TxAnimeProgressDialog::AviFileFor(folder);
}

bool TForm1::SelectAndConnect(int processType, bool openDialog)
{
    data::TSystemDef& sys = data::systemDef();
    FPrevDataPath = sys.DataPath;
    sys.DataVersion.clear();
    bool firstPass = true;
    const auto ask = [this](const std::string& text) {
        return MessageBoxes::Show(DialogType::Confirmation, text, controls::kButtonsOKCancel, this) ==
               MessageResult::OK;
    };
    const auto giveUp = [&] {
        sys.DataPath.clear();
        return false;
    };

    for (;;) {
        bool success = true;
        if (openDialog) {
            success = OpenFormHook(QString::fromLatin1(kDataSelectionDialog), 1, DataSelectionArguments(processType)) == 1;
            if (!success && !firstPass)
                sys.DataPath = FPrevDataPath;
        }
        const bool dialogCancelled = openDialog && !success;
        if (trimmed(sys.DataPath.string()).empty())
            return success;

        data::SharePathInfo share;
        if (!shared_->ListCtl().ConvLocalPathToSharePath(sys.DataPath, share)) {
            if (ask("共有データパスの変換に失敗しました。\rデータ選択画面を開き、選択しなおしますか？\r")) {
                sys.DataPath = FPrevDataPath;
                continue;
            }
            return giveUp();
        }
        if (shared_->ReceiveSharedData(sys.SharedAutoTransfer) != 1) {
            // A cancelled dialog never opens again: the data set it left
            // cannot be used, so nothing is chosen.
            if (!openDialog || dialogCancelled)
                return giveUp();
            // The dialog reopens on the data set that could not be fetched.
            if (const auto& failed = shared_->FailedFetchFolder())
                FPrevDataPath = *failed;
            sys.DataPath = FPrevDataPath;
            continue;
        }

        ShowProgress(QStringLiteral("接続中"), QStringLiteral("会計データに接続中です…"));
        bool retry = false;
        bool cancelled = false;
        const auto decide = [&](const std::string& text) {
            if (ask(text))
                retry = true;
            else
                cancelled = true;
        };
        constexpr const char* kConnectFailed =
            "データの接続に失敗しました。\rデータ選択画面を開き、別のデータを選択しますか？\r";
        FDataConnected = dm_->fnAccDatConnected(sys.ServerName, sys.DataPath, true);
        if (!FDataConnected) {
            decide(kConnectFailed);
        } else if (!dm_->fnGetAccInfo()) {
            // Never keep a data set open whose settings could not be read.
            CloseDataSet();
            decide(kConnectFailed);
        } else if (!dm_->fnHasSisetuRight()) {
            CloseDataSet();
            decide("このデータを扱う権限がありません。\rデータ選択画面を開き、別のデータを選択しますか？\r");
        } else {
            sys.DataVersion = dm_->fnGetDataBaseVer();
            if (!settings::IsVersionAtLeast(sys.DataVersion, FExporter->FMinSourceVersion)) {
                CloseDataSet();
                decide("このプログラムで処理できるデータバージョンに達していません。\rデータバージョン:" +
                       FExporter->FMinSourceVersion + "以降のデータを選択して下さい。\r\r" +
                       "データ選択画面を開き、別のデータを選択しますか？\r");
            }
        }
        // A data set given up goes back to its shared server as on a retry,
        // rather than staying taken out with nobody using it.
        if (retry || cancelled)
            shared_->SendSharedData(sys.SharedAutoTransfer);
        HideProgress();
        if (cancelled)
            return giveUp();
        firstPass = false;
        if (!retry)
            return success;
        if (!openDialog)
            return giveUp();
    }
}

void TForm1::btnDataSentakuClick()
{
    data::TSystemDef& sys = data::systemDef();
    if (FDataConnected) {
        CloseDataSet();
        shared_->SendSharedData(sys.SharedAutoTransfer);
    }
    if (SelectAndConnect(3, true)) {
        const data::TACCINF& acc = dm_->AccInf();
        std::vector<std::pair<std::string, std::string>> rows;
        std::string kind = acc.DataTypeName;
        if (!acc.CodeTypeName.empty())
            kind += "／" + acc.CodeTypeName;
        rows.emplace_back("データ区分", kind);
        if (acc.DATATYPE == data::kDataTypeCorporation)
            rows.emplace_back("会社名", acc.SHOUGOU);
        else if (acc.DATATYPE == data::kDataTypeIndividual)
            rows.emplace_back("データ名", acc.SHOUGOU);
        rows.emplace_back("会計年度", std::to_string(acc.NENDO) + "期");
        rows.emplace_back("会計期間",
                          data::periodText(dm_->Eras(), dm_->Settings().EraDisplay(), acc.KISHU, acc.KIMATU));
        listDataInfo->setRowCount(0);
        for (const auto& [key, value] : rows) {
            const int row = listDataInfo->rowCount();
            listDataInfo->insertRow(row);
            listDataInfo->setItem(row, 0, new QTableWidgetItem(q(key)));
            listDataInfo->setItem(row, 1, new QTableWidgetItem(q(value)));
        }
        if (UsesLinkSettings(variant_)) {
            try {
                LoadLinkSettings();
            } catch (const firebird::FbError&) {
                // Its database message has been shown.
            } catch (const std::exception& e) {
                MessageBoxes::Show(DialogType::Error, e.what(), controls::kButtonsOK, this);
            }
        }
    }
    if (sys.DataPath.empty())
        listDataInfo->setRowCount(0);
}

QStringList TForm1::DataInfoLines() const
{
    QStringList lines;
    for (int row = 0; row < listDataInfo->rowCount(); ++row) {
        const QTableWidgetItem* key = listDataInfo->item(row, 0);
        const QTableWidgetItem* value = listDataInfo->item(row, 1);
        lines << (key ? key->text() : QString()) + QLatin1Char('=') + (value ? value->text() : QString());
    }
    return lines;
}

void TForm1::LoadLinkSettings()
{
    app::LoadLinkSettings(*dm_, LinkSettingsFile(data::systemDef()), *messages_);
}

void TForm1::SaveLinkSettings()
{
    app::SaveLinkSettings(*dm_, LinkSettingsFile(data::systemDef()), *messages_);
}

// --- Navigation ------------------------------------------------------------------

QStringList TForm1::PageNames() const
{
    QStringList names;
    for (int i = 0; i < Wizard1->count(); ++i)
        names << Wizard1->PageName(i);
    return names;
}

QString TForm1::CurrentPageName() const
{
    return Wizard1->CurrentPageName();
}

void TForm1::Wizard1NextClicking(bool /*FinalState*/, bool& AllowChange)
{
    AllowChange = false;
    const QString page = Wizard1->CurrentPageName();
    if (page == QStringLiteral("page2"))
        LeavePage2(AllowChange);
    else if (page == QStringLiteral("page3"))
        LeavePage3(AllowChange);
    else if (page == QStringLiteral("page4"))
        LeavePage4(AllowChange);
    else
        AllowChange = true;
}

void TForm1::LeavePage2(bool& AllowChange)
{
    const data::TSystemDef& sys = data::systemDef();
    if (sys.DataPath.empty() || listDataInfo->rowCount() == 0 || !FDataConnected) {
        MessageBoxes::Show(DialogType::Warning,
                           "会計データの選択が行われていません。\r「データ選択を開く」ボタンを押して選択して下さい。",
                           controls::kButtonsOK, this);
        btnDataSentaku->setFocus();
        return;
    }
    const data::TACCINF& acc = dm_->AccInf();
    const DataSetParameters params = DataSetParametersOf(acc, sys.DataPath);
    // A refusal leaves the exporter as it was.
    if ((variant_ == Variant::ST || variant_ == Variant::ST_G) && params.entityKind != data::kDataTypeIndividual) {
        MessageBoxes::Show(DialogType::Warning,
                           "指定された会計データは個人データではありません。\rもう一度、選びなおしてください。\r",
                           controls::kButtonsOK, this);
        return;
    }
    if (Wizard1->HasPage(QStringLiteral("page3"))) {
        xKikanPanel3a->SetKikan(acc.SIME, acc.KISHU, acc.KIMATU, acc.KAISI);
        xKikanPanel3a->SetStno(acc.StartCell);
        xKikanPanel3a->SetEdno(acc.LastCell);
        if (acc.CALCU == 0)
            RadioButton3a->setChecked(true);
        else if (acc.CALCU == 1)
            RadioButton3b->setChecked(true);
    }
    params_ = params;
    HandToExporter(params_, *FExporter);
    PreparePage3();
    if (ByCaller() && IsScheduleVariant(variant_))
        BuildSummary();
    AllowChange = true;
}

void TForm1::PreparePage3()
{
    switch (variant_) {
    case Variant::ST: {
        const int income = params_.incomeKind;
        if (income < 1 || income > 4)
            break;
        Label3a->setText(QStringLiteral("連動情報を指定してください。"));
        GroupKikan->hide();
        GroupTax->setEnabled(false);
        RadioButton3a->setEnabled(false);
        RadioButton3b->setEnabled(false);
        RadioButton3c->setChecked(true);
        Label3b->setText(QStringLiteral("正しく指定されているか確認し、[次へ]をｸﾘｯｸしてください。"));
        if (income <= 2) {
            GroupSyotoku->move(GroupKikan->pos());
            GroupSyotoku->show();
            checkSinkokuUtiwake->setText(QStringLiteral("「給料賃金の内訳」を始めとした情報を含める"));
        } else {
            GroupSyotoku->hide();
            GroupSyotokuRendo->move(GroupTax->pos());
            GroupTax->move(GroupKikan->pos());
            checkSinkokuUtiwake->setText(income == 4 ? QStringLiteral("「収入金額の内訳」を始めとした情報を含める")
                                                     : QStringLiteral("「給料賃金の内訳」を始めとした情報を含める"));
        }
        break;
    }
    case Variant::ST_G:
        // The data set record carries no value of its own for it.
        params_.stgValue = 0;
        break;
    case Variant::HJ:
    case Variant::RC:
        lblKikanComment->show();
        ApplyMedicalRule();
        break;
    default:
        break;
    }
}

void TForm1::ApplyMedicalRule()
{
    const bool medical = params_.entityKind == data::kDataTypeMedical;
    if (medical) {
        SakuseiCheck9->setChecked(false);
        SakuseiCheck9->setEnabled(false);
        pnlHojinIryou->raise();
        pnlHojinIryou->show();
    } else {
        SakuseiCheck9->setEnabled(true);
        pnlHojinIryou->hide();
    }
}

void TForm1::ApplyHjRcPeriodRule(const char* notice)
{
    const data::TACCINF& acc = dm_->AccInf();
    const PeriodRuleResult r = HjRcPeriodRule(acc.KAISINO, acc.StartCell,
                                              {xKikanPanel3a->Stno(), xKikanPanel3a->Edno()}, xKikanPanel3a->LastNo());
    xKikanPanel3a->SetStno(r.selection.start);
    xKikanPanel3a->SetEdno(r.selection.end);
    if (r.notice)
        MessageBoxes::Show(DialogType::Information, notice, controls::kButtonsOK, this);
}

void TForm1::ApplySyStartRule()
{
    const PeriodSelection s = SyStartRule({xKikanPanel3a->Stno(), xKikanPanel3a->Edno()});
    xKikanPanel3a->SetStno(s.start);
}

void TForm1::LeavePage3(bool& AllowChange)
{
    if (variant_ == Variant::HJ || variant_ == Variant::RC)
        ApplyHjRcPeriodRule("期中開始のため、計算対象期間は通期に設定します。\r");
    else if (variant_ == Variant::SY)
        ApplySyStartRule();
    if (ByCaller())
        BuildSummary();
    AllowChange = true;
}

void TForm1::LeavePage4(bool& AllowChange)
{
    const data::TSystemDef& sys = data::systemDef();
    const OutputPathProblem problem =
        CheckOutputPath(Edit4a->text().toStdString(), FSystemDrive, sys.WindowsMajorVersion);
    const auto refuse = [this](const std::string& text) {
        MessageBoxes::Show(DialogType::Warning, text, controls::kButtonsOK, this);
        Button2->setText(Wizard1->NextButtonCap());
    };
    if (problem == OutputPathProblem::NoFileName) {
        refuse("中間ﾌｧｲﾙが指定されていません。\r指定してから[次へ]をｸﾘｯｸしてください。\r");
        return;
    }
    if (problem == OutputPathProblem::SystemDriveRoot) {
        refuse("ｼｽﾃﾑﾄﾞﾗｲﾌﾞ(" + FSystemDrive + ")直下にﾌｧｲﾙは指定できません。\r" +
               "別のﾄﾞﾗｲﾌﾞまたはﾌｫﾙﾀﾞを指定してから[次へ]をｸﾘｯｸしてください。\r");
        return;
    }
    BuildSummary();
    AllowChange = true;
}

void TForm1::xKikanPanel3aMouseUp()
{
    if (!startCellMovable_)
        xKikanPanel3a->SetStno(dm_->AccInf().StartCell);
    switch (variant_) {
    case Variant::HJ:
    case Variant::RC:
        ApplyHjRcPeriodRule("期中開始のため、計算対象期間は「通期」を設定します。\r");
        break;
    case Variant::SY:
        ApplySyStartRule();
        break;
    case Variant::UG_G: {
        const PeriodSelection s = UgGEndRule({xKikanPanel3a->Stno(), xKikanPanel3a->Edno()}, xKikanPanel3a->LastNo());
        xKikanPanel3a->SetEdno(s.end);
        break;
    }
    default:
        break;
    }
}

void TForm1::Wizard1PageChanged(int index)
{
    if (Wizard1->PageName(index) == QStringLiteral("page2") && listDataInfo->rowCount() == 0)
        btnDataSentaku->setFocus();
}

void TForm1::btnCancelClick()
{
    const MessageResult answer = MessageBoxes::Show(
        DialogType::Information,
        "[キャンセル]ボタンが押されました。\r連動データの作成ウィザードを終了してもよろしいですか？\r",
        controls::kButtonsYesNo, this);
    if (answer != MessageResult::Yes)
        return;
    FCloseCode = kCloseCancelled;
    CloseByProgram();
}

void TForm1::SakuseiCheck9Click()
{
    const bool on = SakuseiCheck9->isChecked();
    for (QWidget* w : std::initializer_list<QWidget*>{Label9a, Label9b, Label9c, Memo1, KamokuList9a, KamokuList9b})
        w->setEnabled(on);
    for (QTableWidget* grid : {KamokuList9a, KamokuList9b}) {
        QPalette p = grid->palette();
        const QColor text = on ? QColor(Qt::black) : QApplication::palette().color(QPalette::Disabled, QPalette::Text);
        p.setColor(QPalette::Active, QPalette::Text, text);
        p.setColor(QPalette::Inactive, QPalette::Text, text);
        p.setColor(QPalette::Disabled, QPalette::Text, text);
        grid->setPalette(p);
    }
}

// --- Summary, output file and run ---------------------------------------------------

void TForm1::BuildSummary()
{
    const data::TACCINF& acc = dm_->AccInf();
    exporter::TComDataExport& e = *FExporter;

    if (variant_ == Variant::ST) {
        if ((params_.incomeKind == 1 || params_.incomeKind == 2) && !GroupSyotoku->isHidden())
            params_.incomeKind = RadioButton3c->isChecked() ? 1 : 2;
        e.FSyotokuSyurui = params_.incomeKind;
        e.FIncomeTaxFlag = checkSinkokuUtiwake->isChecked() ? 1 : 0;
    }

    SummaryFacts f;
    f.variant = variant_;
    f.byCaller = ByCaller();
    f.companyName = params_.companyName;
    f.fiscalTerm = params_.fiscalTerm;
    f.periodStart = params_.periodStart;
    f.periodEnd = params_.periodEnd;
    f.closingDay = params_.closingDay;
    f.eras = &dm_->Eras();
    f.eraDisplay = dm_->Settings().EraDisplay();
    f.incomeKind = params_.incomeKind;
    f.entityKind = params_.entityKind;
    f.simplifiedTax = params_.simplifiedTax;
    f.accumulationFlag = e.FUriageFlag;
    f.formatCode = e.FGyoumuPrefix;

    if (HasPeriodPage(variant_)) {
        e.FStartCell = xKikanPanel3a->Stno();
        e.FEndCell = xKikanPanel3a->Edno();
        e.FLastCell = xKikanPanel3a->LastNo();
        e.FTaxChoice = RadioButton3a->isChecked() ? 0 : 1;
        f.startCell = e.FStartCell;
        f.endCell = e.FEndCell;
        f.lastSelectable = e.FLastCell;
        f.taxChoice = e.FTaxChoice;
    } else {
        e.FStartCell = acc.StartCell;
        e.FEndCell = acc.LastCell;
        e.FLastCell = acc.LastCell;
    }

    if (!ByCaller()) {
        e.FExportFile = Edit4a->text().toStdString();
        f.outputPath = e.FExportFile;
        f.documentsFolder = FDocumentsFolder;
    }

    QStringList lines;
    for (const std::string& line : BuildSummaryLines(f))
        lines << q(line);
    Memo5b->setPlainText(lines.join(QLatin1Char('\n')));
}

QStringList TForm1::SummaryLines() const
{
    return Memo5b->toPlainText().split(QLatin1Char('\n'));
}

void TForm1::BitBtn4aClick()
{
    SaveDialogRequest request;
    request.title = QStringLiteral("中間ﾌｧｲﾙの指定");
    request.folder = q(FDocumentsFolder);
    request.filter = QStringLiteral("中間ﾌｧｲﾙ (*.xml)|*.XML|すべてのﾌｧｲﾙ(*.*)|*.*");
    request.defaultSuffix = QStringLiteral("xml");
    const std::string current = Edit4a->text().toStdString();
    std::error_code ec;
    if (!current.empty() && std::filesystem::is_regular_file(current, ec))
        request.fileName = Edit4a->text();
    const QString chosen = options_.saveDialog(this, request);
    if (!chosen.isEmpty())
        Edit4a->setText(chosen);
}

int TForm1::RunExport()
{
    ProgressMessages messages(*messages_, *xAnimeProgressDialog1);
    switch (exporter::RunExport(*FExporter, FDocumentsFolder, messages)) {
    case exporter::RunResult::Created:
        return kRunCreated;
    case exporter::RunResult::Notice:
        return kRunNotice;
    case exporter::RunResult::Failed:
        break;
    }
    return kRunFailed;
}

void TForm1::Wizard1NextClick(bool FinalState)
{
    if (!FinalState)
        return;
    ShowProgress(QStringLiteral("連動データの作成中"), QStringLiteral("連動データの作成中です…"));
    QApplication::setOverrideCursor(Qt::WaitCursor);

    int result = kRunFailed;
    std::string escaped;
    bool reportEscaped = false;
    try {
        result = RunExport();
        if (UsesLinkSettings(variant_))
            SaveLinkSettings();
    } catch (const firebird::FbError&) {
        // Its database message has been shown.
    } catch (const std::exception& e) {
        escaped = e.what();
        reportEscaped = true;
    } catch (...) {
        reportEscaped = true;
    }

    HideProgress();
    QApplication::restoreOverrideCursor();

    const auto report = [&] {
        if (reportEscaped)
            MessageBoxes::Show(DialogType::Error, escaped.empty() ? std::string("不明なエラーが発生しました。") : escaped,
                               controls::kButtonsOK, this);
    };
    switch (result) {
    case kRunCreated:
        if (!ByCaller())
            MessageBoxes::Show(DialogType::Information, "中間ファイルが作成されました。\r", controls::kButtonsOK, this);
        report();
        FCloseCode = kCloseCreated;
        CloseByProgram();
        break;
    case kRunNotice:
        report();
        FCloseCode = kCloseCancelled;
        break;
    default:
        MessageBoxes::Show(DialogType::Error, "中間ファイルの作成に失敗しました。\r", controls::kButtonsOK, this);
        report();
        FCloseCode = kCloseFailed;
        CloseByProgram();
        break;
    }
}

} // namespace rendo::app
