#include "q7-skin/agent.hpp"

// Stands in for the launcher's own digest, which is defined weakly for this one purpose.
std::string_view q7::skin::agent_sha256()
{
    return KVN_TEST_AGENT_SHA256;
}
