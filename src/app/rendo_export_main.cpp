#include "app/ExportCommand.h"
#include "settings/ProgramInfo.h"

#include <iostream>

int main(int argc, char** argv)
{
    if (rendo::settings::AnswerVersion("rendo-export", argc, argv, std::cout))
        return 0;
    return rendo::app::RunExportCommand({argv + 1, argv + argc}, std::cout, std::cerr);
}
