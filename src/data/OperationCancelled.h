#pragma once
// Thrown from a progress callback to stop a long database operation; the
// operation removes what it had begun and lets it through unreported.

#include <stdexcept>

namespace rendo::data {

class OperationCancelled : public std::runtime_error {
public:
    OperationCancelled() : std::runtime_error("cancelled") {}
};

} // namespace rendo::data
