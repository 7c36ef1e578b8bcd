#pragma once

#include "q7-auth/identity.hpp"
#include "q7-launch/memory.hpp"
#include "q7-launch/quick_play.hpp"
#include "q7-meta/launch_plan.hpp"
#include "q7-model/instance.hpp"

#include <optional>
#include <string>
#include <vector>

// The game's command line. Nothing here reads a file or starts anything.

namespace q7::launch {

struct GameFolders {
    /// What the plan's paths are relative to.
    fs::path shared;
    fs::path game;
    fs::path natives;
    /// Where a version from before asset indexes finds its assets by name.
    fs::path game_assets;
};

struct GameCommandRequest {
    const meta::LaunchPlan& plan;
    meta::Platform platform;
    auth::LaunchAuth auth;
    GameFolders folders;
    HeapRequest heap{};
    std::uint32_t java_major = 0;
    /// Taken as they stand. They follow the heap arguments, and so can overrule them.
    std::vector<std::string> jvm_args{};
    std::optional<WindowSize> window{};
    std::optional<QuickPlay> quick_play{};
};

struct GameArguments {
    /// Every argument after the Java program.
    std::vector<std::string> args;
    /// The names of the placeholders that had no value and stayed as they were, each once, as first met.
    std::vector<std::string> unknown_placeholders;
};

Result<GameArguments> build_game_command(const GameCommandRequest& request);

/// Whether a game argument of the version holds "${<name>}", whatever its rules say.
bool version_has_placeholder(const meta::VersionJson& version, std::string_view name);

/// Whether the version has arguments of its own for `target`. One that has none still joins a server, by the older
/// "--server", but cannot open a world.
bool supports_quick_play(const meta::VersionJson& version, const QuickPlay& target);

} // namespace q7::launch
