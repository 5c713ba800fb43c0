// The player's files under attack. Reads: whatever stands at a painted file's name (a cut or
// damaged picture, a header claiming a huge one, a JPEG that never ends, a folder, a FIFO, a
// link elsewhere, nothing at all) gives every reader's scene the default feature and one log
// line. Writes: a full disk, a read-only file, a link at the name and a writer killed
// mid-write leave the old file as it was and, after the next start, no temporary, for every
// writer (painted files, settings, the capture, the gallery copy, the screenshot).
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "dressup/DressupView.h"
#include "engine/files/settings.h"
#include "engine/render/image.h"
#include "engine/scene/render_texture.h"
#include "game_fixture.h"
#include "host/gallery.h"
#include "host/shot.h"
#include "makeup/PaintedFeature.h"
#include "story/JoharView.h"
#include "support/hostile_files.h"
#include "support/test_support.h"
#include "wedding/WeddingDay.h"

namespace {

namespace fs = std::filesystem;
using gametest::GameTest;
using hostile::Kind;

// --- reading back -----------------------------------------------------------------------

struct HostileCase {
  const char* name;
  Kind kind;
};
constexpr HostileCase kHostile[] = {
    {"cut", Kind::Cut},           {"header only", Kind::HeaderOnly}, {"damaged data", Kind::DamagedData},
    {"huge header", Kind::HugeHeader}, {"scan bomb JPEG", Kind::ScanBomb}, {"folder", Kind::Folder},
    {"FIFO", Kind::Fifo},         {"symlink", Kind::Symlink},       {"zero bytes", Kind::Empty},
};

// A reader of the painted files: its scene, and its lips and eyebrows layers once running.
struct Reader {
  const char* name;
  eng::ScenePtr (*create)();
  eng::Sprite* (*lips)(eng::Scene&);
  eng::Sprite* (*brows)(eng::Scene&);
};
template <class T>
T* gameLayer(eng::Scene& scene) {
  return dynamic_cast<T*>(scene.getChildren().front().get());
}
const Reader kReaders[] = {
    {"bride dress-up", DressupView::createScene,
     [](eng::Scene& s) { return gameLayer<ItemPanelView>(s)->part(DressupView::Lips); },
     [](eng::Scene& s) { return gameLayer<ItemPanelView>(s)->part(DressupView::Eyebrows); }},
    {"wedding", WeddingDay::createScene,
     [](eng::Scene& s) { return gameLayer<WeddingDay>(s)->bride().layer(composer::BrideLayer::Lips); },
     [](eng::Scene& s) { return gameLayer<WeddingDay>(s)->bride().layer(composer::BrideLayer::Eyebrows); }},
    {"johar", JoharView::createScene,
     [](eng::Scene& s) { return gameLayer<JoharView>(s)->bride().layer(composer::BrideLayer::Lips); },
     [](eng::Scene& s) { return gameLayer<JoharView>(s)->bride().layer(composer::BrideLayer::Eyebrows); }},
};

class HostilePaintedFile : public GameTest, public ::testing::WithParamInterface<std::tuple<Reader, HostileCase>> {};

TEST_P(HostilePaintedFile, TheSceneShowsTheDefaultLipsAndSaysSoOnce) {
  const auto& [reader, hostileCase] = GetParam();
  const std::vector<uint8_t> good = hostile::png(gametest::kWindowWidth, gametest::kWindowHeight);
  hostile::putFile(writablePath() + "/eyebrowmakeup.png", good);
  const std::string elsewhere = writablePath() + "/elsewhere.png";
  hostile::plant(hostileCase.kind, writablePath() + "/lipsmakeup.png", good, elsewhere);

  testsupport::LogCapture logs;
  start(reader.create());
  eng::Scene& scene = *director().getRunningScene();
  eng::Sprite* lips = reader.lips(scene);
  ASSERT_TRUE(lips);
  EXPECT_EQ(lips->getFileName(), "makeup_lipstick_1.png");
  EXPECT_FALSE(lips->getTexture()->isPlaceholder()) << "no magenta checks on her face";
  EXPECT_EQ(reader.brows(scene)->getFileName(), writablePath() + "/eyebrowmakeup.png") << "the good file still shows";
  size_t about = 0;
  for (const std::string& line : logs.lines) about += line.find("lipsmakeup.png") != std::string::npos;
  EXPECT_EQ(about, 1u);
  step(3);   // and it draws on
  EXPECT_EQ(runningSceneName(), scene.getName());
}

INSTANTIATE_TEST_SUITE_P(Every, HostilePaintedFile, ::testing::Combine(::testing::ValuesIn(kReaders), ::testing::ValuesIn(kHostile)),
                         [](const auto& info) {
                           return testsupport::caseName(std::string(std::get<0>(info.param).name) + " " +
                                                        std::get<1>(info.param).name);
                         });

class PaintedReadBack : public GameTest {};

TEST_F(PaintedReadBack, AFileSavedSmallerThanTheWindowIsShownAtTheWindowsSize) {
  // What the make-up saves for a window beyond the decode budget: the same picture, scaled down.
  hostile::putFile(writablePath() + "/lipsmakeup.png", hostile::png(gametest::kWindowWidth / 2, gametest::kWindowHeight / 2));
  start(DressupView::createScene());
  eng::Sprite* lips = layer<ItemPanelView>()->part(DressupView::Lips);
  EXPECT_EQ(lips->getFileName(), writablePath() + "/lipsmakeup.png");
  EXPECT_FLOAT_EQ(lips->getContentSize().width * lips->getScaleX(), gametest::kWindowWidth * 0.3072f);
}

// A fullscreen 6K window is beyond the decode budget: the painting is saved scaled down to a
// picture every reader takes, in the window's shape.
TEST_F(PaintedReadBack, AWindowBeyondTheDecodeBudgetSavesAPictureEveryReaderTakes) {
  const eng::Size window{3548, 4731};
  PaintedFeature feature;
  feature.sprite = eng::Sprite::create("makeup_lipstick_1.png");
  feature.sprite->setPosition(window.width / 2.f, window.height / 2.f);
  feature.canvas = makeCanvas(*feature.sprite, window);
  ASSERT_TRUE(feature.canvas);
  bool written = false;
  saveFeature(feature, "lipsmakeup.png", [&](bool ok) { written = ok; });
  for (int i = 0; i < 2; ++i) {
    step();
    director().drawFrame();
  }
  ASSERT_TRUE(written);
  feature = {};
  const eng::OwnPicture saved = eng::loadOwnPng(writablePath() + "/lipsmakeup.png");
  ASSERT_FALSE(saved.image.empty()) << saved.why;
  EXPECT_TRUE(eng::withinDecodeBudget(saved.image.width, saved.image.height));
  EXPECT_NEAR(saved.image.height, saved.image.width * window.height / window.width, 1.0);
  EXPECT_GT(saved.image.width, 3500);
}

// --- writing ----------------------------------------------------------------------------

enum class Fault { FullDisk, ReadOnly, Symlink, Killed };

struct FaultCase {
  const char* name;
  Fault fault;
};
constexpr FaultCase kFaults[] = {
    {"full disk", Fault::FullDisk}, {"read-only file", Fault::ReadOnly},
    {"symlink", Fault::Symlink},    {"killed mid-write", Fault::Killed},
};

class WriteFaults;

// A writer of the player's files. `write` writes version `v` (each version's bytes differ)
// and returns the file it wrote to, or "" when it failed.
struct Writer {
  const char* name;
  std::string (*write)(WriteFaults&, int v);
  bool usesGl;      // can only be killed in the real program (a forked child has no GL)
  bool freshName;   // takes a new name every time (the gallery): nothing stands in its way
};

class WriteFaults : public GameTest, public ::testing::WithParamInterface<std::tuple<Writer, FaultCase>> {
 public:
  using GameTest::director;
  using GameTest::engine;
  using GameTest::writablePath;
  std::string pictures() const { return writablePath() + "/Pictures"; }
  std::string shotPath() const { return writablePath() + "/shots/frame.png"; }
  // Draws the window in one colour per version.
  void drawFrame(int v) {
    auto scene = eng::Scene::create();
    auto sprite = eng::Sprite::create(v % 2 ? "makeup_lipstick_1.png" : "makeup_eye_brow_1.png");
    sprite->setPosition(gametest::kWindowWidth / 2.f, gametest::kWindowHeight / 2.f);
    scene->addChild(sprite);
    director().replaceScene(scene);
    step(2);
    director().drawFrame();
  }
  void drawSteps(int n) {
    for (int i = 0; i < n; ++i) {
      step();
      director().drawFrame();
    }
  }
};

std::string writePainted(WriteFaults& t, int v) {
  PaintedFeature feature;
  feature.sprite = eng::Sprite::create(v % 2 ? "makeup_lipstick_1.png" : "makeup_eye_brow_1.png");
  const eng::Size window = t.director().getWinSize();
  feature.sprite->setPosition(window.width / 2.f, window.height / 2.f);
  feature.canvas = makeCanvas(*feature.sprite, window);
  bool written = false;
  saveFeature(feature, "lipsmakeup.png", [&](bool ok) { written = ok; });
  t.drawSteps(2);
  return written ? t.writablePath() + "/lipsmakeup.png" : "";
}

std::string writeSettings(WriteFaults& t, int v) {
  eng::Settings settings(t.writablePath() + "/UserDefault.xml");
  settings.setString("note", std::string(3000, char('a' + v)));
  return settings.flush() ? settings.path() : "";
}

std::string writeCapture(WriteFaults& t, int v) {
  auto target = eng::RenderTexture::create(gametest::kWindowWidth, gametest::kWindowHeight);
  target->beginWithClear(v % 2 ? 0.9f : 0.1f, 0.3f, 0.5f, 1.f);
  target->end();
  bool written = false;
  target->saveToFile("my_image.jpg", eng::ImageFormat::JPEG, true, [&](eng::RenderTexture&, const std::string&) { written = true; });
  t.drawSteps(2);
  return written ? t.writablePath() + "/my_image.jpg" : "";
}

std::string writeGallery(WriteFaults& t, int v) {
  // Both captures are there before any fault: the copy is the writer under test.
  auto source = [&](int n) { return t.writablePath() + "/capture-" + std::to_string(n) + ".jpg"; };
  if (v == 0)
    for (int n : {0, 1}) hostile::putFile(source(n), std::vector<uint8_t>(3000, uint8_t(n)));
  return host::copyToGallery(source(v), t.pictures(), 1766713145 + v);
}

std::string writeShot(WriteFaults& t, int v) {
  t.drawFrame(v);
  const eng::Size w = t.director().getWinSize();
  return host::writeFrame(*t.engine().renderer(), int(w.width), int(w.height), t.shotPath()) ? t.shotPath() : "";
}

const Writer kWriters[] = {
    {"painted file", writePainted, true, false},  {"settings", writeSettings, false, false},
    {"capture", writeCapture, true, false},        {"gallery copy", writeGallery, false, true},
    {"shot", writeShot, true, false},
};

std::vector<std::string> temporariesIn(const std::string& dir) {
  std::vector<std::string> found;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(dir, ec))
    if (entry.path().filename().string().find(".tmp-") != std::string::npos) found.push_back(entry.path().filename());
  return found;
}

