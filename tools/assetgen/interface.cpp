#include "tools/assetgen/pack.h"
#include "engine/base/log.h"
namespace assetgen {
void drawInterface(Pack&) { eng::log("assetgen: interface not drawn yet"); }
}
