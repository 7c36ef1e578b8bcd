#pragma once

#include "q7-base/error.hpp"
#include "q7-diag/mod_node.hpp"

#include <set>
#include <vector>

namespace q7::diag {

struct ModGraph {
    /// One per ".jar" file of the mods folder, by file name.
    std::vector<ModNode> nodes;
    /// For each node, the nodes it needs.
    std::vector<std::set<std::size_t>> deps;
};

using NodeSet = std::set<std::size_t>;

/// The ".jar" files of the folder, each read.
std::vector<ModNode> list_mod_nodes(const fs::path& mods_dir);
/// Of two nodes with the same id, the later one is the one that is needed.
ModGraph build_mod_graph(std::vector<ModNode> nodes);
NodeSet dependency_closure(const ModGraph& graph, const NodeSet& set);
/// The mods that no other mod needs, and every mod out of their reach, such as those that need each other in a cycle.
std::vector<std::size_t> bisect_candidates(const ModGraph& graph);

/// Files whose state differs from what `enabled` asks are renamed; a file that has both names is left alone.
Result<void> apply_enabled_set(const fs::path& mods_dir, const ModGraph& graph, const NodeSet& enabled);

} // namespace q7::diag
