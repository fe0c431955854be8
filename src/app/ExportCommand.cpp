#include "app/ExportCommand.h"

#include "app/CommandEnvironment.h"

#include "settings/AppInfo.h"
#include "settings/ProductConstants.h"
#include "settings/ProgramInfo.h"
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

std::string usage()
{
    return "Usage: rendo-export --data-folder DIR --output FILE [--function-id N]\n"
           "Writes the intermediate file (Shift_JIS XML) of the depreciation schedules of the\n"
           "data set in DIR (DIR/dracc.fdb, opened locally) to FILE. The data set is marked in\n"
           "use while it is open; FILE is replaced only once it has been written completely.\n"
           "Messages go to standard error.\n"
           "\n"
           "Options:\n"
           "  --data-folder DIR   folder of the data set\n"
           "  --output FILE       the file to write; a relative name is taken from the current folder\n"
           "  --function-id N     function id of a calling program (default: started by hand)\n"
           "  --help              print this text and exit\n"
           "  --version           print the version and exit\n"
           "\n"
           "Exit status:\n"
           "  0   the file was created\n"
           "  1   export notice, for example a data set without assets (no file)\n"
           "  2   failure (no file)\n"
           "\n" +
           settings::EnvironmentHelp({"RENDO_COMMON_APPDATA", "RENDO_DOCUMENTS", "RENDO_REGISTRY", "TEMP"}) + "\n" +
           settings::FilesHelp("AppInfo.ini, rendo.ini", "");
}

constexpr const char* kScheduleLabels[] = {"HJK160119 straight-line",  "HJK160219 declining-balance",
                                           "HJK160419 lease",          "HJK160619 deferred",
                                           "HJK160719 small-amount",   "HJK160819 lump-sum"};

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

} // namespace

int RunExportCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err)
{
    bool help = false;
    const auto options = parse(args, err, help);
    if (help) {
        out << usage();
        return 0;
    }
    if (!options) {
        err << usage();
        return 2;
    }

    CommandEnvironment installation = LoadCommandEnvironment();
    const auto& programFile = installation.programFile;
    const settings::TAppInfoRec& info = installation.info;
    data::TSystemDef& sys = installation.sys;
    const data::DatabaseFileNames& files = installation.files;
    StderrMessages messages(err);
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
