/*
 * Checks how eng::parseSkeletonJson turns skeleton JSON into bones, slots, skin attachments and
 * animation timelines. The JSON text goes in with a load scale and a source name, and the returned
 * data is inspected directly, without playing it. Bones and slots refer to one another by index,
 * so the expected numbers depend on the order in the file. The fixture captures the log, since a
 * refused file must give exactly one line and no bones, while content that is merely skipped must
 * stay silent.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "engine/skeleton/skeleton_data.h"
#include "support/test_support.h"

namespace {

const std::string kJson = std::string(VELMORA_TEST_DATA) + "/skeleton/tiny.json";

class SkeletonDataTest : public ::testing::Test {
 protected:
  testsupport::LogCapture log_;
};

TEST_F(SkeletonDataTest, ReadsBonesSlotsSkinAndAnimationsOfTheFixture) {
  const eng::SkeletonData d = eng::parseSkeletonJson(testsupport::readFile(kJson), 1.f, "tiny.json");
  ASSERT_TRUE(d.valid);
  EXPECT_TRUE(log_.lines.empty());

  // Parents are given as indices into the same list, with -1 for a bone that has none. A parent
  // comes before its children, so hand (index 2) points back to arm (index 1).
  const struct { const char* name; int parent; float x, rotation, length; } bones[] = {
      {"root", -1, 0, 0, 0}, {"arm", 0, 10, 90, 20}, {"hand", 1, 20, 0, 0}};
  ASSERT_EQ(d.bones.size(), std::size(bones));
  for (size_t i = 0; i < std::size(bones); ++i) {
    EXPECT_EQ(d.bones[i].name, bones[i].name);
    EXPECT_EQ(d.bones[i].parent, bones[i].parent) << bones[i].name;
    EXPECT_EQ(d.bones[i].x, bones[i].x) << bones[i].name;
    EXPECT_EQ(d.bones[i].rotation, bones[i].rotation) << bones[i].name;
    EXPECT_EQ(d.bones[i].length, bones[i].length) << bones[i].name;
    EXPECT_EQ(d.bones[i].scaleX, 1.f);
  }

  ASSERT_EQ(d.slots.size(), 2u);
  EXPECT_EQ(d.slots[1].name, "hand");
  EXPECT_EQ(d.slots[1].bone, 2);
  EXPECT_EQ(d.slots[1].attachment, "hand_open");
  EXPECT_EQ(d.slots[1].color, (eng::Color4F{1, 0, 0, 1}));
  EXPECT_EQ(d.slots[0].color, (eng::Color4F{1, 1, 1, 1}));   // no colour: white

  // Attachments are looked up by slot index and by the name used in the skin. The path is a
  // separate value that names the picture in the atlas, so hand_closed can be drawn with
  // hand_fist.
  const eng::RegionAttachmentData* closed = d.findAttachment(1, "hand_closed");
  ASSERT_NE(closed, nullptr);
  EXPECT_EQ(closed->path, "hand_fist");
  EXPECT_EQ(closed->rotation, 90.f);
  ASSERT_NE(d.findAttachment(1, "hand_open"), nullptr);
  EXPECT_EQ(d.findAttachment(1, "hand_open")->path, "hand_open");   // no path: its own name
  // The name exists, but under the other slot: the lookup must not search across slots.
  EXPECT_EQ(d.findAttachment(0, "hand_open"), nullptr);

  // File order, not alphabetical; the duration is the latest key.
  const struct { const char* name; float duration; } animations[] = {
      {"idle", 0.f}, {"animation1", 1.f}, {"animation2", 0.5f}};
  ASSERT_EQ(d.animations.size(), std::size(animations));
  for (size_t i = 0; i < std::size(animations); ++i) {
    EXPECT_EQ(d.animations[i].name, animations[i].name);
    EXPECT_EQ(d.animations[i].duration, animations[i].duration) << animations[i].name;
  }
  const eng::AnimationData& a1 = d.animations[1];
  // These are timelines, not bones: the arm has one for rotation and one for translation, and both
  // count.
  ASSERT_EQ(a1.bones.size(), 2u);
  EXPECT_EQ(a1.bones[1].kind, eng::BoneTimeline::Kind::Translate);
  // The curve belongs to the key at the start of a span, so this one holds its value until the
  // second key.
  EXPECT_EQ(a1.bones[1].keys[0].curve, eng::Curve::Stepped);
  ASSERT_EQ(a1.slots.size(), 1u);
  EXPECT_EQ(a1.slots[0].attachment.size(), 1u);
  EXPECT_EQ(a1.slots[0].color[1].color, (eng::Color4F{0, 0, 1, 0}));
  // "value" reads like "angle"; a null attachment name hides the slot.
  EXPECT_EQ(d.animations[2].bones[1].keys[1].a, 45.f);
  EXPECT_EQ(d.animations[2].slots[0].attachment[0].name, "");
}

TEST_F(SkeletonDataTest, ScaleMultipliesLengthsOnly) {
  // Loads the same fixture at twice the size, so the expected lengths are double the values in the
  // file: the arm's x goes from 10 to 20 and its length from 20 to 40.
  const eng::SkeletonData d = eng::parseSkeletonJson(testsupport::readFile(kJson), 2.f, "tiny.json");
  ASSERT_TRUE(d.valid);
  // The key fields a and b mean different things per timeline. For a translation they are x and y
  // and grow with the load scale, so (4, 2) becomes (8, 4); for a rotation or a scale, a is an
  // angle or a factor and must stay at 90 or 3.
  const struct { const char* what; float got, want; } rows[] = {
      {"bone x", d.bones[1].x, 20.f},
      {"bone length", d.bones[1].length, 40.f},
      {"bone rotation", d.bones[1].rotation, 90.f},
      {"attachment y", d.findAttachment(0, "body")->y, 20.f},
      {"attachment width", d.findAttachment(0, "body")->width, 40.f},
      {"translate key x", d.animations[1].bones[1].keys[1].a, 8.f},
      {"translate key y", d.animations[1].bones[1].keys[1].b, 4.f},
      {"rotate key", d.animations[1].bones[0].keys[1].a, 90.f},
      {"scale key", d.animations[2].bones[0].keys[1].a, 3.f},
  };
  for (const auto& r : rows) EXPECT_EQ(r.got, r.want) << r.what;
}

TEST_F(SkeletonDataTest, DamagedFilesLogOnceAndGiveAnEmptySkeleton) {
  // A sound pair of bones, so that the cases built on it get past the bone checks and fail in the
  // part they are about.
  const std::string bones = R"("bones":[{"name":"root"},{"name":"arm","parent":"root"}])";
  // Puts a further member behind the bones and closes the object; rest must be a complete member
  // without a leading comma.
  auto with = [&](const std::string& rest) { return "{" + bones + "," + rest + "}"; };
  // Each reason is a piece of the expected message. In the case of a parent after its child the
  // parent does exist, but later in the list, and is still refused, which keeps the parent-first
  // order that posing relies on. The number 1e300 is valid JSON and fits a double, but lies far
  // beyond the largest float, about 3.4e38.
  const struct {
    const char* what;
    std::string text;
    const char* reason;
  } cases[] = {
      {"empty", "", "not JSON"},
      {"not JSON", "{\"bones\": [", "not JSON"},
      {"top-level array", "[1, 2]", "not an object"},
      {"no bones", "{}", "no bones"},
      {"bones not an array", R"({"bones":{"name":"root"}})", "not an array"},
      {"bone without name", R"({"bones":[{"x":1}]})", "no name"},
      {"unknown parent", R"({"bones":[{"name":"a","parent":"b"}]})", "parent b"},
      {"parent after child", R"({"bones":[{"name":"a","parent":"b"},{"name":"b"}]})", "parent b"},
      {"bone twice", R"({"bones":[{"name":"a"},{"name":"a"}]})", "used twice"},
      {"string for a number", R"({"bones":[{"name":"a","x":"3"}]})", "x is not a number"},
      {"number beyond float", R"({"bones":[{"name":"a","x":1e300}]})", "not finite"},
      {"slot on no bone", with(R"("slots":[{"name":"s","bone":"leg"}])"), "no bone leg"},
      {"bad colour", with(R"("slots":[{"name":"s","bone":"arm","color":"ff00zz00"}])"), "RRGGBBAA"},
      {"short colour", with(R"("slots":[{"name":"s","bone":"arm","color":"fff"}])"), "RRGGBBAA"},
      {"skin of no slot", with(R"("skins":{"default":{"nope":{}}})"), "no slot nope"},
      {"negative size", with(R"("slots":[{"name":"s","bone":"arm"}],"skins":{"default":{"s":{"a":{"width":-1}}}})"),
       "negative size"},
      {"animation of no bone", with(R"("animations":{"a":{"bones":{"leg":{}}}})"), "no bone leg"},
      {"animation of no slot", with(R"("animations":{"a":{"slots":{"leg":{}}}})"), "no slot leg"},
      {"time goes back", with(R"("animations":{"a":{"bones":{"arm":{"rotate":[{"time":1},{"time":0.5}]}}}})"),
       "time goes back"},
      {"negative time", with(R"("animations":{"a":{"bones":{"arm":{"rotate":[{"time":-1}]}}}})"), "negative time"},
      {"key not an object", with(R"("animations":{"a":{"bones":{"arm":{"rotate":[3]}}}})"), "not an object"},
      {"colour key without colour", with(R"("slots":[{"name":"s","bone":"arm"}],"animations":{"a":{"slots":{"s":{"color":[{"time":0}]}}}})"),
       "no color"},
      {"nested too deeply", std::string(100, '[') + std::string(100, ']'), "nested too deeply"},
  };
  for (const auto& t : cases) {
    // Starts the count afresh, because the capture is shared by the cases.
    log_.lines.clear();
    const eng::SkeletonData d = eng::parseSkeletonJson(t.text, 1.f, "broken.json");
    EXPECT_FALSE(d.valid) << t.what;
    // Bones read before the fault was found must not be left in the result.
    EXPECT_TRUE(d.bones.empty()) << t.what;
    // Stops here when nothing was logged, since the checks below read the first line.
    ASSERT_EQ(log_.lines.size(), 1u) << t.what;
    EXPECT_NE(log_.lines[0].find("broken.json"), std::string::npos) << log_.lines[0];
    EXPECT_NE(log_.lines[0].find(t.reason), std::string::npos) << t.what << ": " << log_.lines[0];
  }
}

TEST_F(SkeletonDataTest, ToleratesWhatItDoesNotDraw) {
  // Unknown keys, other skins, other attachment types and other timelines are skipped.
  const std::string text = R"({
    "skeleton": {"hash": "x"}, "ik": [],
    "bones": [{"name": "root", "shearX": 4}],
    "slots": [{"name": "s", "bone": "root", "attachment": null, "blend": "additive"}],
    "skins": {"default": {"s": {"m": {"type": "mesh", "vertices": [1, 2]}, "r": {"width": 2, "height": 2}}},
              "other": {"zzz": {}}},
    "animations": {"a": {"bones": {"root": {"shear": [{"time": 3}]}}, "events": [], "drawOrder": []}}
  })";
  const eng::SkeletonData d = eng::parseSkeletonJson(text, 1.f, "extra.json");
  ASSERT_TRUE(d.valid);
  EXPECT_TRUE(log_.lines.empty());
  // A null attachment reads as an empty name, the same value that hides a slot in a timeline.
  EXPECT_EQ(d.slots[0].attachment, "");
  // The skin is indexed by slot. The mesh is dropped without a placeholder, so the region
  // attachment moves up to first place.
  ASSERT_EQ(d.skin[0].size(), 1u);
  EXPECT_EQ(d.skin[0][0].name, "r");
  // The skipped shear timeline has a key at 3 s, which must not lengthen the animation.
  EXPECT_EQ(d.animations[0].duration, 0.f);
  EXPECT_TRUE(d.animations[0].bones.empty());
}

TEST_F(SkeletonDataTest, RefusesAScaleThatIsNotPositive) {
  // NaN needs its own case: comparisons with it are false, so a plain test for scale <= 0 would
  // let it pass.
  for (float scale : {0.f, -1.f, std::nanf("")}) {
    log_.lines.clear();
    EXPECT_FALSE(eng::parseSkeletonJson(testsupport::readFile(kJson), scale, "tiny.json").valid) << scale;
    EXPECT_EQ(log_.lines.size(), 1u);
  }
}

}  // namespace
