#include "app/features.hpp"
#include "shell/launcher.hpp"

int main(int argc, char** argv)
{
    return q7::shell::run_launcher({argv, argv + argc}, q7::app::all_commands());
}
