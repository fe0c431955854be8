/*
 * Implements the connection side of the database module: attaching and detaching the system, data
 * set and file-transfer databases, asking the server which databases are attached, dropping a data
 * set, and the recovery hooks the failure reporter calls. Names come from DatabaseName and attach
 * parameters from params, both driven by the system definition's mode and host. fnAccDatConnected
 * remembers the last data set's host, folder and name, which AccDatInConnection, ReattachDataSet
 * and the report context reuse. Each data set close runs IBQACC1.Close and then forceClose, so the
 * query and both data set transactions end before the attachment does. Failures pass through
 * report, which separates firebird errors from others.
 */
#include "data/DataModule.h"

#include "data/firebird/FbError.h"
#include "data/firebird/ServiceManager.h"
#include "platform/AsciiCase.h"

namespace rendo::data {
namespace {

constexpr const char* kLoopback = "127.0.0.1";
// Engine code on which fnAccDatConnected skips the data-check hook after a failed attach.
constexpr long kFbIoError = 335544344;
constexpr const char* kEmbeddedAdministrator = "SYSDBA";

// The module installed by SetDM; DM() returns null until then.
TDM* gDM = nullptr;

// Closes an attachment whatever state it is in, ending its transactions.
void forceClose(firebird::Attachment& db, std::initializer_list<TransactionSlot*> slots) noexcept
{
    // Transactions end before the attachment is replaced by an empty one. Any failure while
    // releasing it is swallowed, because the function is noexcept and runs from the destructor.
    for (TransactionSlot* slot : slots)
        slot->EndQuietly();
    try {
        db = firebird::Attachment();
    } catch (...) {
    }
}

} // namespace

TDM* DM()
{
    return gDM;
}

void SetDM(TDM* dm)
{
    gDM = dm;
}

TDM::TDM(TSystemDef& sys, DatabaseFileNames files, UserMessages& messages)
    : IBTransactionDEF(IBDatabaseDEF, firebird::TransactionOptions::readCommitted()),
      IBTransactionDAT(IBDatabaseDAT, firebird::TransactionOptions::readCommitted()),
      IBTransactionDATSS(IBDatabaseDAT, firebird::TransactionOptions::concurrency()),
      IBTransFileMan(IBFileMan, firebird::TransactionOptions::readCommitted()),
      IBQACC1(IBDatabaseDAT, IBTransactionDAT),
      sys_(sys),
      files_(std::move(files)),
      reporter_(messages, [this] { return reportContext(); })
{
    // Lets the reporter call this module's ConnectionRecovery overrides (SystemAttached …
    // ReattachDataSet) when it recovers from a failure.
    reporter_.SetRecovery(this);
}

TDM::~TDM()
{
    // The query is closed before its attachment goes. The data set, file-transfer and system
    // databases are then released in that order.
    IBQACC1.Close();
    forceClose(IBDatabaseDAT, {&IBTransactionDAT, &IBTransactionDATSS});
    forceClose(IBFileMan, {&IBTransFileMan});
    forceClose(IBDatabaseDEF, {&IBTransactionDEF});
}

namespace {

bool serverForm(DataMode mode, const std::string& host)
{
    return mode != DataMode::StandAlone && host != kLoopback;
}

} // namespace

std::string TDM::DatabaseName(DataMode mode, const std::string& host, const std::filesystem::path& folder,
                              const std::string& file)
{
    const std::string path = (folder / file).string();
    // Example: in a server kind with host "srv", the joined folder and file path gets the prefix
    // "srv:". In stand-alone mode, or on the loopback host, the bare path is used.
    return serverForm(mode, host) ? host + ":" + path : path;
}

std::string TDM::hostOrDefault(const std::string& host) const
{
    return host.empty() ? sys_.ServerName : host;
}

std::filesystem::path TDM::folderOrDefault(const std::filesystem::path& folder) const
{
    return folder.empty() ? sys_.DataPath : folder;
}

firebird::ConnectionParams TDM::params(const std::string& databaseName, bool local) const
{
    firebird::ConnectionParams p;
    p.database = databaseName;
    p.user = sys_.DbUser;
    p.password = sys_.DbPassword;
    p.characterSet = "SJIS_0208";
    // A stand-alone installation has no server: its files belong to this
    // process's engine alone.
    p.embedded = local && sys_.Mode == DataMode::StandAlone;
    return p;
}

ReportContext TDM::reportContext() const
{
    ReportContext ctx;
    ctx.logFolder = sys_.LogFolder;
    ctx.computerName = sys_.ComputerName;
    ctx.operatorCode = sys_.OperatorKey;
    ctx.appVersion = appVersion_;
    // Names the remembered data set as "host:name"; after AccDatDisconnect the name part is empty.
    ctx.dbName = dataSetHost_ + ":" + dataSetName_;
    ctx.dataVersion = sys_.DataVersion;
    ctx.localMode = sys_.Mode == DataMode::StandAlone;
    return ctx;
}

void TDM::report(const std::exception& e, const std::string& label, const std::string& message, bool recover)
{
    if (const auto* fb = dynamic_cast<const firebird::FbError*>(&e)) {
        DbFailure failure{static_cast<long>(fb->engineCode()), fb->sqlCode(), fb->what()};
        // A failure counts as a lost connection when any of the error's engine codes is a
        // network-lost code, not just the main one.
        for (const auto code : fb->engineCodes())
            failure.connectionLost = failure.connectionLost || IsNetworkLostCode(static_cast<long>(code));
        reporter_.ReportFbAccessError(failure, label, message, recover);
        return;
    }
    reporter_.ShowErrorMessage(message, e.what(), DialogType::Error);
}

// --- Connections -------------------------------------------------------

bool TDM::fnAccDefConnected(const std::string& host, bool reportFailure)
{
    // An existing attachment is kept as it is, even when `host` names a different server.
    if (IBDatabaseDEF.isAttached())
        return true;
    try {
        const std::string h = hostOrDefault(host);
        const std::string name = DatabaseName(sys_.Mode, h, sys_.LocalDataRoot, files_.systemDatabase);
        IBDatabaseDEF = firebird::Attachment::attach(params(name, !serverForm(sys_.Mode, h)));
        return IBDatabaseDEF.isAttached();
    } catch (const std::exception& e) {
        // The caller opted out of reporting, so the original error propagates unchanged.
        if (!reportFailure)
            throw;
        report(e, "TDM.fnAccDefConnected", "システムデータベースの接続処理に失敗しました。", false);
        return false;
    }
}

bool TDM::fnFileManConnected(const std::string& host)
{
    const std::filesystem::path file = sys_.LocalDataRoot / files_.fileTransferDatabase;
    // Without the file-transfer database file nothing is attached. Every failure here returns
    // false without a message.
    if (!FileOpFExist(file, sys_.Mode))
        return false;
    if (IBFileMan.isAttached())
        return true;
    try {
        const std::string h = hostOrDefault(host);
        const std::string name = DatabaseName(sys_.Mode, h, sys_.LocalDataRoot, files_.fileTransferDatabase);
        IBFileMan = firebird::Attachment::attach(params(name, !serverForm(sys_.Mode, h)));
        return IBFileMan.isAttached();
    } catch (const std::exception&) {
        return false;
    }
}

bool TDM::fnAccDatConnected(const std::string& host, const std::filesystem::path& folder, bool markInUse)
{
    const std::string h = hostOrDefault(host);
    const std::filesystem::path f = folderOrDefault(folder);
    try {
        // The previous data set is closed first, so a failed attach leaves no data set attached at
        // all.
        IBQACC1.Close();
        forceClose(IBDatabaseDAT, {&IBTransactionDAT, &IBTransactionDATSS});
        const std::string name = DatabaseName(sys_.Mode, h, f, files_.dataSetDatabase);
        // Stored before the attach, so the report context and a later reattach name this data set
        // even when the attach throws.
        dataSetHost_ = h;
        dataSetFolder_ = f;
        dataSetName_ = name;
        IBDatabaseDAT = firebird::Attachment::attach(params(name, !serverForm(sys_.Mode, h)));
        // Runs only after attach returned, since a failed attach throws past it.
        if (markInUse && stateWriter_)
            stateWriter_->DataSetOpened(f);
        return IBDatabaseDAT.isAttached();
    } catch (const firebird::FbError& e) {
        constexpr const char* kMessage =
            "ユーザーデータベースの接続処理に失敗しました。\rDBファイルが削除、破損 または "
            "使用中の可能性がありますので接続パスを確認して下さい。";
        report(e, "TDM.fnAccDatConnected", kMessage, false);
        // The data-check hook is called quietly for every engine error except kFbIoError.
        if (e.engineCode() != kFbIoError)
            CallDataCheckHook(h, f, false, true);
        return false;
    } catch (const std::exception& e) {
        reporter_.ShowErrorMessage(
            "ユーザーデータベースの接続処理に失敗しました。\rDBファイルが削除、破損 または "
            "使用中の可能性がありますので接続パスを確認して下さい。",
            e.what(), DialogType::Error);
        return false;
    }
}

bool TDM::AccDatDisconnect(const std::filesystem::path& folder, bool writeFree, bool updateCatalogue)
{
    const std::filesystem::path f = folderOrDefault(folder);
    // The state writer needs the attachment, so it is skipped when none is open. Its failure is
    // reported with recovery, and the close still proceeds.
    if ((writeFree || updateCatalogue) && stateWriter_ && IBDatabaseDAT.isAttached()) {
        try {
            stateWriter_->DataSetClosing(f, writeFree, updateCatalogue);
        } catch (const std::exception& e) {
            report(e, "TDM.AccDatDisconnect", "", true);
        }
    }
    IBQACC1.Close();
    forceClose(IBDatabaseDAT, {&IBTransactionDAT, &IBTransactionDATSS});
    // An empty name makes DataSetHasParams false, so recovery will not reattach a data set closed
    // on purpose. Host and folder are kept.
    dataSetName_.clear();
    return true;
}

bool TDM::AccDatInConnection(int which, const std::string& host, bool keepOwn, const std::filesystem::path& folder)
{
    // Both this path and each listed database are lower-cased and shortened, so the same file in a
    // different case or name form still matches.
    const std::string file = platform::lowerAscii(
        (folder / (which == 0 ? files_.systemDatabase : files_.dataSetDatabase)).string());
    const std::string target = FileOpShortName(file, sys_.Mode);

    // Unless `keepOwn`, this process's own attachment is closed first, so it does not show up in
    // the server's list.
    const bool wasSystem = which == 0 && !keepOwn && IBDatabaseDEF.isAttached();
    const bool wasDataSet = which != 0 && !keepOwn && IBDatabaseDAT.isAttached();
    const std::string h = hostOrDefault(host);
    if (wasSystem)
        forceClose(IBDatabaseDEF, {&IBTransactionDEF});
    if (wasDataSet) {
        IBQACC1.Close();
        forceClose(IBDatabaseDAT, {&IBTransactionDAT, &IBTransactionDATSS});
    }

    bool attached = false;
    try {
        firebird::ServiceParams sp;
        if (sys_.Mode != DataMode::StandAlone && h != kLoopback)
            sp.host = h;
        sp.user = sys_.DbUser;
        sp.password = sys_.DbPassword;
        // The list of attached databases is the administrator's; the
        // in-process engine of a stand-alone installation checks no
        // password and lists only this program's own attachments.
        if (sys_.Mode == DataMode::StandAlone)
            sp.user = kEmbeddedAdministrator;
        auto service = firebird::ServiceManager::attach(sp);
        for (const std::string& db : service.attachedDatabases())
            if (FileOpShortName(platform::lowerAscii(db), sys_.Mode) == target)
                attached = true;
    } catch (const std::exception& e) {
        report(e, "TDM.AccDatInConnection", "データベースの使用情報の取得に失敗しました。", true);
    }

    // Only what was closed above is reattached. The data set goes back to its remembered host and
    // folder without marking it in use. If the service fails, the call reports it and returns
    // false.
    if (wasSystem)
        fnAccDefConnected(h, true);
    if (wasDataSet)
        fnAccDatConnected(dataSetHost_, dataSetFolder_, false);
    return attached;
}

bool TDM::AccDatDropDatabase(const std::string& host, const std::filesystem::path& folder)
{
    // Without a folder, nothing is attached or dropped.
    if (folder.empty())
        return false;
    try {
        const std::string h = hostOrDefault(host);
        // Here the loopback host is not special: a server kind drops through the server.
        const std::string path = (folder / files_.dataSetDatabase).string();
        const bool local = sys_.Mode == DataMode::StandAlone;
        const std::string name = local ? path : h + ":" + path;
        auto db = firebird::Attachment::attach(params(name, local));
        db.dropDatabase();
        return true;
    } catch (const std::exception& e) {
        report(e, "TDM.AccDatDropDatabase", "ユーザーデータベースの削除処理に失敗しました。\r接続パスを確認して下さい。",
               true);
        return false;
    }
}

// --- Recovery after a lost connection ------------------------------------

bool TDM::SystemAttached()
{
    return IBDatabaseDEF.isAttached();
}

void TDM::ForceCloseSystem()
{
    forceClose(IBDatabaseDEF, {&IBTransactionDEF});
}

bool TDM::ReattachSystem()
{
    // Reattaches on the configured server, reporting any failure.
    return fnAccDefConnected(sys_.ServerName, true);
}

bool TDM::DataSetAttached()
{
    return IBDatabaseDAT.isAttached();
}

void TDM::ForceCloseDataSet()
{
    IBQACC1.Close();
    forceClose(IBDatabaseDAT, {&IBTransactionDAT, &IBTransactionDATSS});
}

bool TDM::DataSetHasParams()
{
    return !dataSetName_.empty();
}

bool TDM::ReattachDataSet()
{
    // Passes markInUse false, so a reattach does not write the in-use state again.
    return fnAccDatConnected(sys_.ServerName, dataSetFolder_, false);
}

} // namespace rendo::data
