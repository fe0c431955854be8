#pragma once
// The process-wide slots through which the dialogs of the data selection
// reach the program that hosts them, the registry of dialogs opened by
// name, and the place where the logon dialog plugs in. The main window
// installs the three hooks while it lives; dialogs register at start-up.

#include <QString>
#include <QStringList>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

class QWidget;

namespace rendo::data {
class TDM;
}

namespace rendo::settings {

// A dialog opened by its registered name with text arguments.
class IParamForm {
public:
    virtual ~IParamForm() = default;
    // "Name=value" lines; the host appends "FormStyle=2" for a modal call.
    virtual void SetParams(const QStringList& params) = 0;
    // The dialog's result: 1 when the user confirmed a choice.
    virtual int Execute(bool modal) = 0;
};

// Makes the dialog; `owner` is the window it belongs to (may be null).
// Answering null counts as a dialog that could not be made.
using ParamFormFactory = std::function<std::unique_ptr<IParamForm>(QWidget* owner)>;

// Adds the dialog unless the name is empty or already taken; answers
// whether it was added.
bool RegisterParamForm(const QString& name, ParamFormFactory factory);
// Removes a registration (for tests); answers whether there was one.
bool UnregisterParamForm(const QString& name);
// The factory of a name, or an empty function.
ParamFormFactory FindParamForm(const QString& name);

// Registers for one scope and removes the registration again.
class ScopedParamForm {
public:
    ScopedParamForm(QString name, ParamFormFactory factory);
    ~ScopedParamForm();
    ScopedParamForm(const ScopedParamForm&) = delete;
    ScopedParamForm& operator=(const ScopedParamForm&) = delete;

private:
    QString name_;
    bool registered_ = false;
};

// --- The three framework hooks ---------------------------------------------
// Asks the host; the wizard answers 0 to every request.
using HostQueryHookFn = std::function<int(int request, const QString& text)>;
// Opens a registered dialog: (name, mode, argument lines joined with "\r").
// Mode 1 is modal. -1 when nothing was opened.
using OpenFormHookFn = std::function<int(const QString& name, int mode, const QString& arguments)>;
// Validates a data set's database and marks a damaged one; true when sound.
using DataCheckHookFn =
    std::function<bool(const std::string& server, const std::filesystem::path& folder, bool quiet)>;

struct FrameworkHooks {
    HostQueryHookFn HostQueryHook;
    OpenFormHookFn OpenFormHook;
    DataCheckHookFn DataCheckHook;
};

// The installed hooks; empty functions when none is installed.
FrameworkHooks& frameworkHooks();

// --- Logon -----------------------------------------------------------------
// Shows the logon and answers whether the operator logged on (the system
// database attached, the operator recorded in the system record). The
// logon dialog installs it; without one the logon fails.
using LogonHookFn = std::function<bool(data::TDM& dm)>;
void SetLogonHook(LogonHookFn hook);
const LogonHookFn& logonHook();

} // namespace rendo::settings
