#pragma once
// TForm1: the wizard's one window. It checks how it was started, reads the
// profile, makes the exporter, logs the operator on when first shown, leads
// through the pages of its variant (introduction, data set, calculation
// conditions, output file, summary), runs the export and tells a calling
// program how it ended.

#include "app/CallerArgument.h"
#include "app/FinishMessages.h"
#include "app/WizardPageRules.h"
#include "app/WizardVariant.h"
#include "export/ComDataExport.h"

#include <QString>
#include <QStringList>
#include <QWidget>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class QCheckBox;
class QCloseEvent;
class QFrame;
class QGroupBox;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QShowEvent;
class QTableWidget;

namespace rendo::controls {
class MessageBoxUserMessages;
class TxAnimeProgressDialog;
class TxKikanPanel16;
class TxWizard;
} // namespace rendo::controls

namespace rendo::data {
class TDataInfomation;
class TDM;
} // namespace rendo::data

namespace rendo::app {

class ProgressDisplay;
class SharedDataTransfer;
class WizardMessages;

// What the save dialog of the output page is asked.
struct SaveDialogRequest {
    QString title;
    QString folder;
    // "description|pattern|description|pattern"
    QString filter;
    QString defaultSuffix;
    QString fileName;
};

struct WizardOptions {
    // The running program: the profile and the animation lie beside it.
    std::filesystem::path programFile;
    // The command-line arguments without the program.
    std::vector<std::string> arguments;
    // Makes the exporter; by default the corporate-tax depreciation one.
    using ExporterFactory = std::function<std::unique_ptr<exporter::TComDataExport>(
        const exporter::ExporterEnvironment& env, const std::string& file, std::int32_t functionId,
        data::TDM& dm)>;
    ExporterFactory exporterFactory;
    // Asks for the output file; answers the chosen path or an empty text.
    // By default the platform's save dialog.
    using SaveDialog = std::function<QString(QWidget* parent, const SaveDialogRequest& request)>;
    SaveDialog saveDialog;
    // The logon runs when the window is first shown; tests that show the
    // window themselves call FormFirstShow instead.
    bool logonOnShow = true;
};

// Run results.
inline constexpr int kRunCreated = 1;
inline constexpr int kRunNotice = 3;
inline constexpr int kRunFailed = 4;

// Close codes the caller receives.
inline constexpr int kCloseCreated = 0;
inline constexpr int kCloseCancelled = 1;
inline constexpr int kCloseFailed = 2;

class TForm1 : public QWidget {
    Q_OBJECT
public:
    explicit TForm1(WizardOptions options, QWidget* parent = nullptr);
    // Runs FormDestroy.
    ~TForm1() override;

    // --- Start-up, in the program body's order ----------------------------
    // False when the program is to end; its message was shown.
    bool FormCreate();
    // False when the program is to end; its message was shown.
    bool Initialize();
    // The first showing: the logon, the operator's settings and the era
    // table. False when the program is to end (no message).
    bool FormFirstShow();
    // Frees what the window owns, clears the hooks and tells the caller.
    // Runs once; the destructor calls it.
    void FormDestroy();

    // --- State ----------------------------------------------------------------
    int CloseCode() const { return FCloseCode; }
    // Started with the calling program's argument.
    bool ByCaller() const { return byCaller_; }
    const CallerArgument& Caller() const { return caller_; }
    Variant WizardVariant() const { return variant_; }
    exporter::TComDataExport* Exporter() const { return FExporter.get(); }
    data::TDM* DataModule() const { return dm_.get(); }
    bool DataConnected() const { return FDataConnected; }
    bool LoggedOn() const { return FLoggedOn; }
    const DataSetParameters& RunParameters() const { return params_; }
    const std::string& DocumentsFolder() const { return FDocumentsFolder; }
    const std::string& SystemDrive() const { return FSystemDrive; }
    // The pages in the wizard's order.
    QStringList PageNames() const;
    QString CurrentPageName() const;
    // "key=value" per row of the data set list.
    QStringList DataInfoLines() const;
    QStringList SummaryLines() const;

    // --- Handlers -----------------------------------------------------------
    void Wizard1NextClicking(bool FinalState, bool& AllowChange);
    void Wizard1NextClick(bool FinalState);
    void Wizard1PageChanged(int index);
    void btnCancelClick();
    void btnDataSentakuClick();
    void BitBtn4aClick();
    void SakuseiCheck9Click();
    void xKikanPanel3aMouseUp();
    // Rebuilds the summary and hands the page choices to the exporter.
    void BuildSummary();
    // One export run: kRunCreated, kRunNotice or kRunFailed.
    int RunExport();
    // The assets each schedule of the last run received; empty when the
    // exporter does not count them.
    std::vector<std::size_t> AssetsPerSchedule() const;
    bool SelectAndConnect(int processType, bool openDialog);
    // The full rights check on the open data set: the operator may process
    // every facility; shows its message when not.
    bool MayUseDataSet();
    // Opens a registered dialog; -1 when nothing was opened.
    int OpenFormHook(const QString& name, int mode, const QString& arguments);
    int HostQueryHook(int request, const QString& text);
    bool DataCheckHook(const std::string& server, const std::filesystem::path& folder, bool quiet);
    // The argument lines of the data selection dialog.
    QString DataSelectionArguments(int processType) const;
    void LoadLinkSettings();
    void SaveLinkSettings();

