#include "settings/ProgramInfo.h"

#include <algorithm>
#include <ostream>

namespace rendo::settings {

std::string_view ProductVersion()
{
    return RENDO_PRODUCT_VERSION;
}

std::string_view DesktopEntryId()
{
    return RENDO_DESKTOP_ENTRY_ID;
}

bool AnswerVersion(std::string_view program, int argc, const char* const* argv, std::ostream& out)
{
    if (argc < 2 || std::string_view(argv[1]) != "--version")
        return false;
    out << program << " (rendo) " << ProductVersion() << '\n';
    return true;
}

std::string FilesHelp(std::string_view settingsFiles, std::string_view dataFiles)
{
    // Names and their places in two columns, the places starting at `column`.
    const std::size_t column = std::max(settingsFiles.size(), dataFiles.size()) + 5;
    const auto row = [column](std::string_view names, std::string_view place) {
        std::string line = "  ";
        line += names;
        line.append(column - 2 - names.size(), ' ');
        line += place;
        return line + '\n';
    };
    std::string text = "Files:\n";
    text += row(settingsFiles, "beside the program, else in /etc/rendo");
    text += row("", "(PREFIX/etc/rendo for an installation outside /usr)");
    if (!dataFiles.empty())
        text += row(dataFiles, "beside the program, else in PREFIX/share/rendo");
    return text;
}

} // namespace rendo::settings
