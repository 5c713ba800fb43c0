#include "host/file_reads.h"

#include "engine/files/file_utils.h"
#include "engine/scene/director.h"

namespace host {

void FileReadLog::attach(eng::FileUtils& files) {
  detach();
  files_ = &files;
  files.setResolveObserver([this](const std::string& name) { note(name); });
}

void FileReadLog::detach() {
  if (files_) files_->setResolveObserver({});
  files_ = nullptr;
}

void FileReadLog::endStep(const eng::Director& director) {
  const eng::Scene* scene = director.getDestinationScene();
  assign(scene ? scene->getName() : std::string());
}

void FileReadLog::assign(const std::string& scene) {
  if (waiting_.empty()) return;
  // A scene without a name (none runs yet) keeps its names for the first one that has.
  if (scene.empty()) return;
  byScene_[scene].merge(waiting_);
  waiting_.clear();
}

std::vector<std::string> FileReadLog::lines() const {
  std::vector<std::string> out;
  for (const auto& [scene, names] : byScene_)
    for (const std::string& name : names) out.push_back("read " + scene + " " + name);
  return out;
}

}  // namespace host
