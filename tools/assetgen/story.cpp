#include "tools/assetgen/pack.h"
#include "engine/base/log.h"
namespace assetgen {
void drawStory(Pack&) { eng::log("assetgen: story not drawn yet"); }
}
