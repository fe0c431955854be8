#pragma once
// The client settings file: per connection mode, where the database server
// is, where the data lives and which database account to use. Its format is
// shared with the source product, so the password stays in the clear there;
// the file is kept readable by its owner only.

#include "settings/ProgramSettings.h"
#include "settings/Environment.h"

#include <filesystem>

namespace rendo::settings {

class ClientSettingsFile {
public:
    ClientSettingsFile(std::filesystem::path file, ProgramSettings defaults);

    const std::filesystem::path& path() const { return file_; }

    // Writes a complete file from `sys`; false when it cannot be written.
    bool FirstSetup(TSystemDef& sys) const;
    // Writes the section of sys.Mode ("LOCAL" or "SERVER").
    bool SaveModeSection(const TSystemDef& sys) const;
    // Reads "LOCAL" (stand-alone) or "SERVER" into `sys`; a missing file gives the defaults.
    bool LoadModeSection(TSystemDef& sys, DataMode mode) const;
    // Remembers the last chosen connection mode (values below 3 only).
    bool SaveLastMode(int mode) const;
    int LastMode() const;

private:
    std::filesystem::path file_;
    ProgramSettings defaults_;
};

} // namespace rendo::settings
