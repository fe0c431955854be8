#pragma once
// The Japanese text of a failure that reaches the user without a report of
// the database layer: a database error with the engine's own words, any
// other as the platform describes it.

#include <exception>
#include <string>

namespace rendo::data {

std::string UserErrorText(const std::exception& e);

} // namespace rendo::data
