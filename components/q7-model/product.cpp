#include "q7-model/product.hpp"

#include "q7-base/text.hpp"
#include "q7-model/endpoints.hpp"

#include <fmt/core.h>

namespace q7 {
namespace {

std::string header_token(std::string_view text)
{
    std::string token;
    while (!text.empty()) {
        const char first_byte = text.front();
        text::pop_char(text);
        token += text::is_alnum(first_byte) || std::string_view("._+-").contains(first_byte) ? first_byte : '-';
    }
    return token;
}

} // namespace

std::string_view product_version()
{
    return KVN_VERSION;
}

std::string user_agent_for(std::string_view name, std::string_view version)
{
    return fmt::format("{}/{} ({})", header_token(name), header_token(version), endpoints::contact_address());
}

std::string user_agent()
{
    return user_agent_for("korvane-launcher", product_version());
}

} // namespace q7
