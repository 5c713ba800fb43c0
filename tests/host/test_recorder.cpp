// Recording a session: the script text for a known series of events (finger commands keep
// their frame or say 0 when the next event comes in the same frame, gaps become `frames`,
// one finger only, host scale, the end), and the design points it writes, which replay on
// exactly the window pixels they came from.
#include <gtest/gtest.h>

#include <charconv>
#include <random>
#include <sstream>

#include "host/player.h"
#include "host/recorder.h"
#include "host/script.h"
#include "shell/LookState.h"

namespace {

using Phase = eng::TouchPhase;

TEST(Recorder, WritesEachEventAtItsFrameAndTheFramesBetween) {
  std::ostringstream out;
  host::SessionRecorder rec(out, 1234u, {384, 512});
  rec.touch(10, Phase::Moved, 1, 1);          // no finger down: not a touch
  rec.touch(10, Phase::Began, 100, 200.5);
  rec.touch(10, Phase::Moved, 101, 201);      // the same frame as the press
  rec.touch(11, Phase::Moved, 102, 202);
  rec.touch(11, Phase::Began, 5, 5);          // a second finger: left out
  rec.touch(15, Phase::Ended, 103, 203);
  rec.touch(15, Phase::Ended, 103, 203);      // nothing held any more
  rec.hostScale(20, 0.9f);
  rec.touch(20, Phase::Began, 7, 8);
  rec.touch(21, Phase::Cancelled, 7, 8);
  rec.finish(30, {"scene LevelScreen", "hash 00ff"});
  rec.touch(31, Phase::Began, 1, 1);          // after the end: nothing
  EXPECT_EQ(out.str(),
            "# A velmora2 session, recorded in a 384x512 window. Play it back with: velmora2 --script FILE\n"
            "seed 1234\n"
            "frames 10\n"
            "press 100 200.5 0\n"
            "move 101 201\n"
            "move 102 202\n"
            "frames 3\n"
            "release 103 203\n"
            "frames 4\n"
            "host scale 0.9\n"
            "press 7 8\n"
            "cancel 7 8\n"
            "frames 8\n"
            "# The session ended here, on frame 30, with:\n"
            "#   scene LevelScreen\n"
            "#   hash 00ff\n");

  // What it wrote is a script that steps exactly those frames.
  const host::ScriptParse parsed = host::parseScript(out.str());
  ASSERT_TRUE(parsed.ok()) << parsed.error;
  uint64_t frames = 0;
  for (const host::ScriptCommand& c : parsed.commands)
    if (c.kind != host::ScriptCommand::Kind::Seed && c.kind != host::ScriptCommand::Kind::HostScale) frames += c.count;
  EXPECT_EQ(frames, 30u);
}

TEST(Recorder, ALongSessionSplitsItsFramesIntoCommandsTheScriptTakes) {
  std::ostringstream out;
  host::SessionRecorder rec(out, 0u, {768, 1024});
  const uint64_t end = 2ull * host::kMaxScriptFrames + 5;
  rec.finish(end, {});
  const host::ScriptParse parsed = host::parseScript(out.str());
  ASSERT_TRUE(parsed.ok()) << parsed.error;
  ASSERT_EQ(parsed.commands.size(), 4u);   // the seed and three frames
  EXPECT_EQ(parsed.commands[1].count, host::kMaxScriptFrames);
  EXPECT_EQ(parsed.commands[3].count, 5u);
}

// Window pixels (whole and half, where a mouse puts the finger, and any fraction a touch
// screen gives) of several window sizes come back exactly through the written design point,
// read as the script reads it.
TEST(Recorder, DesignPointsReplayOnTheirExactWindowPixels) {
  std::mt19937 rng(42);
  for (const auto& [w, h] : {std::pair{384, 512}, {480, 768}, {1000, 1333}, {333, 777}, {768, 1024}}) {
    SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
    LookState& state = look();
    state.ScaleForX = float(w) / 768.f;
    state.ScaleForY = float(h) / 1024.f;
    std::uniform_real_distribution<float> any(0.f, float(std::max(w, h)));
    for (int i = 0; i < 4 * std::max(w, h); ++i) {
      const eng::Vec2 pixel = i % 2 ? eng::Vec2{float(i % (2 * w)) / 2.f, float(i % (2 * h)) / 2.f}
                                    : eng::Vec2{any(rng), any(rng)};
      const host::DesignPoint design = host::designPointFor(pixel);
      double x = 0, y = 0;
      const std::string tx = host::exactNumber(design.x), ty = host::exactNumber(design.y);
      std::from_chars(tx.data(), tx.data() + tx.size(), x);
      std::from_chars(ty.data(), ty.data() + ty.size(), y);
      const eng::Vec2 back = host::toWindow(x, y);
      ASSERT_EQ(back.x, pixel.x) << tx;
      ASSERT_EQ(back.y, pixel.y) << ty;
    }
  }
  resetLookState();
}

}  // namespace
