/*
 * Creates the numbered member folders and member databases of a demo combined data set through the
 * product's own data-set controls. A stand-alone system definition and the product's database file
 * names feed the database module. The information, list and combination controls are then built on
 * that module, in that order. Messages the module would show are collected and appended to the
 * error when a member cannot be created.
 */
#include "demo/DemoCombinedDataSet.h"

#include "data/DataInfomation.h"
#include "data/DataModule.h"
#include "data/DataSentakuListCtl.h"
#include "data/GassanDataCtl.h"

#include <cstdio>

namespace fs = std::filesystem;

namespace rendo::demo {
namespace {

// What the database module would show, kept for the error.
class CollectedMessages : public data::UserMessages {
public:
    // Joins each message on its own line, with no leading newline before the first, so the error
    // lists them in order. The dialog type is ignored.
    void Show(data::DialogType, const std::string& text) override { text_ += (text_.empty() ? "" : "\n") + text; }
    void RequestTerminate() override {}
    const std::string& text() const { return text_; }

private:
    std::string text_;
};

} // namespace

std::vector<fs::path> memberFolders(const Company& c, const fs::path& finalFolder)
{
    std::vector<fs::path> out;
    for (int i = 1; i <= c.t->members; ++i) {
        char name[16];
        // Three-digit, zero-padded names: member 1 is "001" and member 12 is "012".
        std::snprintf(name, sizeof name, "%03d", i);
        out.push_back(finalFolder / name);
    }
    return out;
}

void writeMembers(const fs::path& folder, const Company& c, const settings::ProductConstants& constants,
                  const DemoOptions& options, const fs::path& logFolder)
{
    data::TSystemDef sys;
    sys.Mode = data::DataMode::StandAlone;
    sys.DbUser = options.settings.DefaultDbUser;
    sys.DbPassword = options.settings.DefaultDbPassword;
    sys.LogFolder = logFolder;
    sys.GroupId = kDemoGroupId;
    data::DatabaseFileNames files;
    files.systemDatabase = constants.SystemDatabaseFile;
    files.dataSetDatabase = constants.DataSetDatabaseFile;
    files.dataSetBackup = constants.DataSetBackupFile;
    CollectedMessages messages;
    data::TDM dm(sys, files, messages);
    data::TDataInfomation info(dm, sys.Mode);
    dm.SetDataSetStateWriter(&info);
    data::TDataSentakuListCtl list(dm);
    data::TGassanDataCtl gassan(dm, list, info);
    gassan.SetFolder(folder);
    for (int i = 0; i < c.t->members; ++i)
        if (!gassan.CreateMember(""))
            throw DemoInstallationError("the member of " + c.name + " cannot be made: " + messages.text());
}

} // namespace rendo::demo
