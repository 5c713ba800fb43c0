// The host services behind the game's bridge: the unpack calls back from its worker, the
// gallery never overwrites, share and save report through messages, the more-games button
// follows the game, and the window loop's fixed steps are capped.
#include <gtest/gtest.h>
#include <zip.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "host/gallery.h"
#include "host/runtime.h"
#include "host/services.h"
#include "shell/LookState.h"
#include "shell/NativeInterface.h"
#include "support/test_support.h"

namespace {

namespace fs = std::filesystem;

// Gives the folder's entries in name order, because a directory iterator promises none and the
// tests pick pictures by index. A folder that does not exist gives an empty list, where the
// iterator itself would throw, so "nothing was saved" needs no separate check.
std::vector<fs::path> filesIn(const fs::path& dir) {
  std::vector<fs::path> out;
  if (fs::exists(dir))
    for (const auto& e : fs::directory_iterator(dir)) out.push_back(e.path());
  std::sort(out.begin(), out.end());
  return out;
}

// Runs each test against real services on a temporary root of its own. After registerAll a test
// calls the static NativeInterface as the game does, then reads the outcome from out_, from the
// look state or from the files under root_.
class Services : public ::testing::Test {
 protected:
  void SetUp() override {
    // The look state belongs to the process, so a flag or scale left by an earlier test would
    // otherwise show up here.
    resetLookState();
    host::ServicesConfig config;
    config.cacheDir = (root_ / "cache").string();
    config.archive = (root_ / "resources.zip").string();
    config.writableDir = (root_ / "data").string();
    config.picturesDir = (root_ / "Pictures/Velmora2").string();
    config.headless = true;
    config.out = &out_;
    // The second is noon UTC on 1 January 2026, which the picture names show as 20260101. Since it
    // never advances, two saves in one test get the same time and must differ in some other part
    // of the name.
    config.clock = [] { return std::time_t(1767268800); };   // one fixed second
    // Only the data folder is made here, because writeCapture opens a file in it and a stream
    // creates no folders.
    fs::create_directories(config.writableDir);
    services_ = std::make_unique<host::HostServices>(config);
    services_->registerAll();
  }
  void TearDown() override {
    // The services go before the look state is reset, so whatever their destruction still does to
    // that state is not left for the next test.
    services_.reset();
    resetLookState();
  }
  // Puts the bytes where the save and share calls look for the game's capture. Truncating replaces
  // an earlier capture whole. The bytes need not be a real JPEG, since the tests only compare
  // them.
  void writeCapture(const std::string& bytes) {
    std::ofstream(root_ / "data/my_image.jpg", std::ios::binary | std::ios::trunc) << bytes;
  }
  void makeArchive(const std::string& password) {
    zip_t* za = zip_open((root_ / "resources.zip").c_str(), ZIP_CREATE | ZIP_TRUNCATE, nullptr);
    ASSERT_NE(za, nullptr);
    // libzip keeps a pointer to this buffer and reads it only in zip_close, so the data has to
    // live until then. The last argument of zip_source_buffer, 0, tells libzip not to free it.
    static const std::string data = "picture";
    zip_int64_t i = zip_file_add(za, "Default~ipad.png", zip_source_buffer(za, data.data(), data.size(), 0), 0);
    ASSERT_EQ(zip_file_set_encryption(za, zip_uint64_t(i), ZIP_EM_AES_256, password.c_str()), 0);
    ASSERT_EQ(zip_close(za), 0);
  }

