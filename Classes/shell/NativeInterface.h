// The game's one doorway to the host application: calls to named host methods, looked up by
// name and signature in a registry that the host fills, and the three callbacks the host
// makes. A method the host does not provide makes its call a silent no-op.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <variant>
#include <vector>

// What crosses the bridge: nothing, a string, an int, a long, a float or a boolean.
using HostValue = std::variant<std::monostate, std::string, int32_t, int64_t, float, bool>;
using HostMethod = std::function<HostValue(const std::vector<HostValue>& args)>;

// The host activity class's static methods, by (name, signature).
class HostRegistry {
 public:
  void registerMethod(const std::string& name, const std::string& signature, HostMethod method);
  void clear();
  // Null when the class or method is missing.
  const HostMethod* find(const std::string& name, const std::string& signature) const;
  // A copy taken under the lock (empty when missing): safe while another thread registers.
  HostMethod get(const std::string& name, const std::string& signature) const;

 private:
  mutable std::mutex mutex_;
  std::map<std::pair<std::string, std::string>, HostMethod> methods_;
};

HostRegistry& hostRegistry();

class NativeInterface {
 public:
  // Calls into the host.
  static std::string getCashPath();
  static void unzipResources(const std::string& password);
  static void SaveImageToGallery();
  static void OpenShareActivityWithScore(float score);
  static void showMoreButton(int which);
  static void hideMoreButton();
  // Where a host brings a scene's pictures and sounds in after start (a browser streams them),
  // how far they are: 1 ready (and always so with a host that has no such method), 0 to 1 on
  // their way, below 0 failed. requestScenePack asks for them now, or again after a failure.
  static float scenePackProgress(const std::string& sceneName);
  static void requestScenePack(const std::string& sceneName);
  // Platform services the game reports to.
  static void GASetScreen(const std::string& screenName);
  static void showRatePrompt();
  static void startPlatformServices();                 // crash reports, rating, analytics
  static void showMessageBox(const std::string& text, const std::string& title);

  // Callbacks from the host (any thread).
  static void nativeUnzipCallBack(bool ok);
  static void nativeImageDownloaded(bool ok);
  static void getScaleRatio(float ratio);
  // Runs on the main thread: scales the running scene toward its top edge.
  static void ScaleView();

  // The thread that runs the frame loop; callbacks that touch the scene are handed to it.
  // Recorded at load and at start-up (and at first use, on the thread that starts the process).
  static void markMainThread();
  static bool onMainThread();
};

// Host method names and signatures, shared by the game and the host that registers them.
namespace hostmethod {
struct Id { const char* name; const char* signature; };
inline constexpr Id kGetCashPath{"getCashPath", "()Ljava/lang/String;"};
inline constexpr Id kUnzipResources{"unzipResources", "(Ljava/lang/String;)V"};
inline constexpr Id kSaveImageToLibrary{"saveImageToLibrary", "()V"};
inline constexpr Id kOpenShare{"OpenShareActivityWithScore", "(J)V"};
inline constexpr Id kShowMoreButton{"showMoreButton", "(I)V"};
inline constexpr Id kHideMoreButton{"hideMoreButton", "()V"};
inline constexpr Id kScenePackProgress{"getScenePackProgress", "(Ljava/lang/String;)F"};
inline constexpr Id kRequestScenePack{"requestScenePack", "(Ljava/lang/String;)V"};
inline constexpr Id kAnalyticsScreen{"GASetScreen", "(Ljava/lang/String;)V"};
inline constexpr Id kShowRatePrompt{"showRatePrompt", "()V"};
inline constexpr Id kStartServices{"startPlatformServices", "()V"};
inline constexpr Id kMessageBox{"showMessageBox", "(Ljava/lang/String;Ljava/lang/String;)V"};
}  // namespace hostmethod
