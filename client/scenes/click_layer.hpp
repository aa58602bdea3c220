#pragma once

#include <cstdint>

namespace kasdor {

// The collision layer of everything a click on the floor can pick: the others, the NPCs, the
// bags on the ground and the training portals put their click areas there, and the targeting
// asks that layer alone.
inline constexpr std::uint32_t CLICK_LAYER = 4;

} // namespace kasdor
