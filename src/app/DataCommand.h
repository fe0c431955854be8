#pragma once
// rendo-data: backs up and restores the data sets of a stand-alone
// installation from the command line, for an office's nightly job, through
// the same worker the data selection dialogs use; and prints what a backup
// file holds.

#include <functional>
#include <iosfwd>
#include <string>
#include <vector>

namespace rendo::app {

struct DataCommandIo {
    std::ostream& out;
    std::ostream& err;
    // Standard error is a terminal: progress goes there.
    bool progress = false;
    // A signal asked the tool to stop; checked while the work runs.
    std::function<bool()> stopRequested;
};

// Exit status: 0 done, 2 failed (the reason in Japanese on standard error).
int RunDataCommand(const std::vector<std::string>& args, DataCommandIo& io);

} // namespace rendo::app