  testsupport::TempDir tmp_{"velmora_host"};
  // Initialised from tmp_, so it has to stay declared after it.
  const fs::path root_ = tmp_.path();
  std::ostringstream out_;
  // Declared after out_ and tmp_, so it is destroyed before the stream it prints to and the folder
  // it works in.
  std::unique_ptr<host::HostServices> services_;
};

TEST_F(Services, TheCacheDirectoryIsTheUnpackingDirectory) {
  EXPECT_EQ(NativeInterface::getCashPath(), (root_ / "cache").string());
}

TEST_F(Services, UnpackCallsBackFromItsWorkerWithTheOutcome) {
  makeArchive("secret");
  struct Case {
    const char* password;
    int flag;
  };
  // The wrong password comes first, so the second round also shows that a failed unpack does not
  // stop a later one in the same cache folder.
  constexpr Case kCases[] = {{"not the password", 0}, {"secret", 1}};
  for (const Case& c : kCases) {
    // Cleared before each call, so a 1 can only come from this round's callback.
    look().zipFlag.store(0);
    NativeInterface::unzipResources(c.password);
    // The unpack runs on its own thread, so the flag means nothing until the worker is done.
    services_->waitForWorkers();
    EXPECT_EQ(look().zipFlag.load(), c.flag) << c.password;
  }
  EXPECT_EQ(testsupport::readFile(root_ / "cache/Default~ipad.png"), "picture");
}

// The worker reports the missing archive, and it is the failure the player is then told
// about (headless: the line, and the answer Quit); a worker that never got that far would
// leave nothing to tell.
TEST_F(Services, AMissingArchiveCallsBackFalse) {
  // No makeArchive here, so the configured resources.zip does not exist.
  NativeInterface::unzipResources("secret");
  services_->waitForWorkers();
  EXPECT_EQ(look().zipFlag.load(), 0);
  EXPECT_TRUE(services_->handleStartFailure());
  EXPECT_EQ(out_.str(), "message: Velmora 2 cannot start: The game's resource archive " + (root_ / "resources.zip").string() +
                            " is missing. Reinstall the game or start it with --archive FILE, then try again.\n");
  EXPECT_FALSE(services_->handleStartFailure()) << "told once";
}

TEST_F(Services, TwoSavesMakeTwoIntactPicturesAndReportEachOne) {
  writeCapture("first picture");
  NativeInterface::SaveImageToGallery();
  writeCapture("second picture");
  NativeInterface::SaveImageToGallery();
  // Sorted names put the first save at index 0, so names made within one second must also sort in
  // the order of saving.
  const std::vector<fs::path> saved = filesIn(root_ / "Pictures/Velmora2");
  ASSERT_EQ(saved.size(), 2u);
  // The capture has been rewritten since the first save, so this holds only if the gallery took a
  // copy of the bytes and the second save chose another name.
  EXPECT_EQ(testsupport::readFile(saved[0]), "first picture");
  EXPECT_EQ(testsupport::readFile(saved[1]), "second picture");
  EXPECT_NE(saved[0].filename().string().find("velmora2-20260101-"), std::string::npos);
  const std::string expected = "message: Image Downloaded...: Image has been downloaded to Gallery...\n";
  EXPECT_EQ(out_.str(), expected + expected);   // no engine runs: the callback comes at once
}

TEST_F(Services, ASaveWithoutACaptureReportsTheFailure) {
  NativeInterface::SaveImageToGallery();
  EXPECT_TRUE(filesIn(root_ / "Pictures/Velmora2").empty());
  // The title is empty in this message, which is why two colons follow each other.
  EXPECT_EQ(out_.str(), "message: : There is some problem in downloading the Image. Please try after some time.\n");
}

TEST_F(Services, ShareKeepsACopyAndSaysWhere) {
  writeCapture("shared");
  NativeInterface::OpenShareActivityWithScore(0);
  const std::vector<fs::path> saved = filesIn(root_ / "Pictures/Velmora2");
  ASSERT_EQ(saved.size(), 1u);
  EXPECT_EQ(testsupport::readFile(saved[0]), "shared");
  EXPECT_NE(out_.str().find("message: Share: "), std::string::npos);
  EXPECT_NE(out_.str().find(saved[0].string()), std::string::npos);
}

TEST_F(Services, MoreGamesButtonFollowsTheGameAndTakesItsClicks) {
  host::MoreButton& more = services_->moreButton();
  const eng::Size window{768, 1024};
  EXPECT_FALSE(more.visible());
  NativeInterface::showMoreButton(2);
  ASSERT_EQ(more.which(), 2);
  const eng::Rect bottom = more.rect(window);
  // In a 768 x 1024 window, button 2 lies wholly below y 512 and beyond x 384, while button 1 lies
  // below y 512 and short of x 384. The two cannot overlap, so the centre of one must miss once
  // the other is shown.
  EXPECT_LT(bottom.maxY(), window.height / 2);
  EXPECT_GT(bottom.minX(), window.width / 2);
  EXPECT_TRUE(more.hit({bottom.midX(), bottom.midY()}, window));
  EXPECT_FALSE(more.hit({10, 10}, window));

  NativeInterface::showMoreButton(1);
  const eng::Rect left = more.rect(window);
  EXPECT_LT(left.maxY(), window.height / 2);
  EXPECT_LT(left.maxX(), window.width / 2);
  EXPECT_FALSE(more.hit({bottom.midX(), bottom.midY()}, window));

  NativeInterface::hideMoreButton();
  EXPECT_FALSE(more.visible());
  // A hidden button takes no clicks, even at the point where it was last shown.
  EXPECT_FALSE(more.hit({left.midX(), left.midY()}, window));
}

TEST_F(Services, MessagesFromTheGameAreLinesWhenHeadless) {
  // The text is passed before the title, but the line prints the title first.
  NativeInterface::showMessageBox("Text of it", "A title");
  EXPECT_EQ(out_.str(), "message: A title: Text of it\n");
}

TEST_F(Services, ScaleKeyCyclesThroughThreeRatios) {
  // The first call already gives 0.9, the step after full size, and the fourth wraps round to it.
  // The comparison is exact, so the ratios must be these very values and not products that drift.
  constexpr float kExpected[] = {0.9f, 0.8f, 1.0f, 0.9f};
  for (float expected : kExpected) EXPECT_EQ(services_->nextScaleRatio(), expected);
}

TEST(Gallery, NeverOverwritesAnExistingPicture) {
  const testsupport::TempDir tmp("velmora_gallery");
  const fs::path& root = tmp.path();
  std::ofstream(root / "src.jpg") << "new";
  const std::time_t now = 1767268800;
  const std::string first = host::copyToGallery((root / "src.jpg").string(), (root / "pics").string(), now);
  ASSERT_FALSE(first.empty());
  std::ofstream(first, std::ios::trunc) << "kept";   // the player's earlier picture
  // The same source, folder and time as the first copy, so the plain name is already taken.
  const std::string second = host::copyToGallery((root / "src.jpg").string(), (root / "pics").string(), now);
  ASSERT_FALSE(second.empty());
  EXPECT_NE(first, second);
  EXPECT_EQ(testsupport::readFile(first), "kept");
  EXPECT_EQ(testsupport::readFile(second), "new");
  EXPECT_EQ(fs::path(first).filename().string().substr(0, 9), "velmora2-");
  // A source that cannot be read gives an empty name, not an exception.
  EXPECT_EQ(host::copyToGallery((root / "missing.jpg").string(), (root / "pics").string(), now), "");
}

TEST(Gallery, FolderFollowsThePicturesDirectory) {
  auto env = [](std::map<std::string, std::string> vars) -> host::EnvLookup {
    return [vars](const char* n) -> const char* {
      auto it = vars.find(n);
      return it == vars.end() ? nullptr : it->second.c_str();
    };
  };
  EXPECT_EQ(host::picturesFolder(env({{"HOME", "/home/p"}})), "/home/p/Pictures/Velmora2");
  EXPECT_EQ(host::picturesFolder(env({{"HOME", "/home/p"}, {"XDG_PICTURES_DIR", "/pics"}})), "/pics/Velmora2");
  // The base-directory rules take absolute paths only: a relative one is ignored.
  for (const char* relative : {"pics", "./pics", "~/Pictures", ""})
    EXPECT_EQ(host::picturesFolder(env({{"HOME", "/home/p"}, {"XDG_PICTURES_DIR", relative}})), "/home/p/Pictures/Velmora2")
        << relative;
}

TEST(FrameClock, WallTimeBecomesCappedFixedSteps) {
  // Elapsed time and carry are added and cut into whole steps, and the rest is carried on: 2.5
  // steps give 2 and carry half a step, and two halves give 1 and carry nothing.
  struct Case {
    double elapsed, carryIn;
    int steps;
    double carryOut;
  };
  constexpr double f = double(host::kStep);
  const Case kCases[] = {
      {0.0, 0.0, 0, 0.0},
      {f * 0.5, 0.0, 0, f * 0.5},
      {f * 0.5, f * 0.5, 1, 0.0},
      {f, 0.0, 1, 0.0},
      {f * 2.5, 0.0, 2, f * 0.5},
      {f * 4, 0.0, 4, 0.0},
      {2.0, 0.0, host::kMaxStepsPerFrame, f},   // a stall: capped, and the backlog dropped
      {-1.0, 0.0, 0, 0.0},                       // a clock that went back
  };
  for (const Case& c : kCases) {
    // stepsDue takes the carry by reference and updates it, so each case works on a copy and
    // checks it after the call.
    double carry = c.carryIn;
    EXPECT_EQ(host::stepsDue(c.elapsed, carry), c.steps) << c.elapsed;
    EXPECT_NEAR(carry, c.carryOut, 1e-6) << c.elapsed;
  }
}

}  // namespace

