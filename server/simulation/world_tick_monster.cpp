#include "server/simulation/world_tick.hpp"

namespace kasdor {

// The monster half of a floor's step. Until the monster behaviour is built, monsters stand
// where they were placed and do nothing.
void WorldTick::_tick_monster(World&, MapInstance&, ServerMonster&, double, std::int64_t,
                              OccupancyMap&, Scheduler*) {}

}  // namespace kasdor
