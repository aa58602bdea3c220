#include "server/managers/training_manager.hpp"

namespace kasdor {

void TrainingManager::tick_player(World&, ClientConnection&, MapInstance&, double, std::int64_t) {}

}  // namespace kasdor
