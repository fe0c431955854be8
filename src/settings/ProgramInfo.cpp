#include "settings/ProgramInfo.h"

#include <ostream>

namespace rendo::settings {

std::string_view ProductVersion()
{
    return RENDO_PRODUCT_VERSION;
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
    std::string text = "Files:\n  ";
    text += settingsFiles;
    text += "\n      beside the program, else in /etc/rendo (an installation outside /usr:\n"
            "      PREFIX/etc/rendo).\n";
    if (!dataFiles.empty()) {
        text += "  ";
        text += dataFiles;
        text += "\n      beside the program, else in PREFIX/share/rendo.\n";
    }
    return text;
}

} // namespace rendo::settings
