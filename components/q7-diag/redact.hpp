#pragma once

#include "q7-base/regex.hpp"

#include <optional>
#include <string>
#include <utility>
#include <vector>

// Personal data leaves no text that goes out: home folder, account and computer names, the data folder, addresses,
// credentials and keys, e-mail addresses, and the names of players, servers and worlds become fixed tokens.

namespace q7::diag {

/// A value as found, and the token that replaces it.
using PrivateNames = std::vector<std::pair<std::string, std::string>>;

/// Built once for one text or report, then only read: any thread may use it.
class Redactor {
public:
    /// Without folders or names of this machine.
    Redactor(std::optional<std::string> home, std::optional<std::string> user);

    /// The home folder, account and host names of this process.
    static Redactor from_system();

    /// Replaces an earlier one; a path shorter than 4 bytes changes nothing.
    Redactor& set_data_dir(std::string_view path);
    /// Longer than 2 characters and no common word, else ignored.
    Redactor& add_literal(std::string_view text, std::string_view token);

    /// The names of players, servers and worlds that the text gives away, with the account names in its paths.
    PrivateNames find_names(std::string_view text) const;
    std::string redact(std::string_view text, const PrivateNames& names) const;
    /// Both, with the literals added after the names found.
    std::string redact_log(std::string_view text) const;

    const PrivateNames& literals() const { return literals_; }

private:
    /// With the expressions that occur in the text, found by one search for all of them.
    PrivateNames find_names(std::string_view text, const std::vector<bool>& present) const;
    std::string redact(std::string_view text, const PrivateNames& names, const std::vector<bool>& present) const;

    std::optional<std::string> home_;
    std::optional<std::string> user_;
    std::optional<std::string> data_dir_;
    PrivateNames literals_;
};

/// Adds a found name unless it is short, a common or token word, or already listed in any letter case.
void add_private_name(PrivateNames& names, std::string_view value, std::string_view token);

} // namespace q7::diag
