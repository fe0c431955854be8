/*
 * Answers --version and builds the plain-text help sections on environment variables and file
 * locations. Both help sections go through helpTable, which aligns the terms in one column and
 * their texts in a second.
 */
#include "settings/ProgramInfo.h"

#include <algorithm>
#include <ostream>
#include <vector>

namespace rendo::settings {

std::string_view ProductVersion()
{
    // RENDO_PRODUCT_VERSION and RENDO_DESKTOP_ENTRY_ID are macros that must be defined when the
    // program is built.
    return RENDO_PRODUCT_VERSION;
}

std::string_view DesktopEntryId()
{
    return RENDO_DESKTOP_ENTRY_ID;
}

bool AnswerVersion(std::string_view program, int argc, const char* const* argv, std::ostream& out)
{
    // Only an exact "--version" as the first argument counts; later arguments are not looked at.
    if (argc < 2 || std::string_view(argv[1]) != "--version")
        return false;
    out << program << " (rendo) " << ProductVersion() << '\n';
    return true;
}

namespace {

struct HelpRow {
    std::string_view term;
    // Lines after the first are continued below it.
    std::string_view text;
};

// A titled paragraph of terms and their texts in two columns.
std::string helpTable(std::string_view title, const std::vector<HelpRow>& rows)
{
    std::size_t width = 0;
    for (const HelpRow& r : rows)
        width = std::max(width, r.term.size());
    // Every text starts after two spaces, the longest term and three spaces. For "TEMP" and
    // "RENDO_LOCK_DIR" the width is 14, so texts and their continued lines start after 19 spaces,
    // and "TEMP" is padded with 13.
    const std::string indent(2 + width + 3, ' ');
    std::string text(title);
    text += ":\n";
    for (const HelpRow& r : rows) {
        text += "  ";
        text += r.term;
        text.append(width + 3 - r.term.size(), ' ');
        for (char c : r.text) {
            text += c;
            if (c == '\n')
                text += indent;
        }
        text += '\n';
    }
    return text;
}

// Every variable a program reads, once.
constexpr HelpRow kVariables[] = {
    {"RENDO_COMMON_APPDATA", "all-users data root (default /var/lib/rendo)"},
    {"RENDO_DOCUMENTS", "the user's documents folder (default: the XDG documents\nfolder, else $HOME)"},
    {"RENDO_REGISTRY", "the registry store (default: registry.ini in the all-users\ndata root)"},
    {"RENDO_LOCK_DIR", "folder of the process locks (default\n$XDG_RUNTIME_DIR/rendo-locks)"},
    {"RENDO_CALLER_DIR", "folder of the calling program's endpoints (default\n$XDG_RUNTIME_DIR)"},
    {"TEMP", "temporary folder"},
    {"RENDO_WIZARD_OPERATOR", "for demonstrations: log this operator on at the first\nshowing instead of the logon window"},
    {"RENDO_WIZARD_PASSWORD", "the password of RENDO_WIZARD_OPERATOR"},
};

} // namespace

std::string EnvironmentHelp(std::initializer_list<std::string_view> variables)
{
    std::vector<HelpRow> rows;
    for (std::string_view name : variables) {
        // A name without a description still shows, so that it is noticed.
        HelpRow row{name, ""};
        // Rows follow the order of `variables`, and a name given twice is shown twice.
        for (const HelpRow& v : kVariables)
            if (v.term == name)
                row = v;
        rows.push_back(row);
    }
    return helpTable("Environment", rows);
}

std::string FilesHelp(std::string_view settingsFiles, std::string_view dataFiles)
{
    std::vector<HelpRow> rows = {
        {settingsFiles, "beside the program, else in /etc/rendo\n(PREFIX/etc/rendo for an installation outside /usr)"}};
    // The data-file row is left out when no data-file name is given.
    if (!dataFiles.empty())
        rows.push_back({dataFiles, "beside the program, else in PREFIX/share/rendo"});
    return helpTable("Files", rows);
}

} // namespace rendo::settings
