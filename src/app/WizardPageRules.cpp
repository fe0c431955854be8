#include "app/WizardPageRules.h"

#include "export/ComDataExport.h"
#include "platform/ErrorText.h"

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace rendo::app {
namespace {

std::string withTrailingSlash(std::string s)
{
    if (s.empty() || s.back() != '/')
        s += '/';
    return s;
}

bool isBlank(const std::string& s)
{
    return s.find_first_not_of(" \t\r\n") == std::string::npos;
}

} // namespace

std::int32_t IncomeKindOf(std::int32_t entityKind, std::int32_t businessKind)
{
    if (entityKind != data::kDataTypeIndividual)
        return 0;
    if (businessKind == 2)
        return 3;
    if (businessKind == 4)
        return 4;
    return 1;
}

DataSetParameters DataSetParametersOf(const data::TACCINF& acc, const std::filesystem::path& dataFolder)
{
    DataSetParameters p;
    p.dataFolder = dataFolder;
    p.companyName = acc.SHOUGOU;
    p.fiscalTerm = acc.NENDO;
    p.periodStart = acc.KISHU;
    p.periodEnd = acc.KIMATU;
    p.closingDay = acc.SIME;
    p.startCell = acc.StartCell;
    p.endCell = acc.LastCell;
    p.lastCell = acc.LastCell;
    p.taxKind = acc.CALCU;
    p.simplifiedTax = acc.TAXKANNI;
    p.taxBusiness = acc.TAXJIGYOU;
    p.accumulation = 0;
    p.entityKind = acc.DATATYPE;
    p.businessKind = acc.CODETYPE;
    p.incomeKind = IncomeKindOf(acc.DATATYPE, acc.CODETYPE);
    return p;
}

void HandToExporter(const DataSetParameters& p, exporter::TComDataExport& e)
{
    e.FDataFolder = p.dataFolder;
    e.FKomonsakiName = p.companyName;
    e.FFiscalYearNo = p.fiscalTerm;
    e.FFiscalYearFrom = p.periodStart;
    e.FFiscalYearTo = p.periodEnd;
    e.FClosingDay = p.closingDay;
    e.FStartCell = p.startCell;
    e.FEndCell = p.endCell;
    e.FLastCell = p.lastCell;
    e.FTaxChoice = p.taxKind;
    e.FKazeiFlag = p.simplifiedTax;
    e.FUriageFlag = p.accumulation;
    e.FHoujinKojin = p.entityKind;
    e.FSyotokuSyurui = p.incomeKind;
}

OutputPathProblem CheckOutputPath(const std::string& path, const std::string& systemDrive, int platformMajorVersion)
{
    if (isBlank(path))
        return OutputPathProblem::NoFileName;
    const std::filesystem::path file = std::filesystem::path(path).lexically_normal();
    const std::string name = file.filename().string();
    if (name.empty() || name == "." || name == "..")
        return OutputPathProblem::NoFileName;
    if (platformMajorVersion >= 6 && file.has_parent_path() &&
        withTrailingSlash(file.parent_path().string()) == withTrailingSlash(systemDrive))
        return OutputPathProblem::SystemDriveRoot;
    return OutputPathProblem::None;
}

std::string OutputFolderRefusal(const std::filesystem::path& given)
{
    namespace fs = std::filesystem;
    const auto refuse = [](const std::string& text, const fs::path& path) { return text + "\r" + path.string(); };
    const auto reason = [](int error) { return platform::SystemReason(std::error_code(error, std::generic_category())); };
    std::error_code ec;
    const fs::path file = fs::absolute(given, ec).lexically_normal();
    if (ec)
        return refuse("中間ファイルの保存先を確認できません(" + reason(ec.value()) + ")。", given);
    const fs::path folder = file.parent_path();
    struct stat st {};
    if (::stat(folder.c_str(), &st) != 0 && errno != ENOENT && errno != ENOTDIR)
        return refuse("中間ファイルの保存先を確認できません(" + reason(errno) + ")。", folder);
    if (!S_ISDIR(st.st_mode))
        return refuse("中間ファイルを保存するフォルダがありません。", folder);
    if (::access(folder.c_str(), W_OK | X_OK) != 0)
        return refuse("中間ファイルを保存するフォルダに書き込めません(" + reason(errno) + ")。", folder);
    if (::stat(file.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
        return refuse("中間ファイルとして指定された名前はフォルダです。ファイル名を指定して下さい。", file);
    return {};
}

} // namespace rendo::app
