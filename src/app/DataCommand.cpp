#include "app/DataCommand.h"

#include "app/CommandEnvironment.h"
#include "data/BackupRestoreThread.h"
#include "data/DataInfomation.h"
#include "data/DataModule.h"
#include "data/DataSentakuListCtl.h"
#include "data/SeihinVersionList.h"
#include "platform/AtomicFile.h"
#include "platform/Folders.h"
#include "platform/IniFile.h"
#include "platform/RegistryStore.h"
#include "settings/ProgramInfo.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <optional>
#include <ostream>

namespace rendo::app {
namespace {

namespace fs = std::filesystem;

std::string usage()
{
    return "Usage: rendo-data backup --data-folder DIR --file FILE [--force]\n"
           "  or:  rendo-data restore --file FILE --data-folder DIR [--force]\n"
           "  or:  rendo-data info --file FILE\n"
           "Backs up the data set in DIR (DIR/dracc.fdb, opened locally) to FILE, restores FILE\n"
           "into DIR, or prints the information block a backup file carries (company, period,\n"
           "journal counts, data version, combined kind). A backup replaces FILE only once the\n"
           "new one is whole. A restore is made beside the data set and takes its place only when\n"
           "whole and checked; it never replaces a data set a program has open. A failed or\n"
           "interrupted run (SIGINT, SIGTERM) leaves the data set and an older backup as they\n"
           "were. Progress goes to standard error when it is a terminal, messages always.\n"
           "\n"
           "Options:\n"
           "  --data-folder DIR   folder of the data set\n"
           "  --file FILE         the backup file\n"
           "  --force             go on although the data set's information file marks it busy\n"
           "                      (saving, in use, locked) after a run that ended abnormally\n"
           "  --help              print this text and exit\n"
           "  --version           print the version and exit\n"
           "\n"
           "Exit status:\n"
           "  0   done\n"
           "  2   failed (the reason on standard error)\n"
           "\n" +
           settings::EnvironmentHelp({"RENDO_COMMON_APPDATA", "RENDO_REGISTRY", "TEMP"}) + "\n" +
           settings::FilesHelp("AppInfo.ini, rendo.ini", "");
}

// Status of a data set while the tool works on it (its information file).
constexpr int kStatusSaving = 4;
constexpr int kStatusRestoring = 5;
// Without an installed version in the registry, only these built-in names exist.
constexpr int kBuiltInMajors = 3;

struct Options {
    std::string command;
    fs::path dataFolder;
    fs::path file;
    bool force = false;
    bool help = false;
};

std::optional<Options> parse(const std::vector<std::string>& args, std::ostream& err)
{
    Options o;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--help" || a == "-h") {
            o.help = true;
            return o;
        }
        if (i == 0 && a.rfind("--", 0) != 0) {
            o.command = a;
            continue;
        }
        if (a == "--force") {
            o.force = true;
            continue;
        }
        if (a != "--data-folder" && a != "--file") {
            err << "rendo-data: unknown argument " << a << '\n';
            return std::nullopt;
        }
        if (i + 1 >= args.size()) {
            err << "rendo-data: " << a << " needs a value\n";
            return std::nullopt;
        }
        (a == "--file" ? o.file : o.dataFolder) = args[++i];
    }
    if (o.command != "backup" && o.command != "restore" && o.command != "info") {
        err << "rendo-data: say backup, restore or info\n";
        return std::nullopt;
    }
    if (o.file.empty() || (o.command != "info" && o.dataFolder.empty())) {
        err << "rendo-data: " << (o.command == "info" ? "--file is" : "--data-folder and --file are")
            << " required\n";
        return std::nullopt;
    }
    return o;
}

