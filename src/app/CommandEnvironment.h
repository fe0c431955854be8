#pragma once
// What the command-line tools share: the installation as the wizard would
// find it in stand-alone mode (profile, product constants, program
// settings, the database account of the client settings file, the log
// folder), and the data layer's messages on standard error.

#include "data/DataModule.h"
#include "data/SystemDef.h"
#include "data/UserMessages.h"
#include "settings/AppInfo.h"
#include "settings/ProductConstants.h"
#include "settings/ProgramSettings.h"

#include <filesystem>
#include <ostream>
#include <string>

namespace rendo::app {

struct CommandEnvironment {
    std::filesystem::path programFile;
    settings::TAppInfoRec info;
    settings::ProductConstants constants;
    settings::ProgramSettings settings;
    data::TSystemDef sys;
    data::DatabaseFileNames files;
};

// The installation below RENDO_COMMON_APPDATA (or the all-users folder),
// read as a stand-alone installation; the log folder is created.
CommandEnvironment LoadCommandEnvironment();

// Each message as one paragraph on standard error, its "\r" as line breaks.
class StderrMessages : public data::UserMessages {
public:
    explicit StderrMessages(std::ostream& err) : err_(err) {}
    void Show(data::DialogType type, const std::string& text) override;
    void RequestTerminate() override {}

private:
    std::ostream& err_;
};

} // namespace rendo::app
