#pragma once

#include <stdexcept>

namespace ovelin {

/// What every failing host call throws, having changed nothing. The message is Chinese and fit to show.
class HostError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

}  // namespace ovelin
