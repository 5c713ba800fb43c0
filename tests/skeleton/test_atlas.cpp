/*
 * Checks that eng::parseAtlas turns atlas text into pages and regions, and that eng::regionUVs
 * turns a region into texture coordinates. The text goes in as a string, with a second argument
 * naming its source, and the result is judged by its valid flag, its lists and findRegion. Tests
 * on the AtlasTest fixture also count captured log lines: good input must leave none and damaged
 * input exactly one. The texture coordinate test fills in its regions by hand, so it does not
 * depend on the parser.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/skeleton/atlas.h"
#include "support/test_support.h"

namespace {

using testsupport::readFile;

class AtlasTest : public ::testing::Test {
 protected:
  testsupport::LogCapture log_;
};

TEST_F(AtlasTest, ReadsPagesAndRegionsOfTheFixture) {
  const eng::Atlas a = eng::parseAtlas(readFile(std::string(VELMORA_TEST_DATA) + "/skeleton/tiny.atlas"), "tiny.atlas");
  ASSERT_TRUE(a.valid);
  EXPECT_TRUE(log_.lines.empty());
  ASSERT_EQ(a.pages.size(), 1u);
  EXPECT_EQ(a.pages[0].name, "tiny.png");
  EXPECT_EQ(a.pages[0].width, 64);
  EXPECT_EQ(a.pages[0].height, 32);
  EXPECT_EQ(a.pages[0].format, "RGBA8888");
  EXPECT_TRUE(a.pages[0].linear);
  // Width and height are those of the upright picture, even for a turned region: hand_fist is 8 x
  // 6 here although it takes 6 x 8 on the page. Its original size of 8 x 8 with offset (0, 1)
  // means one blank row was trimmed.
  const struct {
    const char* name;
    int x, y, w, h;
    bool rotated;
    int ow, oh, ox, oy;
  } rows[] = {
      {"body", 0, 0, 20, 20, false, 20, 20, 0, 0},
      {"hand_open", 24, 0, 8, 8, false, 8, 8, 0, 0},
      {"hand_fist", 40, 0, 8, 6, true, 8, 8, 0, 1},
  };
  ASSERT_EQ(a.regions.size(), std::size(rows));
  for (const auto& r : rows) {
    const eng::AtlasRegion* g = a.findRegion(r.name);
    ASSERT_NE(g, nullptr) << r.name;
    EXPECT_EQ(g->page, 0);
    EXPECT_EQ(g->x, r.x) << r.name;
    EXPECT_EQ(g->y, r.y) << r.name;
    EXPECT_EQ(g->width, r.w) << r.name;
    EXPECT_EQ(g->height, r.h) << r.name;
    EXPECT_EQ(g->rotated, r.rotated) << r.name;
    EXPECT_EQ(g->originalWidth, r.ow) << r.name;
    EXPECT_EQ(g->originalHeight, r.oh) << r.name;
    EXPECT_EQ(g->offsetX, r.ox) << r.name;
    EXPECT_EQ(g->offsetY, r.oy) << r.name;
    EXPECT_EQ(g->index, -1);
  }
  EXPECT_EQ(a.findRegion("nothing"), nullptr);
}

TEST_F(AtlasTest, ReadsTheBoundsFormAndSeveralPages) {
  // The compact form packs position and size into bounds (x, y, width, height), and offset and
  // original size into offsets. The blank line ends the first page, so two.png is read as a page
  // name and not as another region.
  const std::string text =
      "one.png\nsize:32,32\nfilter:Nearest,Nearest\npma:true\n"
      "a\nbounds:2,4,10,12\noffsets:1,2,14,16\nrotate:90\nindex:3\n"
      "\n"
      "two.png\nsize:16,16\nb\nbounds:0,0,16,16\n";
  const eng::Atlas a = eng::parseAtlas(text, "new.atlas");
  ASSERT_TRUE(a.valid);
  ASSERT_EQ(a.pages.size(), 2u);
  EXPECT_FALSE(a.pages[0].linear);
  EXPECT_TRUE(a.pages[0].premultiplied);
  EXPECT_EQ(a.pages[1].name, "two.png");
  const eng::AtlasRegion* r = a.findRegion("a");
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->page, 0);
  EXPECT_EQ(r->x, 2);
  EXPECT_EQ(r->y, 4);
  EXPECT_EQ(r->width, 10);
  EXPECT_EQ(r->height, 12);
  EXPECT_TRUE(r->rotated);
  EXPECT_EQ(r->offsetX, 1);
  EXPECT_EQ(r->offsetY, 2);
  EXPECT_EQ(r->originalWidth, 14);
  EXPECT_EQ(r->originalHeight, 16);
  EXPECT_EQ(r->index, 3);
  ASSERT_NE(a.findRegion("b"), nullptr);
  EXPECT_EQ(a.findRegion("b")->page, 1);
  EXPECT_TRUE(log_.lines.empty());
}

TEST_F(AtlasTest, DamagedAtlasesLogOnceAndAreInvalid) {
  // Each text breaks one rule, and the reason is the part of the message that proves the right
  // check fired. The turned region shows why the sides must be swapped before the page test: at y
  // 10 its width of 8 runs down to 18, past 16, while the unswapped height of 4 would end at 14
  // and fit.
  const struct {
    const char* what;
    const char* text;
    const char* reason;
  } cases[] = {
      {"empty", "", "no page"},
      {"only blank lines", "\n\n  \n", "no page"},
      {"setting before a page", "size: 4,4\n", "before any page"},
      {"bad xy", "p.png\nsize: 64,64\nr\n  xy: a, 3\n  size: 2, 2\n", "bad xy"},
      {"xy with one number", "p.png\nr\n  xy: 3\n  size: 2, 2\n", "bad xy"},
      {"negative xy", "p.png\nr\n  xy: -1, 3\n  size: 2, 2\n", "bad xy"},
      {"zero size", "p.png\nr\n  xy: 0, 0\n  size: 0, 2\n", "bad region size"},
      {"no size", "p.png\nr\n  xy: 0, 0\n", "has no size"},
      {"outside its page", "p.png\nsize: 16,16\nr\n  xy: 10, 0\n  size: 8, 4\n", "outside"},
      {"rotated outside its page", "p.png\nsize: 16,16\nr\n  rotate: true\n  xy: 0, 10\n  size: 8, 4\n", "outside"},
      {"odd rotation", "p.png\nr\n  rotate: 45\n  size: 2, 2\n", "rotate 45"},
      {"huge number", "p.png\nr\n  size: 99999999999, 2\n", "bad region size"},
      {"bad page size", "p.png\nsize: 0,16\n", "bad page size"},
      {"bad bounds", "p.png\nr\nbounds:1,2,3\n", "bad bounds"},
  };
  for (const auto& t : cases) {
    // The capture lives for the whole test, so without this the count below would include earlier
    // cases.
    log_.lines.clear();
    const eng::Atlas a = eng::parseAtlas(t.text, "broken.atlas");
    EXPECT_FALSE(a.valid) << t.what;
    EXPECT_TRUE(a.regions.empty()) << t.what;
    ASSERT_EQ(log_.lines.size(), 1u) << t.what;
    EXPECT_NE(log_.lines[0].find("broken.atlas"), std::string::npos) << log_.lines[0];
    EXPECT_NE(log_.lines[0].find(t.reason), std::string::npos) << t.what << ": " << log_.lines[0];
  }
}

TEST(AtlasUVs, CornersFollowThePackedRectangle) {
  eng::AtlasRegion plain;
  plain.x = 16;
  plain.y = 8;
  plain.width = 16;
  plain.height = 8;
  eng::AtlasRegion turned = plain;
  turned.rotated = true;   // takes 8 x 16 on the page
  // On a 64 x 32 page the plain region spans u 16/64 to 32/64 and v 8/32 to 16/32, with v growing
  // downwards, so the bottom corners have the larger v. Turned, it ends at u 24/64 and v 24/32,
  // and the picture's bottom edge runs down the left side of the packed rectangle.
  const struct {
    const char* what;
    eng::AtlasRegion region;
    float u[4], v[4];   // bl, br, tl, tr
  } cases[] = {
      {"plain", plain, {0.25f, 0.5f, 0.25f, 0.5f}, {0.5f, 0.5f, 0.25f, 0.25f}},
      {"turned clockwise", turned, {0.25f, 0.25f, 0.375f, 0.375f}, {0.25f, 0.75f, 0.25f, 0.75f}},
  };
  for (const auto& t : cases) {
    const eng::RegionUVs uv = eng::regionUVs(t.region, 64, 32);
    for (int i = 0; i < 4; ++i) {
      EXPECT_FLOAT_EQ(uv.u[i], t.u[i]) << t.what << " corner " << i;
      EXPECT_FLOAT_EQ(uv.v[i], t.v[i]) << t.what << " corner " << i;
    }
  }
}

}  // namespace