TEST(MessageBoxText, WrapsAtSpacesWithinALineAndBreaksALongPathAfterItsSlashes) {
  struct Case {
    std::string text;
    size_t width;
    std::string wrapped;
  };
  // The width is inclusive: "one two" is 7 characters and fits 7. At 60, the line up to "try" has
  // 58, and "after" would make it 64. At 20, "/home/player/" has 13 and "Pictures/" would make it
  // 22, so the path breaks after that slash.
  const Case cases[] = {
      {"Image has been downloaded to Gallery...", 60, "Image has been downloaded to Gallery..."},
      {"There is some problem in downloading the Image. Please try after some time.", 60,
       "There is some problem in downloading the Image. Please try\nafter some time."},
      {"one two three", 7, "one two\nthree"},
      {"a  b\n c", 60, "a b c"},   // runs of blanks are one space
      {"saved as /home/player/Pictures/Velmora2/velmora2-1.jpg", 20,
       "saved as\n/home/player/\nPictures/Velmora2/\nvelmora2-1.jpg"},
      {"abcdefghij", 4, "abcd\nefgh\nij"},   // no slash: cut at the line's end
      {"", 60, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(host::wrapForBox(c.text, c.width), c.wrapped) << c.text;
  // The share note of a real picture path: no line longer than the box's width.
  const std::string share = host::wrapForBox(
      "This computer has no share sheet. Your picture is saved as "
      "/home/someone/Pictures/Velmora2/velmora2-7.jpg");
  std::istringstream lines(share);
  for (std::string line; std::getline(lines, line);) EXPECT_LE(line.size(), host::kMessageLineWidth) << line;
  EXPECT_NE(share.find("/home/someone/Pictures/Velmora2/velmora2-7.jpg"), std::string::npos)
      << "a path that fits a line is kept whole";
}
