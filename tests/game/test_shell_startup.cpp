// Start-up: screen metrics, search paths, stale painted files, the first scene and its music,
// the look state a fresh process starts with, and the load entry's single application object.
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <string>

#include "game_fixture.h"
#include "shell/AppDelegate.h"
#include "shell/LookState.h"

namespace {

using gametest::GameTest;
namespace fs = std::filesystem;

// A window size and the scales expected from it. Each axis is measured on its own against 768 by
// 1024: a 480 by 768 window gives 480/768 = 0.625 and 768/1024 = 0.75.
struct MetricsCase {
  float width, height;
  float scaleX, scaleY;
};

class StartUpMetrics : public GameTest, public ::testing::WithParamInterface<MetricsCase> {};

TEST_P(StartUpMetrics, FollowTheWindowSize) {
  const MetricsCase c = GetParam();
  // Set before the launch, which takes the metrics from the size the director has at that moment.
  director().setWinSize({c.width, c.height});
  AppDelegate app;
  ASSERT_TRUE(app.applicationDidFinishLaunching());
  const LookState& state = look();
  EXPECT_EQ(state.winSizeForx, (eng::Size{c.width, c.height}));
  EXPECT_FLOAT_EQ(state.ScaleForX, c.scaleX);
  EXPECT_FLOAT_EQ(state.ScaleForY, c.scaleY);
  // Expected for every size in the list, the landscape one included, so this flag does not follow
  // the window's shape.
  EXPECT_TRUE(state.isIphone);
}

INSTANTIATE_TEST_SUITE_P(Windows, StartUpMetrics,
                         ::testing::Values(MetricsCase{1536, 2048, 2.f, 2.f}, MetricsCase{960, 1024, 1.25f, 1.f},
                                           MetricsCase{768, 1024, 1.f, 1.f},
                                           MetricsCase{1024, 768, 1024.f / 768.f, 0.75f},   // landscape
                                           MetricsCase{480, 768, 0.625f, 0.75f}),
                         [](const ::testing::TestParamInfo<MetricsCase>& info) {   // e.g. "w1536_h2048"
                           // The casts matter: to_string of a float would give "1536.000000", and
                           // a dot is not allowed in a test name.
                           return std::string("w")
                               .append(std::to_string(static_cast<int>(info.param.width)))
                               .append("_h")
                               .append(std::to_string(static_cast<int>(info.param.height)));
                         });

class StartUp : public GameTest {
 protected:
  // The content does not matter, as only existence is checked. The temporary stream closes at the
  // end of the statement, so the file is complete before the app starts.
  void touchFile(const std::string& name) { std::ofstream(writablePath() + "/" + name) << "x"; }
  bool exists(const std::string& name) const { return fs::exists(writablePath() + "/" + name); }
};

TEST_F(StartUp, RunsTheSplashWithLoopingMusicAtFullVolume) {
  AppDelegate app;
  ASSERT_TRUE(app.applicationDidFinishLaunching());
  step();
  EXPECT_EQ(runningSceneName(), "testSplash");
  EXPECT_EQ(host().count(hostmethod::kStartServices.name), 1u);
  // The interval is a float quotient widened to double. A plain 1.0 / 60.0 differs in its last
  // digits and would fail this exact comparison.
  EXPECT_EQ(director().getAnimationInterval(), static_cast<double>(1.0f / 60.0f));

  const long play = findEvent(eng::AudioEvent::Kind::PlayMusic, "bg.mp3");
  ASSERT_GE(play, 0);
  EXPECT_TRUE(audio().events()[size_t(play)].loop);
  // The search starts at the play event, so a volume set earlier is not mistaken for this one. The
  // ASSERT_GT also catches a negative index, which stands for nothing found.
  const long volume = findEvent(eng::AudioEvent::Kind::MusicVolume, {}, size_t(play));
  ASSERT_GT(volume, play);
  EXPECT_EQ(audio().events()[size_t(volume)].value, 1.0f);
  EXPECT_EQ(audio().backgroundMusic(), "bg.mp3");
}

TEST_F(StartUp, BuildsTheSearchPathsFromTheUnpackingDirectoryAskedTwice) {
  AppDelegate app;
  app.applicationDidFinishLaunching();
  const std::string cache = VELMORA_ASSET_DIR;
  // Order counts, as the lists are compared entry by entry: the unpacking directory, its Resources
  // folder, then the Resources folder under the writable path. That last path is joined without a
  // slash, unlike the fixture's own writablePath().
  const std::vector<std::string> expected = {cache + "/", cache + "/Resources/",
                                             engine().files().writablePath() + "Resources/"};
  EXPECT_EQ(engine().files().searchPaths(), expected);
  EXPECT_EQ(host().count(hostmethod::kGetCashPath.name), 3u);   // twice here, once in the splash's log line
}

TEST_F(StartUp, WithoutAHostTheSearchPathsKeepTheirEmptyEntryAndStartUpGoesOn) {
  // Without a registered method the cache path comes back empty. The first entry then stays "" and
  // does not become "/", while the second is still the plain join, "/Resources/".
  hostRegistry().clear();
  AppDelegate app;
  ASSERT_TRUE(app.applicationDidFinishLaunching());
  step();
  const std::vector<std::string> expected = {"", "/Resources/", engine().files().writablePath() + "Resources/"};
  EXPECT_EQ(engine().files().searchPaths(), expected);
  EXPECT_EQ(runningSceneName(), "testSplash");
}

TEST_F(StartUp, RemovesOnlyTheStalePaintedFeatureFiles) {
  // Two names that must go and three that must stay. "lipsmakeup.png.bak" shows that the whole
  // name is matched and not just its beginning.
  for (const char* name : {"lipsmakeup.png", "eyebrowmakeup.png", "my_image.jpg", "lipsmakeup.png.bak", "DressupGirl.png"})
    touchFile(name);
  AppDelegate app;
  app.applicationDidFinishLaunching();
  EXPECT_FALSE(exists("lipsmakeup.png"));
  EXPECT_FALSE(exists("eyebrowmakeup.png"));
  EXPECT_TRUE(exists("my_image.jpg"));
  EXPECT_TRUE(exists("lipsmakeup.png.bak"));
  EXPECT_TRUE(exists("DressupGirl.png"));
}

TEST_F(StartUp, MissingStaleFilesAreNoError) {
  AppDelegate app;
  // Nothing was put in the folder beforehand, so both removals find no file and the launch must
  // still report success.
  EXPECT_TRUE(app.applicationDidFinishLaunching());
  EXPECT_FALSE(exists("lipsmakeup.png"));
}

TEST_F(StartUp, BackgroundStopsTheFrameLoopAndForegroundRestartsItKeepingTheScene) {
  AppDelegate app;
  app.applicationDidFinishLaunching();
  step();
  eng::Scene* before = director().getRunningScene();
  const uint64_t frames = director().frameCount();

  app.applicationDidEnterBackground();
  EXPECT_FALSE(director().isAnimating());
  // Thirty steps while stopped must not add a single frame.
  step(30);
  EXPECT_EQ(director().frameCount(), frames);

  app.applicationWillEnterForeground();
  EXPECT_TRUE(director().isAnimating());
  step();
  // Exactly one more frame for one step: the thirty steps missed in the background are not made up
  // for.
  EXPECT_EQ(director().frameCount(), frames + 1);
  EXPECT_EQ(director().getRunningScene(), before);
  EXPECT_EQ(audio().backgroundMusic(), "bg.mp3");
  // The track's name alone would not show a stop followed by a new start, so the absence of a stop
  // event is checked too.
  EXPECT_EQ(eventsOf(eng::AudioEvent::Kind::StopMusic), 0u);
}

// The look state of a fresh process, field by field, by the exact names the scenes use.
constexpr std::pair<const char*, const char*> kInitialLook[] = {
    {"HairNo", "0"}, {"CrownNo", "0"}, {"EarringNo", "0"}, {"NeckLaceNo", "0"}, {"NoseRingNo", "0"},
    {"BindiNo", "0"}, {"DressNo", "1"}, {"BraceletNo", "0"}, {"HandsonNo", "0"}, {"LipsNo", "1"},
    {"LensNo", "0"}, {"EyeShadowNo", "0"}, {"GlowNo", "0"}, {"WhichEyelash", "1"}, {"EyelashNo", "1"},
    {"WhicheyeBrow", "0"}, {"WhichLiner", "0"},
    {"Hairpercent", "0"}, {"CrownPercent", "0"}, {"EarringPercent", "0"}, {"NecklacePercent", "0"},
    {"NoseRingPercent", "0"}, {"BindiPercent", "0"}, {"DressPercent", "0"}, {"BraceletPercent", "0"},
    {"HandonPercent", "0"}, {"LipsPercent", "0"}, {"LensPercent", "0"}, {"EyebrowPercent", "0"},
    {"EyeshadowPercent", "0"}, {"LashesPercent", "0"}, {"GlowPercent", "0"}, {"LinerPercent", "0"},
    {"IsEyeGlow", "0"}, {"IsLipGlowApply", "0"}, {"IsCheekGlowApply", "0"},
    {"GroomHairNo", "0"}, {"GroomDressNo", "0"}, {"GroomEarringNo", "0"}, {"GroomNeckLaceNo", "0"},
    {"GroomBraceletNo", "0"}, {"GroomHandsonNo", "0"}, {"TopNo", "0"}, {"BottomNo", "0"},
    {"GroomHairpercent", "0"}, {"GroomDressPercent", "0"}, {"GroomEarringPercent", "0"},
    {"GroomNecklacePercent", "0"}, {"GroomBraceletPercent", "0"}, {"GroomHandonPercent", "0"}, {"BgPercent", "0"},
    {"TotalHair", "4"}, {"TotalEarring", "10"}, {"TotalNeckLack", "10"}, {"TotalNosering", "10"},
    {"TotalBindi", "10"}, {"TotalEyeColor", "5"}, {"TotalEyeBrow", "3"}, {"TotalEyeShadow", "10"},
    {"TotalCrown", "10"}, {"TotalDress", "15"}, {"TotalBracelet", "10"}, {"TotalHandOn", "10"},
    {"TotalToolsLayer", "2"}, {"ToolsLayerDress", "1"}, {"ToolsLayerBracelet", "1"}, {"ToolsLayerEarring", "1"},
    {"ToolsLayerNeckLack", "1"}, {"ToolsLayerHair", "2"}, {"ToolsLayerCrown", "2"}, {"ToolsLayerHandOn", "2"},
    {"IsBgMusic", "1"}, {"isEffectOn", "1"}, {"isPreviewOn", "0"},
    {"winSizeForx", "0x0"}, {"ScaleForX", "0"}, {"ScaleForY", "0"}, {"isIphone", "0"},
    {"huemanger", "0"}, {"huemanger1", "0"}, {"huemanger333", "0"},
    {"zipFlag", "0"}, {"scaleRatio", "0"},
};

// The initial table with some values replaced by name, in the table's order. A name that is not in
// the table changes nothing here, so a misspelt override shows up as a mismatch in the comparison.
std::vector<std::pair<std::string, std::string>> expectedLook(
    std::initializer_list<std::pair<std::string, std::string>> overrides) {
  std::vector<std::pair<std::string, std::string>> out;
  for (const auto& [name, value] : kInitialLook) out.emplace_back(name, value);
  for (const auto& [name, value] : overrides)
    for (auto& row : out)
      if (row.first == name) row.second = value;
  return out;
}

TEST(LookStateDump, AFreshProcessHoldsEveryInitialValueInOrder) {
  // The look state is shared by the whole process, and tests that ran earlier may have changed it.
  resetLookState();
  EXPECT_EQ(describeLookState(), expectedLook({}));
}

TEST(LookStateDump, ResetUndoesEveryKindOfField) {
  // One field of each kind is changed: a whole number, a float, a bool, a size, a pointer, the
  // atomic flag and the scale ratio.
  LookState& state = look();
  state.NeckLaceNo = 4;
  state.LipsPercent = 12.5f;
  state.IsEyeGlow = true;
  state.winSizeForx = {1536, 2048};
  // Any address that is not null will do, as the description gives "1" for a set pointer and "0"
  // for null. The test itself never follows it.
  state.huemanger = reinterpret_cast<HueManger*>(&state);
  state.zipFlag.store(1);
  state.scaleRatio = 0.9f;
  // The whole list is compared, so a field that changed along with these would fail as well. It
  // also pins the number format: 0.9f reads "0.9", without the float's further digits.
  EXPECT_EQ(describeLookState(), expectedLook({{"NeckLaceNo", "4"}, {"LipsPercent", "12.5"}, {"IsEyeGlow", "1"},
                                               {"winSizeForx", "1536x2048"}, {"huemanger", "1"}, {"zipFlag", "1"},
                                               {"scaleRatio", "0.9"}}));
  resetLookState();
  EXPECT_EQ(describeLookState(), expectedLook({}));
}

TEST_F(StartUp, SetsHairOneAndTheMetricsAndLeavesEverythingElseAtItsInitialValue) {
  AppDelegate app;
  app.applicationDidFinishLaunching();
  // No step() has run, so this is what the launch itself leaves behind. The fixture's window is
  // 480 by 768, which gives the two scales.
  EXPECT_EQ(describeLookState(),
            expectedLook({{"HairNo", "1"}, {"winSizeForx", "480x768"}, {"ScaleForX", "0.625"}, {"ScaleForY", "0.75"},
                          {"isIphone", "1"}}));
}

TEST(ApplicationObject, SurfaceHasEightBitChannelsDepthStencilAndNoMultisampling) {
  const eng::SurfaceAttributes a = AppDelegate::surfaceAttributes();
  // Compared as one array, so a failure prints all seven values together. The order is red, green,
  // blue, alpha, depth, stencil, samples.
  EXPECT_EQ((std::array{a.red, a.green, a.blue, a.alpha, a.depth, a.stencil, a.samples}),
            (std::array{8, 8, 8, 8, 24, 8, 0}));
}

TEST(ApplicationObject, LoadingTwiceLeavesExactlyOneObject) {
  // Leaves out an application object that an earlier load in this process may have left: with one
  // alive and registered, before is 0.
  const int before = AppDelegate::liveObjects() - (velmoraApp() ? 1 : 0);
  velmoraLoad();
  AppDelegate* first = velmoraApp();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(AppDelegate::liveObjects(), before + 1);
  velmoraLoad();
  EXPECT_NE(velmoraApp(), nullptr);
  // The second load puts a new object in place of the first. The old pointer is only compared and
  // not followed, since the count below shows that its object is gone. Freeing the old object
  // before making the new one could reuse the address and fail here.
  EXPECT_NE(velmoraApp(), first);
  EXPECT_EQ(AppDelegate::liveObjects(), before + 1);
}

}  // namespace
