// Prints the front end's types; scripts/generate-api puts them in place.

#include "app/core/commands.hpp"
#include "app/features.hpp"

#include <fmt/core.h>

int main()
{
    fmt::print("// Written by scripts/generate-api from the back end's table of commands. Do not edit.\n\n{}",
               q7::app::all_commands().typescript());
}
