// test-new-world <game folder> <game version> <data version> <seed> <name>: writes a world as the launcher does for a
// chosen seed, so that the outside tests can hold other readers of the format against it. Prints the folder's name.

#include "q7-world/new_world.hpp"

#include "q7-base/text.hpp"

#include <cstdio>

int main(int argc, char** argv)
{
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    if (arguments.size() != 5) {
        std::fputs("usage: test-new-world <game folder> <game version> <data version> <seed> <name>\n", stderr);
        return 2;
    }
    const q7::world::NewWorldSpec spec{
        .name = arguments[4],
        .version = arguments[1],
        .seed = q7::world::seed_from_text(arguments[3]).value_or(0),
        .data_version = q7::text::to_number<std::int32_t>(arguments[2]).value_or(0),
    };
    const auto folder = q7::world::create_world(arguments[0], spec);
    std::puts((folder ? *folder : folder.error().to_string()).c_str());
    return folder ? 0 : 1;
}
