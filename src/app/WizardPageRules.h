#pragma once
// The rules of leaving the data set page and the output file page, below
// the window: what the chosen data set hands to the exporter, and whether
// an output path may be used.

#include "data/AccInf.h"
#include "data/DateTime.h"

#include <cstdint>
#include <filesystem>
#include <string>

namespace rendo::exporter {
class TComDataExport;
}

namespace rendo::app {

// What leaving the data set page hands to the exporter.
struct DataSetParameters {
    std::filesystem::path dataFolder;
    std::string companyName;
    std::int32_t fiscalTerm = 0;
    data::DateTime periodStart;
    data::DateTime periodEnd;
    std::int32_t closingDay = 99;
    std::int32_t startCell = 0;
    std::int32_t endCell = 0;
    std::int32_t lastCell = 0;
    // Consumption tax: 0 税込み, 1 税抜き; the simplified-tax setting and the
    // business category of simplified taxation.
    std::int32_t taxKind = 0;
    std::int32_t simplifiedTax = 0;
    std::int32_t taxBusiness = 0;
    // Sales tax by accumulation; always starts cleared.
    std::int32_t accumulation = 0;
    std::int32_t entityKind = 0;   // 1 法人, 2 個人, 3 医療法人
    std::int32_t businessKind = 0; // the code type
    std::int32_t incomeKind = 0;   // 1 営業, 2 その他, 3 不動産, 4 農業; 0 not an individual
    std::int32_t stgValue = 0;
};

// 0 for a corporation; an individual is 1 (営業), 3 with business kind 2
// (不動産), 4 with business kind 4 (農業).
std::int32_t IncomeKindOf(std::int32_t entityKind, std::int32_t businessKind);

DataSetParameters DataSetParametersOf(const data::TACCINF& acc, const std::filesystem::path& dataFolder);

// Writes the parameters into the exporter's fields.
void HandToExporter(const DataSetParameters& p, exporter::TComDataExport& exporter);

enum class OutputPathProblem {
    None,
    NoFileName,      // empty, or a folder without a file name
    SystemDriveRoot, // directly in the root of the system drive
};

// `systemDrive` is the drive the system lives on ("/" here); the root rule
// applies from platform major version 6 on.
OutputPathProblem CheckOutputPath(const std::string& path, const std::string& systemDrive, int platformMajorVersion);

// Whether `file` can be written at all: its folder exists and takes files,
// and the name is not a folder. Asked on leaving the output page, so that a
// typing error never reaches 完了. Empty when it can, else the message.
std::string OutputFolderRefusal(const std::filesystem::path& file);

} // namespace rendo::app
