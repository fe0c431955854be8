/*
 * Reads and writes the client settings file through platform::IniFile, with one section per
 * connection mode: "LOCAL" for stand-alone and "SERVER" for every other mode. An "APPLICATION"
 * section holds the window geometry and the last connection mode. Each method opens the file again
 * and touches only its own keys. Writes are saved with owner read and write permission only.
 */
#include "settings/ClientSettingsFile.h"

#include "platform/AsciiCase.h"
#include "platform/Folders.h"
#include "platform/IniFile.h"

#include <exception>
#include <string>

namespace rendo::settings {
namespace {

constexpr auto kOwnerOnly = std::filesystem::perms::owner_read | std::filesystem::perms::owner_write;

// Flags are stored as the words YES and NO, and the loaders compare them after upper-casing, so a
// hand-written "yes" also reads as true.
const char* yesNo(bool b) { return b ? "YES" : "NO"; }

const char* sectionOf(DataMode mode) { return mode == DataMode::StandAlone ? "LOCAL" : "SERVER"; }

void writeRecordKeys(platform::IniFile& ini, const char* section, const TSystemDef& sys)
{
    ini.writeString(section, "GOGLOBAL", yesNo(sys.GoGlobal));
    ini.writeString(section, "GROUP", yesNo(sys.GroupMode));
    ini.writeString(section, "SYSDIR", sys.LocalDataRoot.string());
    ini.writeString(section, "USER", sys.DbUser);
    ini.writeString(section, "PASSWORD", sys.DbPassword);
}

// Turns a failed save into false for the callers' boolean results. Only exceptions derived from
// std::exception are caught.
bool saveOwnerOnly(const platform::IniFile& ini)
{
    try {
        ini.save(kOwnerOnly);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

} // namespace

ClientSettingsFile::ClientSettingsFile(std::filesystem::path file, ProgramSettings defaults)
    : file_(std::move(file)), defaults_(std::move(defaults))
{
}

bool ClientSettingsFile::FirstSetup(TSystemDef& sys) const
{
    // A stand-alone setup has no server, so the host name is cleared in the caller's record as
    // well as in the file.
    if (sys.Mode == DataMode::StandAlone)
        sys.ServerName.clear();

    platform::IniFile ini(file_);
    // Dropping these sections discards earlier database and main-window state, so the rewrite
    // starts from the fixed geometry and connection mode 0 below.
    ini.eraseSection("DATABASE");
    ini.eraseSection("MAINFORM");
    ini.writeString("APPLICATION", "TOP", "0");
    ini.writeString("APPLICATION", "LEFT", "0");
    ini.writeString("APPLICATION", "WIDTH", "1024");
    ini.writeString("APPLICATION", "HEIGHT", "738");
    ini.writeString("APPLICATION", "CONNECT", "0");

    ini.writeString("LOCAL", "HOSTNAME", sys.ServerName);
    writeRecordKeys(ini, "LOCAL", sys);

    ini.writeString("SERVER", "HOSTNAME", "");
    ini.writeString("SERVER", "GOGLOBAL", "NO");
    ini.writeString("SERVER", "GROUP", "NO");
    ini.writeString("SERVER", "SYSDIR", "");
    ini.writeString("SERVER", "USER", sys.DbUser);
    ini.writeString("SERVER", "PASSWORD", sys.DbPassword);
    return saveOwnerOnly(ini);
}

bool ClientSettingsFile::SaveModeSection(const TSystemDef& sys) const
{
    const char* section = sectionOf(sys.Mode);
    platform::IniFile ini(file_);
    ini.writeString(section, "HOSTNAME", sys.ServerName);
    writeRecordKeys(ini, section, sys);
    return saveOwnerOnly(ini);
}

bool ClientSettingsFile::LoadModeSection(TSystemDef& sys, DataMode mode) const
{
    const char* section = sectionOf(mode);
    const platform::IniFile ini(file_);
    sys.ServerName = ini.readString(section, "HOSTNAME");
    // GROUP is not read here, and GroupMode is always reset to false at the end.
    sys.GoGlobal = platform::upperAscii(ini.readString(section, "GOGLOBAL", "NO")) == "YES";
    // Paths keep their letter case here: unlike the source product's file
    // system, ours tells "DATA" from "data".
    sys.LocalDataRoot = platform::toSlashes(ini.readString(section, "SYSDIR"));
    // Falls back to the program defaults when the key is missing, then normalises case, so "Admin"
    // and "Secret" load as "ADMIN" and "secret".
    sys.DbUser = platform::upperAscii(ini.readString(section, "USER", defaults_.DefaultDbUser));
    sys.DbPassword = platform::lowerAscii(ini.readString(section, "PASSWORD", defaults_.DefaultDbPassword));
    sys.GroupMode = false;
    return true;
}

bool ClientSettingsFile::SaveLastMode(int mode) const
{
    // Only 0, 1 and 2 are stored; any other value leaves the file untouched.
    if (mode < 0 || mode >= 3)
        return false;
    platform::IniFile ini(file_);
    ini.writeString("APPLICATION", "CONNECT", std::to_string(mode));
    return saveOwnerOnly(ini);
}

int ClientSettingsFile::LastMode() const
{
    // A missing key reads as mode 0, the value FirstSetup writes.
    return platform::IniFile(file_).readInteger("APPLICATION", "CONNECT", 0);
}

} // namespace rendo::settings
