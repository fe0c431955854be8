#pragma once
// TDM: the one module through which every database of the source product is
// reached. It holds the system database, one data set database and the
// file-transfer database, keeps the transaction rule, offers the small query
// operations the rest of the program calls, wraps the backup, restore and
// validation services, and routes file operations to the local disk or to
// the database server. Every failure is reported through the failure
// reporter and answered with the operation's failure value.

#include "data/AccInf.h"
#include "data/Currency.h"
#include "data/DateTime.h"
#include "data/EraTable.h"
#include "data/FailureReporter.h"
#include "data/Query.h"
#include "data/SystemDef.h"
#include "data/TransactionSlot.h"
#include "data/UserMessages.h"
#include "data/firebird/Attachment.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>

namespace rendo::firebird {
class FbError;
}

namespace rendo::data {

// File names of the source product's databases (from the product profile).
struct DatabaseFileNames {
    std::string systemDatabase = "draccdef.fdb";
    std::string dataSetDatabase = "dracc.fdb";
    std::string dataSetBackup = "dracc.fbk";
    std::string fileTransferDatabase = "drfileman.fdb";
};

// A typed setting of SYSREG or ACCREG, converted by its type name.
using SettingValue = std::variant<std::string, bool, DateTime, std::int64_t, Currency>;

inline constexpr const char* kTypeText = "文字";
inline constexpr const char* kTypeBool = "論理";
inline constexpr const char* kTypeDate = "日付";
inline constexpr const char* kTypeInteger = "整数";
inline constexpr const char* kTypeCurrency = "金額";
inline constexpr const char* kDataTypeError = "Data Type Error";

// Stored text -> value for a type name; "Data Type Error" text for an unknown type.
SettingValue SettingFromText(const std::string& typeName, const std::string& text, bool boolUpperCased);
// Value -> stored text; an empty result is stored as one blank.
std::string SettingToText(const std::string& typeName, const SettingValue& value);

// A SYSTEMINI row.
struct SysIniRow {
    std::int32_t Rec = 0;
    std::int32_t Reserve[5] = {0, 0, 0, 0, 0};
    std::string Sstr;
};

// The operator's settings row (SYSDEF) as the module keeps it.
struct OperatorSettings {
    std::filesystem::path DataDir;
    std::string PrinterName;
    std::int32_t MFLeft = 0, MFTop = 0, MFWidth = 0, MFHeight = 0;
    std::int32_t LastMenu = 0;
    std::string FontName;
    std::int32_t FontSize = 0, FontStyle = 0, FontCharSet = 0, FontHeight = 0;
    std::int32_t ColHeaderColor = 0, ColHeaderGradColor1 = 0, ColHeaderGradColor2 = 0;
    std::int32_t ClientColor = 0, ClientColor1 = 0, ClientColor2 = 0, TotalColor = 0, ActiveColor = 0;
    std::int32_t NetColor1 = 0, NetColor2 = 0, PLineColor1 = 0, PLineColor2 = 0;
    std::int32_t SankakuPlus = 0, DicSwitch = 0, DicTekAuto = 0, DicTorAuto = 0;
    std::int32_t ShowDataSentaku = 0;
    std::string ZenkaiDrive;
    std::int32_t Reserve[5] = {0, 0, 0, 0, 0};
    std::string Sstr;
    // Typed SYSREG values the catalogue and the data check read.
    std::string ServerDataPlace;   // "サーバのデータの場所"
    std::int64_t DamageCheck = 1;  // "データ破損チェック区"
    // SYSTEMINI row 20, RESERVE1 = 1: every operator may use every data set.
    bool AllDataForEveryone = false;
    // Bit 512 of Reserve4: show dates in era form.
    bool EraDisplay() const { return (Reserve[3] & 512) != 0; }
};

// The colours a new SYSDEF row receives (from the profile's edition).
struct DefaultColors {
    std::uint32_t ClientColor2 = 0;
    std::uint32_t TotalColor = 0;
    std::uint32_t ActiveColor = 0;
};

// Protocol of a service call: 3 is local (no server name), anything else TCP.
inline constexpr int kProtocolLocal = 3;
inline constexpr int kProtocolTcp = 0;

// The data-check hook: (host, folder, quiet) -> result.
using DataCheckHook = std::function<int(const std::string& host, const std::filesystem::path& folder, bool quiet)>;

// Records the in-use and free state of a data set (its information file in
// local mode, its catalogue row); supplied by the data-set information layer.
// Both are called while the data set database is attached.
class DataSetStateWriter {
public:
    virtual ~DataSetStateWriter() = default;
    virtual void DataSetOpened(const std::filesystem::path& folder) = 0;
    virtual void DataSetClosing(const std::filesystem::path& folder, bool writeFree, bool updateCatalogue) = 0;
};

class TDM : private ConnectionRecovery {
public:
    TDM(TSystemDef& sys, DatabaseFileNames files, UserMessages& messages);
    ~TDM() override;
    TDM(const TDM&) = delete;
    TDM& operator=(const TDM&) = delete;

