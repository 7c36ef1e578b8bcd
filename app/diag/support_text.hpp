#pragma once

#include "q7-base/error.hpp"
#include "q7-diag/redact.hpp"

namespace q7::app {

class AppState;

/// Everything of this machine and its player that a text leaving it must not carry; with an instance, also the names
/// of its servers and worlds.
diag::Redactor report_redactor(AppState& app, const std::optional<std::string>& instance);

/// The instance, its last crash and the tail of its log as plain text, before redaction.
Result<std::string> diagnosis_text(AppState& app, std::string_view id);

/// The same, redacted, for the player to paste into a request for help.
Result<std::string> support_text(AppState& app, std::string_view id);

} // namespace q7::app
