/*
 * Keeps the name-to-factory registry of parameter dialogs and the hook slots as function-local
 * statics. Each is therefore created on first use, so registration from other start-up code does
 * not depend on initialisation order.
 */
#include "settings/FrameworkHooks.h"

#include <map>

namespace rendo::settings {
namespace {

std::map<QString, ParamFormFactory>& registry()
{
    static std::map<QString, ParamFormFactory> forms;
    return forms;
}

} // namespace

bool RegisterParamForm(const QString& name, ParamFormFactory factory)
{
    if (name.isEmpty() || !factory)
        return false;
    // emplace keeps an existing entry, so a second registration of a name fails and the first
    // factory stays.
    return registry().emplace(name, std::move(factory)).second;
}

bool UnregisterParamForm(const QString& name)
{
    return registry().erase(name) > 0;
}

ParamFormFactory FindParamForm(const QString& name)
{
    const auto it = registry().find(name);
    return it == registry().end() ? ParamFormFactory() : it->second;
}

ScopedParamForm::ScopedParamForm(QString name, ParamFormFactory factory) : name_(std::move(name))
{
    registered_ = RegisterParamForm(name_, std::move(factory));
}

ScopedParamForm::~ScopedParamForm()
{
    // Only a registration this object made is removed, so a failed duplicate never unregisters
    // another owner's dialog.
    if (registered_)
        UnregisterParamForm(name_);
}

FrameworkHooks& frameworkHooks()
{
    static FrameworkHooks hooks;
    return hooks;
}

namespace {
LogonHookFn& logonSlot()
{
    static LogonHookFn hook;
    return hook;
}
} // namespace

void SetLogonHook(LogonHookFn hook)
{
    logonSlot() = std::move(hook);
}

const LogonHookFn& logonHook()
{
    return logonSlot();
}

} // namespace rendo::settings