std::optional<std::string> readFile(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    if (!in)
        return std::nullopt;
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The progress line on a terminal, rewritten in place.
class ProgressLine {
public:
    ProgressLine(DataCommandIo& io, const char* action) : io_(io), action_(action) {}
    ~ProgressLine() { clear(); }

    bool operator()(const data::BackupProgress& p)
    {
        if (io_.progress) {
            std::string text = p.step == data::BackupProgress::Step::Finishing ? std::string("仕上げ中…")
                               : std::string(p.step == data::BackupProgress::Step::Restore ? "復元中… " : action_);
            if (p.step != data::BackupProgress::Step::Finishing && p.tablesTotal > 0)
                text += " " + std::to_string(p.tablesDone) + "/" + std::to_string(p.tablesTotal) + " " + p.table;
            if (text != last_) {
                io_.err << "\r\x1b[K" << text << std::flush;
                last_ = text;
                shown_ = true;
            }
        }
        return !(io_.stopRequested && io_.stopRequested());
    }
    void clear()
    {
        if (shown_)
            io_.err << "\r\x1b[K" << std::flush;
        shown_ = false;
    }

private:
    DataCommandIo& io_;
    const char* action_;
    std::string last_;
    bool shown_ = false;
};

// The information file of a data set as it was, put back when the run fails.
class KeptStatus {
public:
    explicit KeptStatus(fs::path file) : file_(std::move(file)), bytes_(readFile(file_)) {}
    void putBack()
    {
        std::error_code ec;
        if (bytes_)
            platform::writeFileAtomic(file_, *bytes_);
        else
            fs::remove(file_, ec);
    }

private:
    fs::path file_;
    std::optional<std::string> bytes_;
};

class DataCommand {
public:
    DataCommand(DataCommandIo& io, const Options& options)
        : io_(io), options_(options), env_(LoadCommandEnvironment()), messages_(io.err),
          dm_(env_.sys, env_.files, messages_), info_(dm_, env_.sys.Mode)
    {
        dm_.SetDataSetStateWriter(&info_);
    }

    int run()
    {
        if (options_.command == "info")
            return info();
        folder_ = fs::absolute(options_.dataFolder).lexically_normal();
        file_ = fs::absolute(options_.file).lexically_normal();
        return options_.command == "backup" ? backup() : restore();
    }

private:
    fs::path database() const { return folder_ / env_.files.dataSetDatabase; }

    int fail(const std::string& text)
    {
        messages_.Show(data::DialogType::Error, text);
        return 2;
    }

    int failed(const data::TBackupRestoreThread& worker)
    {
        std::string text = worker.Message1();
        if (!worker.Message2().empty())
            text += "\r" + worker.Message2();
        // A signal also ends the engine's own work, which then fails first.
        if (!worker.Cancelled() && io_.stopRequested && io_.stopRequested())
            text += std::string("\r") + data::kMsgCancelled;
        return fail(text);
    }

    // A data set marked busy by another run: refused unless forced.
    bool refusedAsBusy()
    {
        const platform::IniFile ini(info_.IniFileOf(folder_));
        const int status = static_cast<int>(ini.readInteger(data::kSectionDataStatus, "STATUS", data::kDataStatusFree));
        if (status == data::kDataStatusUnknown || status == data::kDataStatusFree ||
            status == data::kDataStatusDamaged || options_.force)
            return false;
        std::string text = std::string("このデータは、") + data::TDataSentakuListCtl::GetDataStatusText(status) +
                           "のため処理が行えません。";
        const std::string who = ini.readString(data::kSectionDataStatus, "OPERATOR");
        if (!who.empty())
            text += "\r【オペレータ名】" + who;
        text += "\r前回、異常終了した場合は --force を付けて実行して下さい。";
        fail(text);
        return true;
    }

    // The newest data version major installed here; 0 when none is recorded.
    int newestDataMajor() const
    {
        data::SeihinVersionOptions o;
        o.baseKey = env_.info.RegKey;
        o.productWord = env_.info.ZaimuRegKey;
        const data::TSeihinVersionList versions(platform::RegistryStore(platform::registryStoreFile()), o);
        int newest = 0;
        for (const auto& v : versions.Items())
            newest = std::max(newest, v.Major);
        return newest > kBuiltInMajors ? newest : 0;
    }

    int backup()
    {
        if (!fs::is_regular_file(database()))
            return fail("データフォルダに会計データ(" + env_.files.dataSetDatabase + ")が見つかりません。\r" +
                        folder_.string());
        if (!fs::is_directory(file_.parent_path()))
            return fail("バックアップファイルの保存先フォルダがありません。\r" + file_.parent_path().string());
        if (refusedAsBusy())
            return 2;

        KeptStatus kept(info_.IniFileOf(folder_));
        data::TDataInfomationRec rec;
        if (!info_.GetDataInfoOfFolder(folder_, rec))
            return fail(data::kMsgBackupStopped);
        info_.SetDataStatus(folder_, kStatusSaving);

        data::TBackupRestoreThread worker(dm_);
        worker.Setup.mode = data::BackupRestoreMode::Backup;
        worker.Setup.databaseFile = database();
        worker.Setup.backupFile = file_;
        worker.Setup.writeInfo = true;
        worker.SetInfoFrom(rec);
        ProgressLine progress(io_, "バックアップ中…");
        worker.SetProgress(std::ref(progress));
        worker.Run();
        progress.clear();
        kept.putBack();
        if (!worker.Success())
            return failed(worker);
        std::error_code ec;
        io_.out << "バックアップを作成しました。\n"
                << file_.string() << " (" << fs::file_size(file_, ec) << " bytes)\n"
                << "会社名: " << rec.Shougou << "  会計期間: " << rec.Kishu << "～" << rec.Kimatu << '\n';
        return 0;
    }

    int restore()
    {
        if (!fs::is_directory(folder_))
            return fail("データフォルダがありません。\r" + folder_.string());
        if (refusedAsBusy())
            return 2;

        KeptStatus kept(info_.IniFileOf(folder_));
        const bool hadData = fs::exists(database());
        if (hadData)
            info_.SetDataStatus(folder_, kStatusRestoring);

        data::TBackupRestoreThread worker(dm_);
        worker.Setup.mode = data::BackupRestoreMode::Restore;
        worker.Setup.databaseFile = database();
        worker.Setup.backupFile = file_;
        worker.Setup.newestDataMajor = newestDataMajor();
        ProgressLine progress(io_, "復元中…");
        worker.SetProgress(std::ref(progress));
        worker.Run();
        progress.clear();
        kept.putBack();
        if (!worker.Success())
            return failed(worker);

        // The information file and the catalogue tell what the data set holds now.
        data::TDataInfomationRec rec;
        const bool read = info_.GetDataInfoOfFolder(folder_, rec);
        info_.SetDataStatus(folder_, data::kDataStatusFree);
        if (read) {
            info_.WriteIniFile(folder_, data::kSectionDataInfo, rec);
            info_.WriteIniValue(folder_, data::kSectionDataStatus, "UPDATE_LOCK", std::int64_t{rec.UpdateLock});
            updateCatalogue(rec);
        }
        io_.out << "データを復元しました。\n"
                << folder_.string() << '\n'
                << "会社名: " << rec.Shougou << "  会計期間: " << rec.Kishu << "～" << rec.Kimatu << '\n';
        return 0;
    }

    // The data set's catalogue row, when the installation has one: the
    // restored figures, and no damage mark.
    void updateCatalogue(const data::TDataInfomationRec& rec)
    {
        if (!fs::is_regular_file(env_.sys.LocalDataRoot / env_.files.systemDatabase) ||
            !dm_.fnAccDefConnected("", true))
            return;
        data::TDataSentakuListCtl list(dm_);
        data::TDataSentakuRec entry;
        if (list.GetDataListRecordOfPath(folder_, entry) == 1) {
            list.SetDataInfoToRecord(rec, entry);
            entry.DATA_STATUS = 0;
            if (!entry.IsMember())
                entry.GASSAN = static_cast<std::uint8_t>(rec.GassanKbn);
            list.UpdateDataListRecord(entry, false, true);
        }
    }

    int info()
    {
        const fs::path file = fs::absolute(options_.file).lexically_normal();
        if (!fs::is_regular_file(file))
            return fail(std::string(data::kMsgNotOurData) + "\r" + file.string());
        if (!data::LooksLikeEngineBackup(file))
            return fail(std::string(data::kMsgNotOurData) + "\r" + file.string());
        const auto block = data::ReadBackupInfoBlock(file, false);
        if (!block)
            return fail("このバックアップファイルには情報がありません。\r" + file.string());
        io_.out << "SHOUGOU=" << block->Shougou << '\n'
                << "KISHU=" << block->Kishu << '\n'
                << "KIMATU=" << block->Kimatu << '\n'
                << "SIWAKE=" << block->Siwake << '\n'
                << "TOTALSIWAKE=" << block->TotalSiwake << '\n'
                << "DATAVARSION=" << block->DataVersion << '\n'
                << "GASSAN=" << block->Gassan << '\n';
        return 0;
    }

    DataCommandIo& io_;
    Options options_;
    CommandEnvironment env_;
    StderrMessages messages_;
    data::TDM dm_;
    data::TDataInfomation info_;
    fs::path folder_;
    fs::path file_;
};

} // namespace

int RunDataCommand(const std::vector<std::string>& args, DataCommandIo& io)
{
    const auto options = parse(args, io.err);
    if (!options) {
        io.err << usage();
        return 2;
    }
    if (options->help) {
        io.out << usage();
        return 0;
    }
    DataCommand command(io, *options);
    return command.run();
}

} // namespace rendo::app
