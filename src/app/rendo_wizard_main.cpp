// The linkage wizard, with the source product's logon and data selection
// dialogs plugged into its framework slots.

#include "settings/FrameworkHooks.h"
#include "app/WizardProgram.h"
#include "select/DataSentakuBox.h"
#include "select/LogonBox.h"

#include <QApplication>

int main(int argc, char** argv)
{
    rendo::select::RegisterDataSentakuBox();
    rendo::settings::SetLogonHook(
        [](rendo::data::TDM& dm) { return rendo::select::RunLogon(dm, QApplication::activeWindow()); });
    return rendo::app::WizardMain(argc, argv);
}