// The file-size limit of a full disk, in this process, for as long as it lives.
class SmallDisk {
 public:
  SmallDisk() {
    ::getrlimit(RLIMIT_FSIZE, &saved_);
    previous_ = ::signal(SIGXFSZ, SIG_IGN);   // a write past the limit then fails with EFBIG
    rlimit small = saved_;
    small.rlim_cur = 256;
    ::setrlimit(RLIMIT_FSIZE, &small);
  }
  ~SmallDisk() {
    ::setrlimit(RLIMIT_FSIZE, &saved_);
    ::signal(SIGXFSZ, previous_);
  }

 private:
  rlimit saved_{};
  sighandler_t previous_{};
};

TEST_P(WriteFaults, TheOldFileStaysAndNoTemporaryOutlivesTheNextStart) {
  const auto& [writer, faultCase] = GetParam();

  const std::string path = writer.write(*this, 0);
  ASSERT_FALSE(path.empty()) << "the first write works";
  const std::string old = testsupport::readFile(path);
  ASSERT_FALSE(old.empty());
  const std::string dir = fs::path(path).parent_path();
  const std::string elsewhere = writablePath() + "/elsewhere";
  switch (faultCase.fault) {
    case Fault::ReadOnly: ::chmod(path.c_str(), 0444); break;
    case Fault::Symlink:
      fs::rename(path, elsewhere);
      fs::create_symlink(elsewhere, path);
      break;
    default: break;
  }

  testsupport::LogCapture logs;
  if (faultCase.fault == Fault::FullDisk) {
    SmallDisk disk;
    EXPECT_EQ(writer.write(*this, 1), "");
  } else if (faultCase.fault == Fault::Killed) {
    // The default action of SIGXFSZ ends the child in the middle of its write.
    const pid_t child = ::fork();
    if (child == 0) {
      rlimit small{256, 256};
      ::setrlimit(RLIMIT_FSIZE, &small);
      ::signal(SIGXFSZ, SIG_DFL);
      writer.write(*this, 1);
      ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGXFSZ) << "killed while writing";
    EXPECT_EQ(temporariesIn(dir).size(), 1u) << "what a killed writer leaves";
  } else {
    EXPECT_EQ(writer.write(*this, 1), "");
  }

  if (faultCase.fault != Fault::Killed) {
    // The failure says so, and names what could not be written: the file, or for a copy
    // under a fresh name the folder it was going to.
    const std::string named = writer.freshName ? fs::path(dir).filename().string() : fs::path(path).filename().string();
    const bool said = std::any_of(logs.lines.begin(), logs.lines.end(),
                                  [&](const std::string& line) { return line.find(named) != std::string::npos; });
    EXPECT_TRUE(said) << "no log line names " << named << " among " << logs.lines.size();
  }
  const std::string target = faultCase.fault == Fault::Symlink ? elsewhere : path;
  EXPECT_EQ(testsupport::readFile(target), old) << "the old file as it was";
  if (faultCase.fault == Fault::Symlink) {
    EXPECT_TRUE(fs::is_symlink(path)) << "the link stays a link";
  }
  if (writer.freshName) {
    size_t pictures = 0;
    for (const auto& entry : fs::directory_iterator(dir)) pictures += host::isGalleryName(entry.path().filename());
    EXPECT_EQ(pictures, 1u) << "no second picture";
  }
  host::removeStaleTemporaries(writablePath(), pictures());   // the next start
  EXPECT_TRUE(temporariesIn(dir).empty());
  ::chmod(path.c_str(), 0644);
}

// Every writer with every fault that can reach it: a gallery copy never takes a name that
// something stands at, and a writer that needs GL is killed in the real program instead (a
// forked child has no GL; see the host's tests).
std::vector<std::tuple<Writer, FaultCase>> reachableFaults() {
  std::vector<std::tuple<Writer, FaultCase>> out;
  for (const Writer& w : kWriters)
    for (const FaultCase& f : kFaults) {
      if (w.freshName && (f.fault == Fault::ReadOnly || f.fault == Fault::Symlink)) continue;
      if (w.usesGl && f.fault == Fault::Killed) continue;
      out.emplace_back(w, f);
    }
  return out;
}

INSTANTIATE_TEST_SUITE_P(Every, WriteFaults, ::testing::ValuesIn(reachableFaults()),
                         [](const auto& info) {
                           return testsupport::caseName(std::string(std::get<0>(info.param).name) + " " +
                                                        std::get<1>(info.param).name);
                         });

}  // namespace
