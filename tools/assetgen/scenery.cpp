#include "tools/assetgen/pack.h"
#include "engine/base/log.h"
namespace assetgen {
void drawScenery(Pack&) { eng::log("assetgen: scenery not drawn yet"); }
}
