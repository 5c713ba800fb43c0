#include "tools/assetgen/pack.h"
#include "engine/base/log.h"
namespace assetgen {
void writeSkeletons(Pack&) { eng::log("assetgen: skeletons not drawn yet"); }
}
