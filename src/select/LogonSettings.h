#pragma once
// Settings of the logon window that ship in rendo.ini:
// the maintenance key that resets the administrator's password, and the
// password the administrator of a new installation has.

#include <filesystem>
#include <string>

namespace rendo::select {

struct LogonSettings {
    // A key combination in Qt's portable form ("Ctrl+Shift+F12"); empty: no reset.
    std::string AdminResetKey;
    // Never shown or logged.
    std::string AdminInstallPassword;

    // The reset needs both: a key without a password would blank the administrator's.
    bool AdminResetEnabled() const { return !AdminResetKey.empty() && !AdminInstallPassword.empty(); }
};

// Reads [Logon] of the rendo.ini of the program in programFolder (settings::
// ProgramSettingsFile); a missing file or key gives empty values.
LogonSettings LoadLogonSettings(const std::filesystem::path& programFolder);

} // namespace rendo::select
