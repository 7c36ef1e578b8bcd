/*
 * Draws bytes from OpenSSL's generator and throws when that fails, so that no caller goes on with
 * the zeros the buffer starts with.
 */
#include "q7-base/random.hpp"

#include "q7-base/encoding.hpp"
#include "q7-base/panic.hpp"

#include <openssl/rand.h>

namespace q7 {

std::string random_bytes(std::size_t count)
{
    std::string bytes(count, '\0');
    if (RAND_bytes(reinterpret_cast<unsigned char*>(bytes.data()), static_cast<int>(count)) != 1) {
        throw Bug("the system gives no random bytes");
    }
    return bytes;
}

std::string random_hex(std::size_t count)
{
    return to_hex(random_bytes(count));
}

} // namespace q7
