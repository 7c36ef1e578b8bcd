// What the browser sends to the sign-in port.

#include "fuzz/fuzz.hpp"
#include "q7-auth/q7id/browser_sign_in.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace q7;
    const auto callback = auth::parse_login_callback(fuzz::bytes_of(data, size), "Jq3vVwD2kZ8xYp1sT0aB9g");
    fuzz::require(callback.kind != auth::LoginCallback::Kind::code || !callback.code.empty());
    return 0;
}
