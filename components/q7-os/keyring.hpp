#pragma once

#include "q7-base/error.hpp"

#include <optional>
#include <stop_token>
#include <string>
#include <vector>

namespace q7::os {

/// One program's secrets in the desktop's keyring, the Secret Service. A call may wait while the desktop asks the user
/// to unlock it. A keyring that stays locked or fails is an error with the reason `keyring`, never a missing secret.
class Keyring {
public:
    /// Whether the session has such a service, running or ready to be started. Starts and unlocks nothing.
    static bool is_available();

    explicit Keyring(std::string program, std::stop_token stop = {})
        : program_(std::move(program)), stop_(std::move(stop))
    {
    }

    Result<std::optional<std::string>> read(const std::string& name) const;
    Result<void> write(const std::string& name, const std::string& secret) const;
    /// Whether there was one.
    Result<bool> remove(const std::string& name) const;
    Result<std::vector<std::string>> names() const;

private:
    std::string program_;
    std::stop_token stop_;
};

} // namespace q7::os
