// Linked only into tests, benchmarks and fuzz targets: they load the source tree's resources unless they
// point the engine elsewhere. The game itself sets its root from where it finds its resources.
#include "platform/engine/resources.h"

namespace {
const bool kSourceRoot = [] {
    hl::Resources::SetRoot(HOPLARK_RESOURCE_DIR);
    return true;
}();
}  // namespace
