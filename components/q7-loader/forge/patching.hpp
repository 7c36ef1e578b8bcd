#pragma once

#include "q7-loader/forge/installer.hpp"
#include "q7-loader/forge/processors.hpp"
#include "q7-meta/launch_plan.hpp"

namespace q7::loader {

/// Has `processors` make the loader `version_id` out of the installed `game`, on a Java that suits it. A marker notes
/// what they made, and while that is intact no Java is needed. Their libraries must be in place.
Result<ProcessorCounts> patch_game(const LoaderContext& context, Installer& installer, const meta::LaunchPlan& game,
                                   std::string_view version_id, std::span<const Processor> processors);

} // namespace q7::loader
