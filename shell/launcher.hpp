#pragma once

#include <string>
#include <vector>

namespace q7::app {
class Commands;
}

namespace q7::shell {

/// The whole life of the process, from its command line (the program's path first) to its exit code.
int run_launcher(std::vector<std::string> arguments, const app::Commands& commands);

} // namespace q7::shell
