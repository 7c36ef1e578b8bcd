#pragma once

#include "q7-base/error.hpp"
#include "q7-base/time.hpp"
#include "q7-os/tcp.hpp"

#include <stop_token>

namespace q7::auth {

/// What one request to the sign-in port amounts to.
struct LoginCallback {
    enum class Kind { code, denied, invalid, unrelated };

    Kind kind;
    std::string code{};
};

/// Reads the head of a request, which comes from anyone on this machine.
LoginCallback parse_login_callback(std::string_view head, std::string_view expected_state);

/// The browser's half of a sign-in: an authorisation code comes back to a port on loopback, protected by PKCE and a
/// one-time state (RFC 8252). The password never passes through the launcher.
class BrowserSignIn {
public:
    static constexpr Duration usual_patience = 5min;

    static Result<BrowserSignIn> listen();

    /// The page to open.
    std::string url(std::string_view web_base_url) const;
    /// Proves to the service that a code was meant for this launcher.
    const std::string& verifier() const { return verifier_; }

    /// Answers the browser until it brings a code, then closes the port. Fails with the reason `loginDenied`,
    /// `loginCancelled` or `loginTimeout`.
    Result<std::string> wait_for_code(const std::stop_token& cancel, Duration patience = usual_patience);

private:
    explicit BrowserSignIn(os::TcpListener listener);

    os::TcpListener listener_;
    std::string verifier_;
    std::string state_;
};

} // namespace q7::auth
