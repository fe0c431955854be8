#include "app/ExportCommand.h"

#include "settings/AppInfo.h"
#include "settings/ClientSettingsFile.h"
#include "settings/ProductConstants.h"
#include "settings/ProgramSettings.h"
#include "settings/VersionText.h"
#include "data/DataInfomation.h"
#include "data/DataModule.h"
#include "export/HojinZeiGenkaDataExport.h"
#include "export/RunExport.h"
#include "platform/Folders.h"

#include <charconv>
#include <exception>
#include <optional>
#include <ostream>

namespace rendo::app {
namespace {

constexpr const char* kUsage =
    "usage: rendo-export --data-folder DIR --output FILE [--function-id N]\n"
    "\n"
    "Writes the intermediate file (Shift_JIS XML) of the depreciation schedules of the\n"
    "data set in DIR (DIR/dracc.fdb, opened locally) to FILE.\n"
    "\n"
    "  --data-folder DIR   folder of the data set\n"
    "  --output FILE       the file to write; a relative name is taken from the current folder\n"
    "  --function-id N     function id of a calling program (default: started by hand)\n"
    "  --help              this text\n"
    "\n"
    "Exit status: 0 file created, 1 export notice (no file), 2 failure (no file).\n"
    "Environment: RENDO_COMMON_APPDATA, RENDO_DOCUMENTS, RENDO_REGISTRY, TEMP.\n";

constexpr const char* kScheduleLabels[] = {"HJK160119 straight-line",  "HJK160219 declining-balance",
                                           "HJK160419 lease",          "HJK160619 deferred",
                                           "HJK160719 small-amount",   "HJK160819 lump-sum"};

// Messages of the data layer and the export, one box per paragraph on standard error.
class StderrMessages : public data::UserMessages {
public:
    explicit StderrMessages(std::ostream& err) : err_(err) {}
    void Show(data::DialogType, const std::string& text) override
    {
        std::string s = text;
        for (char& c : s)
            if (c == '\r')
                c = '\n';
        while (!s.empty() && s.back() == '\n')
            s.pop_back();
        err_ << s << '\n';
    }
    void RequestTerminate() override {}

private:
    std::ostream& err_;
};

struct Options {
    std::filesystem::path dataFolder;
    std::filesystem::path output;
    std::int32_t functionId = 0;
};

std::optional<Options> parse(const std::vector<std::string>& args, std::ostream& err, bool& help)
{
    Options o;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--help" || a == "-h") {
            help = true;
            return std::nullopt;
        }
        if (i + 1 >= args.size()) {
            err << "rendo-export: " << a << (a.rfind("--", 0) == 0 ? " needs a value" : ": unknown argument") << '\n';
            return std::nullopt;
        }
        const std::string& v = args[++i];
        if (a == "--data-folder") {
            o.dataFolder = v;
        } else if (a == "--output") {
            o.output = v;
        } else if (a == "--function-id") {
            const auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), o.functionId);
            if (ec != std::errc() || end != v.data() + v.size()) {
                err << "rendo-export: --function-id needs a whole number\n";
                return std::nullopt;
            }
        } else {
            err << "rendo-export: unknown argument " << a << '\n';
            return std::nullopt;
        }
    }
    if (o.dataFolder.empty() || o.output.empty()) {
        err << "rendo-export: --data-folder and --output are required\n";
        return std::nullopt;
    }
    return o;
}

std::filesystem::path below(const std::filesystem::path& root, const std::string& windowsSubPath)
{
    std::string sub = platform::toSlashes(windowsSubPath);
    sub.erase(0, sub.find_first_not_of('/'));
    return root / sub;
}

} // namespace

int RunExportCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err)
{
    bool help = false;
    const auto options = parse(args, err, help);
    if (help) {
        out << kUsage;
        return 0;
    }
    if (!options) {
        err << kUsage;
        return 2;
    }

    // The profile beside the program when there is one, else the standard edition.
    const auto programFile = platform::programFile();
    settings::TAppInfoRec info = settings::BuiltInAppInfo();
    if (settings::ReadAppInfo(programFile, info) != settings::kAppInfoRead)
        info = settings::BuiltInAppInfo();
    const settings::ProductConstants constants = LoadProfileConstants(info, settings::OemEditionFlag(info.OEM));
    const settings::ProgramSettings settings = settings::LoadProgramSettings(programFile.parent_path());

    data::TSystemDef sys;
    sys.Mode = data::DataMode::StandAlone;
    sys.GroupId = 10000;
    sys.ComputerName = platform::computerName();
    sys.OperatorName = platform::userName();
    sys.DataFolder = below(platform::commonAppDataFolder(), constants.DataSubPath);
    // The installation's database account, as the wizard would log on with it.
    settings::ClientSettingsFile(sys.DataFolder / (constants.ClientSettingsName + ".ini"), settings)
        .LoadModeSection(sys, data::DataMode::StandAlone);
    sys.ServerName.clear();
    if (sys.DbUser.empty())
        sys.DbUser = "SYSDBA";
    sys.LogFolder = sys.DataFolder / "log";
    std::error_code ec;
    std::filesystem::create_directories(sys.LogFolder, ec);  // without it failures are only shown, not logged

    StderrMessages messages(err);
    data::DatabaseFileNames files;
    files.systemDatabase = constants.SystemDatabaseFile;
    files.dataSetDatabase = constants.DataSetDatabaseFile;
    files.dataSetBackup = constants.DataSetBackupFile;
    data::TDM dm(sys, files, messages);
    dm.SetCipherKey(settings::LoadDataPasswordKey(programFile.parent_path()));
    data::TDataInfomation dataInfo(dm, sys.Mode);
    dm.SetDataSetStateWriter(&dataInfo);

    const std::filesystem::path folder = std::filesystem::absolute(options->dataFolder).lexically_normal();
    if (!std::filesystem::is_regular_file(folder / files.dataSetDatabase)) {
        err << "データフォルダに会計データ(" << files.dataSetDatabase << ")が見つかりません。\n" << folder.string() << '\n';
        return 2;
    }
    sys.DataPath = folder;
    if (!dm.fnAccDatConnected("", folder, true))
        return 2;

    struct Close {
        data::TDM& dm;
        std::filesystem::path folder;
        ~Close() { dm.AccDatDisconnect(folder, true, false); }
    } close{dm, folder};

    if (!dm.fnGetAccInfo())
        return 2;

    exporter::ExporterEnvironment env;
    env.programFile = programFile;
    env.commonAppDataFolder = platform::commonAppDataFolder();
    env.homeDir = info.ZaimuHomeDir.empty() ? settings::BuiltInAppInfo().ZaimuHomeDir : info.ZaimuHomeDir;
    env.registryFile = platform::registryStoreFile();
    env.registryBaseKey = info.RegKey;
    env.registryProductWord = info.ZaimuRegKey;
    const std::filesystem::path output = std::filesystem::absolute(options->output).lexically_normal();
    exporter::THojinZeiGenkaDataExport exp(env, output.string(), options->functionId, dm);
    exp.FExportFile = output.string();

    sys.DataVersion = dm.fnGetDataBaseVer();
    if (!settings::IsVersionAtLeast(sys.DataVersion, exp.FMinSourceVersion)) {
        messages.Show(data::DialogType::Error, "このプログラムで処理できるデータバージョンに達していません。\r"
                                               "データバージョン:" +
                                                   exp.FMinSourceVersion + "以降のデータを選択して下さい。");
        return 2;
    }

    // As leaving the data set page and the summary hand it to the exporter.
    const data::TACCINF& acc = dm.AccInf();
    exp.FDataFolder = folder;
    exp.FKomonsakiName = acc.SHOUGOU;
    exp.FFiscalYearNo = acc.NENDO;
    exp.FFiscalYearFrom = acc.KISHU;
    exp.FFiscalYearTo = acc.KIMATU;
    exp.FClosingDay = acc.SIME;
    exp.FStartCell = acc.StartCell;
    exp.FEndCell = acc.LastCell;
    exp.FLastCell = acc.LastCell;

    try {
        switch (exporter::RunExport(exp, platform::documentsFolder(), messages)) {
        case exporter::RunResult::Created:
            break;
        case exporter::RunResult::Notice:
            return 1;
        case exporter::RunResult::Failed:
            messages.Show(data::DialogType::Error, "中間ファイルの作成に失敗しました。\r");
            return 2;
        }
    } catch (const std::exception& e) {
        messages.Show(data::DialogType::Error, std::string("中間ファイルの作成に失敗しました。\r") + e.what());
        return 2;
    }

    out << "中間ファイルが作成されました。\n" << output.string() << '\n';
    for (int i = 0; i < exporter::kScheduleCount; ++i)
        out << "  " << kScheduleLabels[i] << ": " << exp.RowCounts()[i] << '\n';
    return 0;
}

} // namespace rendo::app
