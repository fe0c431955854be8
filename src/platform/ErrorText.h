#pragma once
// What a failure of the system says to the user: a Japanese sentence of our
// own, then the system's reason in the words of the user's locale. Our own
// English texts never reach a message box; they go to standard error for
// whoever supports the user.

#include <exception>
#include <filesystem>
#include <string>
#include <system_error>

namespace rendo::platform {

// The system's words for `code` (strerror in the locale's language for the
// system's error numbers).
std::string SystemReason(const std::error_code& code);

// A Japanese text for `e`: a file operation names its path(s) and reason,
// another system error its reason, lack of memory says so, a message of
// ours already in Japanese stays as it is, anything else is an unexpected
// error. "\r" breaks lines.
std::string ErrorText(const std::exception& e);

// The same for a failure while writing `file`: names the file and the reason.
std::string WriteErrorText(const std::exception& e, const std::filesystem::path& file);

} // namespace rendo::platform