    // --- Components -------------------------------------------------------
    firebird::Attachment IBDatabaseDEF;
    firebird::Attachment IBDatabaseDAT;
    firebird::Attachment IBFileMan;
    TransactionSlot IBTransactionDEF;
    TransactionSlot IBTransactionDAT;
    TransactionSlot IBTransactionDATSS;
    TransactionSlot IBTransFileMan;
    // The data set query the exporter reads the asset register with.
    Query IBQACC1;

    TSystemDef& Sys() noexcept { return sys_; }
    const DatabaseFileNames& Files() const noexcept { return files_; }
    FailureReporter& Reporter() noexcept { return reporter_; }
    OperatorSettings& Settings() noexcept { return settings_; }
    EraTable& Eras() noexcept { return eras_; }
    // Facts the error log names.
    void SetVersionTexts(std::string appVersion) { appVersion_ = std::move(appVersion); }
    void SetDataSetStateWriter(DataSetStateWriter* writer) { stateWriter_ = writer; }
    void SetDefaultColors(DefaultColors colors) { defaultColors_ = colors; }
    void SetDataCheckHook(DataCheckHook hook) { dataCheckHook_ = std::move(hook); }
    // Called between the output lines of a service and while the backup tool
    // runs, so a long run keeps the window alive.
    void SetMessagePump(std::function<void()> pump) { messagePump_ = std::move(pump); }
    const std::function<void()>& MessagePump() const { return messagePump_; }
    // Receives each output line of a backup or restore service while it
    // runs. It may throw OperationCancelled: the service is abandoned, what
    // it wrote so far is removed, and the exception reaches the caller.
    void SetServiceLineHandler(std::function<void(const std::string&)> handler)
    {
        serviceLineHandler_ = std::move(handler);
    }
    const std::function<void(const std::string&)>& ServiceLineHandler() const { return serviceLineHandler_; }
    // Key of the data password cipher, from the application's settings
    // (default kDefaultDataPasswordKey); without one the password stays empty.
    void SetCipherKey(std::string key) { cipherKey_ = std::move(key); }
    // Reports a failure for the classes that work through the module, as the
    // module's own operations do.
    void Report(const std::exception& e, const std::string& label, const std::string& message, bool recover)
    {
        report(e, label, message, recover);
    }

    // The database name: "host:folder/file" for the server kinds unless the
    // host is the loopback address, "folder/file" otherwise.
    static std::string DatabaseName(DataMode mode, const std::string& host, const std::filesystem::path& folder,
                                    const std::string& file);
    // The parameters the module attaches `databaseName` with; `local` for
    // the local name form.
    firebird::ConnectionParams AttachParams(const std::string& databaseName, bool local) const
    {
        return params(databaseName, local);
    }

    // --- Connections ------------------------------------------------------
    // With `report` clear a failure reaches the caller as firebird::FbError.
    bool fnAccDefConnected(const std::string& host, bool report);
    bool fnFileManConnected(const std::string& host);
    bool fnAccDatConnected(const std::string& host, const std::filesystem::path& folder, bool markInUse);
    bool AccDatDisconnect(const std::filesystem::path& folder, bool writeFree, bool updateCatalogue);
    // which: 0 the system database, 1 the data set database of `folder`.
    bool AccDatInConnection(int which, const std::string& host, bool keepOwn, const std::filesystem::path& folder);
    bool AccDatDropDatabase(const std::string& host, const std::filesystem::path& folder);

    // --- Queries and settings ---------------------------------------------
    bool fnGetSysDef();
    bool fnPutSysDef();
    void DeleteLogonInfo();
    std::string fnGetAccTotalName(const std::string& group, const std::string& column);
    std::string fnGetDataBaseVer();
    // operatorCode nullopt: the current operator.
    SettingValue funcGetSysReg(std::optional<std::int32_t> operatorCode, const std::string& code,
                               const std::string& typeName, const SettingValue& defaultValue);
    void funcPutSysReg(std::optional<std::int32_t> operatorCode, const std::string& code, const std::string& typeName,
                       const SettingValue& value);
    bool fnExistence_Table(const std::string& table);
    bool fnExistence_Field(const std::string& table, const std::string& field);
    std::int64_t GetYukouSiwakeCount(const std::string& facility);
    std::int64_t GetUpDelSiwakeCount(const std::string& facility);
    std::int64_t GetSiwakeCount(const std::string& facility);
    // System account by name -> account code and user code ("" when unknown).
    std::pair<std::string, std::string> SetSystemCode(const std::string& accountName);
    std::string GetUserKamokuCode(const std::string& accountCode);
    bool GetSysIni(SysIniRow& row);
    bool SetSysIni(const SysIniRow& row);
    // Holder and password of TUSIN_ID row `rec`; nullopt when there is none.
    std::optional<std::pair<std::string, std::string>> GetTusinId(std::int32_t rec);
    void LoadGengo();
    std::string GetStyleColor(std::int32_t operatorCode, const std::string& styleName);
    void PutStyleColor(std::int32_t operatorCode, const std::string& styleName, const std::string& text);
    // …/DATA/group/REC/… -> (group id, REC); nullopt when the shape does not fit.
    static std::optional<std::pair<std::string, std::string>> SplitDataPath(const std::filesystem::path& folder);
    // (REC, ROWNO) of a data folder; (0, 0) when unknown.
    std::pair<std::int32_t, std::int32_t> GetDataRecByPath(const std::filesystem::path& folder);

