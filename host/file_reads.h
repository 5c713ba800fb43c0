// Which asset names each scene opens, as the file utilities resolve them: the lists the
// browser build's packs are made from (web/scene-files.txt). A name resolved during a step is
// the scene's that the step leads to, so a scene's own creation (made while the scene before
// it still runs, then handed to the director in the same step) counts as its own.
#pragma once

#include <map>
#include <set>
#include <string>
#include <vector>

namespace eng {
class Director;
class FileUtils;
}  // namespace eng

namespace host {

class FileReadLog {
 public:
  // From now on every name `files` resolves is noted; detach() (or the log's end) stops it.
  void attach(eng::FileUtils& files);
  void detach();
  ~FileReadLog() { detach(); }
  // Hands the names noted since the last call to the scene the director is heading for.
  void endStep(const eng::Director& director);
  // "read SCENE NAME", each pair once, sorted by scene, then name.
  std::vector<std::string> lines() const;

  void note(const std::string& name) { waiting_.insert(name); }
  void assign(const std::string& scene);

 private:
  eng::FileUtils* files_ = nullptr;
  std::set<std::string> waiting_;
  std::map<std::string, std::set<std::string>> byScene_;
};

}  // namespace host
