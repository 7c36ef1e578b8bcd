/*
 * Builds a graph of which mod files need which others, and switches files on and off to match a
 * chosen set. Nodes are known by their index in the list sorted by file name, and the node sets
 * hold such indexes, so a set is valid only for the graph it came from. The listing takes in just
 * the files that are switched on, so a graph has to be built before files are switched off and
 * kept for as long as they are.
 */
#include "q7-diag/mod_graph.hpp"

#include "q7-os/atomic_write.hpp"
#include "q7-os/files.hpp"

#include <algorithm>
#include <map>

namespace q7::diag {

std::vector<ModNode> list_mod_nodes(const fs::path& mods_dir)
{
    std::vector<ModNode> nodes;
    // A folder that cannot be listed gives an empty list, not an error.
    for (const auto& entry : os::list_dir(mods_dir).value_or(std::vector<os::DirEntry>{})) {
        if (entry.info.kind == os::FileKind::file && is_jar_name(entry.name)) {
            nodes.push_back(read_mod_node(entry.path));
        }
    }
    std::ranges::sort(nodes, {}, &ModNode::file);
    return nodes;
}

ModGraph build_mod_graph(std::vector<ModNode> nodes)
{
    std::map<std::string, std::size_t, std::less<>> provider;
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        for (const auto& id : nodes[i].ids) {
            // A later node overwrites an earlier one, so the sort order of the files decides who
            // provides a shared id.
            provider[id] = i;
        }
    }
    ModGraph graph{.nodes = std::move(nodes), .deps = {}};
    graph.deps.resize(graph.nodes.size());
    for (std::size_t i = 0; i < graph.nodes.size(); ++i) {
        for (const auto& id : graph.nodes[i].deps) {
            // Ids that no node provides are dropped, and a mod that provides what it needs gets no
            // edge to itself.
            if (const auto found = provider.find(id); found != provider.end() && found->second != i) {
                graph.deps[i].insert(found->second);
            }
        }
    }
    return graph;
}

NodeSet dependency_closure(const ModGraph& graph, const NodeSet& set)
{
    NodeSet closure;
    std::vector<std::size_t> stack(set.begin(), set.end());
    while (!stack.empty()) {
        const auto node = stack.back();
        stack.pop_back();
        // Nodes already in the closure are not expanded again, which ends the walk on cycles.
        if (closure.insert(node).second) {
            stack.insert(stack.end(), graph.deps[node].begin(), graph.deps[node].end());
        }
    }
    return closure;
}

std::vector<std::size_t> bisect_candidates(const ModGraph& graph)
{
    NodeSet needed;
    for (const auto& deps : graph.deps) {
        needed.insert(deps.begin(), deps.end());
    }
    NodeSet top;
    for (std::size_t i = 0; i < graph.nodes.size(); ++i) {
        if (!needed.contains(i)) {
            top.insert(i);
        }
    }
    // Mods that need each other in a cycle are needed by someone, yet no top mod brings them in.
    const auto reached = dependency_closure(graph, top);
    // If A and B need each other and C stands alone, `top` is {C} and reaches only C, so A and B
    // are both added. `reached` is not updated on the way, so every member of such a cycle becomes
    // a candidate.
    for (std::size_t i = 0; i < graph.nodes.size(); ++i) {
        if (!reached.contains(i)) {
            top.insert(i);
        }
    }
    return {top.begin(), top.end()};
}

Result<void> apply_enabled_set(const fs::path& mods_dir, const ModGraph& graph, const NodeSet& enabled)
{
    for (std::size_t i = 0; i < graph.nodes.size(); ++i) {
        const auto plain = mods_dir / graph.nodes[i].file;
        const auto off = os::path_with_suffix(plain, disabled_suffix);
        const bool on = enabled.contains(i);
        const auto& from = on ? off : plain;
        const auto& to = on ? plain : off;
        // Files already in the wanted state are skipped here, so after a failure, which leaves the
        // earlier renames in place, a repeated call carries on with the rest.
        if (!os::name_taken(from) || os::name_taken(to)) {
            continue;
        }
        if (auto renamed = os::rename_no_replace(from, to); !renamed) {
            return std::move(renamed.error()).with_detail("to", to);
        }
    }
    return {};
}

} // namespace q7::diag