    // --- The open data set: basic settings, ACCREG, rights ---------------
    // Valid between a successful fnGetAccInfo and the next one.
    TACCINF& AccInf() noexcept { return accInf_; }
    bool fnGetAccInfo();
    std::string fnGetDataTypeName(int dataType, int codeType, bool combined = false);
    std::string fnGetCodeTypeName(int dataType, int codeType);
    bool fnIsIryouHoujin();
    bool fnIsAllDataOperator();
    bool fnHasSisetuRight();
    // These report nothing: a failure ends a transaction they started and passes on.
    SettingValue GetAccReg(const std::string& group, const std::string& code, const std::string& typeName,
                           const SettingValue& defaultValue);
    void PutAccReg(const std::string& group, const std::string& code, const std::string& typeName,
                   const SettingValue& value);
    void DeleteAccReg(const std::string& group, const std::string& code);
    // A query on the system database for "ACCDEF", otherwise on the data set
    // (snapshot transaction when asked); nullptr on failure.
    std::unique_ptr<Query> CreateDataQuery(const std::string& name, bool snapshot);

    // --- Services and files -----------------------------------------------
    bool BackupFDB(int protocol, const std::string& host, bool keepName, const std::filesystem::path& backupFile,
                   const std::filesystem::path& databaseFile);
    bool BackupFDBTool(const std::string& host, bool keepName, const std::filesystem::path& backupFile,
                       const std::filesystem::path& databaseFile);
    bool RestoreFDB(int protocol, const std::string& host, bool keepIndexes, const std::filesystem::path& backupFile,
                    const std::filesystem::path& databaseFile);
    bool RestoreFDBTool(const std::string& host, bool keepIndexes, const std::filesystem::path& backupFile,
                        const std::filesystem::path& databaseFile);
    // True when the database is sound.
    bool ValidateFDB(int protocol, const std::string& host, const std::filesystem::path& databaseFile);
    bool ServerFileOperation(const std::string& mode, const std::string& path1, const std::string& path2);
    std::string ServerLongToShortFileName(const std::string& longName);
    bool FileOpDExist(const std::filesystem::path& path, DataMode kind);
    bool FileOpMkDir(const std::filesystem::path& path, DataMode kind);
    bool FileOpRmDir(const std::filesystem::path& path, DataMode kind, bool recycle);
    bool FileOpFExist(const std::filesystem::path& path, DataMode kind);
    bool FileOpFDel(const std::filesystem::path& path, DataMode kind, bool recycle);
    bool FileOpFMove(const std::filesystem::path& from, const std::filesystem::path& to, DataMode kind);
    bool FileOpFCopy(const std::filesystem::path& from, const std::filesystem::path& to, DataMode kind);
    std::string FileOpShortName(const std::string& path, DataMode kind);
    int CallDataCheckHook(const std::string& host, const std::filesystem::path& folder, bool force, bool quiet);

private:
    // ConnectionRecovery
    bool SystemAttached() override;
    void ForceCloseSystem() override;
    bool ReattachSystem() override;
    bool DataSetAttached() override;
    void ForceCloseDataSet() override;
    bool DataSetHasParams() override;
    bool ReattachDataSet() override;

    ReportContext reportContext() const;
    firebird::ConnectionParams params(const std::string& databaseName, bool local) const;
    // Reports a failure of the firebird layer, or another failure with its text as detail.
    void report(const std::exception& e, const std::string& label, const std::string& message, bool recover);
    std::string hostOrDefault(const std::string& host) const;
    std::filesystem::path folderOrDefault(const std::filesystem::path& folder) const;

    TSystemDef& sys_;
    DatabaseFileNames files_;
    FailureReporter reporter_;
    OperatorSettings settings_;
    TACCINF accInf_;
    EraTable eras_;
    DefaultColors defaultColors_;
    std::string appVersion_;
    DataSetStateWriter* stateWriter_ = nullptr;
    DataCheckHook dataCheckHook_;
    std::function<void()> messagePump_;
    std::function<void(const std::string&)> serviceLineHandler_;
    std::string cipherKey_;
    // Name and kind of the last data set attachment, for re-attaching.
    std::string dataSetHost_;
    std::filesystem::path dataSetFolder_;
    std::string dataSetName_;
};

// The process-wide module; created by the application at start-up.
TDM* DM();
void SetDM(TDM* dm);

} // namespace rendo::data