    // --- Components -----------------------------------------------------------
    controls::TxWizard* Wizard1 = nullptr;
    QPushButton* Button1 = nullptr; // back
    QPushButton* Button2 = nullptr; // next / finish
    QPushButton* btnCancel = nullptr;
    // page1
    QPlainTextEdit* Memo1a = nullptr;
    QPlainTextEdit* Memo1b = nullptr;
    // page2
    QLabel* Label2a = nullptr;
    QPushButton* btnDataSentaku = nullptr;
    QTableWidget* listDataInfo = nullptr;
    QLabel* Label2c = nullptr;
    // page3
    QLabel* Label3a = nullptr;
    QGroupBox* GroupKikan = nullptr;
    controls::TxKikanPanel16* xKikanPanel3a = nullptr;
    QLabel* lblKikanComment = nullptr;
    QGroupBox* GroupTax = nullptr;
    QRadioButton* RadioButton3a = nullptr;
    QRadioButton* RadioButton3b = nullptr;
    QGroupBox* GroupSyotoku = nullptr;
    QRadioButton* RadioButton3c = nullptr;
    QRadioButton* RadioButton3d = nullptr;
    QGroupBox* GroupSyotokuRendo = nullptr;
    QCheckBox* checkSinkokuUtiwake = nullptr;
    QLabel* Label3b = nullptr;
    // page10
    QRadioButton* rbtn10a = nullptr;
    QRadioButton* rbtn10b = nullptr;
    // page9
    QCheckBox* SakuseiCheck9 = nullptr;
    QLabel* Label9a = nullptr;
    QLabel* Label9b = nullptr;
    QLabel* Label9c = nullptr;
    QTableWidget* KamokuList9a = nullptr;
    QTableWidget* KamokuList9b = nullptr;
    QPlainTextEdit* Memo1 = nullptr;
    QFrame* pnlHojinIryou = nullptr;
    // page4
    QLabel* Label4a = nullptr;
    QLineEdit* Edit4a = nullptr;
    QPushButton* BitBtn4a = nullptr;
    QLabel* Label4b = nullptr;
    // page5
    QPlainTextEdit* Memo5a = nullptr;
    QPlainTextEdit* Memo5b = nullptr;

    controls::TxAnimeProgressDialog* xAnimeProgressDialog1 = nullptr;

signals:
    // The program is to end without closing the window (failed logon).
    void TerminateRequested();
    // The window was closed; the program ends.
    void Closed();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void BuildWindow();
    void BuildPage1(QWidget* page);
    void BuildPage2(QWidget* page);
    void BuildPage3(QWidget* page);
    void BuildPage10(QWidget* page);
    void BuildPage9(QWidget* page);
    void BuildPage4(QWidget* page);
    void BuildPage5(QWidget* page);
    void SetUpForVariant();

    bool Fail(const std::string& text);
    void LeavePage2(bool& AllowChange);
    void LeavePage3(bool& AllowChange);
    void LeavePage4(bool& AllowChange);
    // The file an output path names: a bare name lies in the documents folder.
    std::filesystem::path OutputTarget(const QString& text) const;
    // True when the file does not exist yet or the user agrees to replace it;
    // asked once per path.
    bool ConfirmReplace(const QString& text);
    void PreparePage3();
    void ApplyMedicalRule();
    void ApplyHjRcPeriodRule(const char* notice);
    void ApplySyStartRule();
    void CloseDataSet();
    void CloseQuery();
    // Closes the window as the program's own decision (not the title bar).
    void CloseByProgram();
    void ShowProgress(const QString& caption, const QString& text);
    void HideProgress();
    QString ProgressAviFile() const;
    void InstallHooks();
    void ClearHooks();

    WizardOptions options_;
    Variant variant_ = Variant::HJ_G;
    CallerArgument caller_;

    // Fields shared with the other parts of the program.
    std::int64_t FCallerWnd = 0;
    std::uint32_t FCallerMsg = 0;
    std::int32_t FCallerFunction = 0;
    std::string FCallerFile;
    int FCloseCode = kCloseFailed;
    std::string FSystemDrive;
    std::string FDocumentsFolder;
    bool FDataConnected = false;
    bool FLoggedOn = false;
    std::filesystem::path FPrevDataPath;
    // The data set last connected by a selection; empty once a selection
    // ended with none.
    std::filesystem::path dataSetInUse_;
    // The output path whose existing file the user agreed to replace.
    QString replaceConfirmed_;
    // Assets of the last run that the file does not hold.
    std::vector<LeftOutAsset> leftOut_;
    std::string FErrorText;

    // Messages of the data layer; the module itself; the exporter reads
    // through the module, so it is made right before it and freed after it.
    std::unique_ptr<controls::MessageBoxUserMessages> messages_;
    // What the data layer and the export say passes through here.
    std::unique_ptr<WizardMessages> wizardMessages_;
    std::unique_ptr<data::TDM> dm_;
    std::unique_ptr<exporter::TComDataExport> FExporter;
    std::unique_ptr<data::TDataInfomation> dataInfo_;
    std::unique_ptr<ProgressDisplay> sharedProgress_;
    std::unique_ptr<SharedDataTransfer> shared_;

    // What leaving the data set page handed over.
    DataSetParameters params_;
    // SY lets the user move the start cell; the others keep the data set's.
    bool startCellMovable_ = false;
    bool shownOnce_ = false;
    bool closingByProgram_ = false;
    bool closeQueryDone_ = false;
    bool destroyed_ = false;
    bool launching_ = false;
    bool hooksInstalled_ = false;
    bool byCaller_ = false;
};

} // namespace rendo::app
