// Atlas pages: the shelf packer as plain data, then pages and the batcher against real GL
// (llvmpipe under the offscreen driver), every picture checked by its pixels.
#include <gtest/gtest.h>

#include <functional>
#include <random>

#include "engine/render/atlas.h"
#include "gl_env.h"

namespace eng::test {
namespace {

TEST(ShelfPacker, PlacesCellsInRowsAndRefusesWhatDoesNotFit) {
  struct Step {
    int w, h;
    bool fits;
    int x, y;
  };
  struct Case {
    const char* name;
    std::vector<Step> steps;
  };
  const Case kCases[] = {
      {"a row, then the next row above the tallest cell",
       {{10, 4, true, 0, 0}, {10, 6, true, 10, 0}, {5, 2, true, 0, 6}, {15, 3, true, 5, 6}}},
      {"exactly the page", {{20, 10, true, 0, 0}, {1, 1, false, 0, 0}}},
      {"wider or taller than the page", {{21, 1, false, 0, 0}, {1, 11, false, 0, 0}, {20, 10, true, 0, 0}}},
      {"no room left for a tall cell, room for a short one",
       {{20, 8, true, 0, 0}, {4, 3, false, 0, 0}, {4, 2, true, 0, 8}}},
      {"empty cells", {{0, 4, false, 0, 0}, {4, -1, false, 0, 0}}},
  };
  for (const Case& c : kCases) {
    ShelfPacker packer{20, 10};
    for (size_t i = 0; i < c.steps.size(); ++i) {
      const Step& s = c.steps[i];
      int x = -1, y = -1;
      ASSERT_EQ(packer.place(s.w, s.h, x, y), s.fits) << c.name << ", step " << i;
      if (s.fits) {
        EXPECT_EQ(std::pair(x, y), std::pair(s.x, s.y)) << c.name << ", step " << i;
      }
    }
  }
}

TEST(ShelfPacker, CellsNeverOverlapAndStayInsideThePage) {
  std::mt19937 rng(7);
  std::uniform_int_distribution<int> side(1, 40);
  ShelfPacker packer{128, 128};
  struct Cell {
    int x, y, w, h;
  };
  std::vector<Cell> cells;
  for (int i = 0; i < 200; ++i) {
    Cell c{0, 0, side(rng), side(rng)};
    if (packer.place(c.w, c.h, c.x, c.y)) cells.push_back(c);
  }
  ASSERT_GT(cells.size(), 10u);
  for (size_t i = 0; i < cells.size(); ++i) {
    const Cell& a = cells[i];
    EXPECT_TRUE(a.x >= 0 && a.y >= 0 && a.x + a.w <= 128 && a.y + a.h <= 128) << i;
    for (size_t j = i + 1; j < cells.size(); ++j) {
      const Cell& b = cells[j];
      const bool apart = a.x + a.w <= b.x || b.x + b.w <= a.x || a.y + a.h <= b.y || b.y + b.h <= a.y;
      EXPECT_TRUE(apart) << i << " and " << j;
    }
  }
}

// A picture of four texels in its corners, so that a wrong region or a flip shows.
TexturePtr quarters(Rgba tl, Rgba tr, Rgba bl, Rgba br) {
  Image image;
  image.width = image.height = 2;
  for (const Rgba& c : {tl, tr, bl, br})
    for (int k = 0; k < 4; ++k) image.rgba.push_back(uint8_t(c[k]));
  return Texture2D::fromImage(image, "quarters");
}

// Pages whose copies are only recorded: the packing policy, apart from the drawing.
class AtlasPagesTest : public GlTest {
 protected:
  struct Copy {
    uint64_t picture;
    const Texture2D* page;
    int x, y;
  };
  std::vector<Copy> copies;
  bool copySucceeds = true;
  AtlasPages::CopyIntoPage recorder() {
    return [this](const Texture2D& picture, const Texture2D& page, int x, int y) {
      copies.push_back({picture.id(), &page, x, y});
      return copySucceeds;
    };
  }
};

TEST_F(AtlasPagesTest, PacksAPictureOnlyInAFrameAfterItBrokeABatch) {
  AtlasPages pages(AtlasLimits{}, recorder());
  auto picture = solidTexture(4, 4, {10, 20, 30, 255});
  EXPECT_EQ(pages.regionFor(*picture), nullptr);   // never noted
  pages.noteBatchBreak(picture->id());
  EXPECT_EQ(pages.regionFor(*picture), nullptr);   // noted in this very frame
  pages.beginFrame();
  const AtlasRegion* region = pages.regionFor(*picture);
  ASSERT_NE(region, nullptr);
  EXPECT_EQ(pages.pages(), 1u);
  EXPECT_EQ(pages.regionFor(*picture), region);   // packed once
  EXPECT_EQ(pages.packedPictures(), 1u);
  ASSERT_NE(region->page, nullptr);
  const float side = float(region->page->pixelsWide());
  EXPECT_FLOAT_EQ(region->du, 4 / side);
  EXPECT_FLOAT_EQ(region->dv, 4 / side);
  // One copy, into the page's first cell; the picture sits inside the border.
  ASSERT_EQ(copies.size(), 1u);
  EXPECT_EQ(copies[0].picture, picture->id());
  EXPECT_EQ(copies[0].page, region->page);
  EXPECT_EQ(std::pair(copies[0].x, copies[0].y), std::pair(0, 0));
  EXPECT_FLOAT_EQ(region->u0, kAtlasBorder / side);
  EXPECT_FLOAT_EQ(region->v0, kAtlasBorder / side);
}

TEST_F(AtlasPagesTest, APictureThatCannotBeCopiedKeepsItsOwnTextureForGood) {
  AtlasPages pages(AtlasLimits{}, recorder());
  auto picture = solidTexture(4, 4, {10, 20, 30, 255});
  copySucceeds = false;
  pages.noteBatchBreak(picture->id());
  pages.beginFrame();
  EXPECT_EQ(pages.regionFor(*picture), nullptr);
  copySucceeds = true;
  pages.noteBatchBreak(picture->id());
  pages.beginFrame();
  EXPECT_EQ(pages.regionFor(*picture), nullptr);
  EXPECT_EQ(copies.size(), 1u);
}

TEST_F(AtlasPagesTest, RefusesRenderTargetsAndLargePictures) {
  AtlasPages pages(AtlasLimits{.pageSide = 64, .maxPages = 1, .maxPictureSide = 16}, recorder());
  auto target = RenderTarget::create(8, 8);
  ASSERT_NE(target, nullptr);
  auto large = solidTexture(17, 2, {255, 255, 255, 255});
  auto fits = solidTexture(16, 16, {255, 255, 255, 255});
  for (const auto* t : {target->texture().get(), large.get(), fits.get()}) pages.noteBatchBreak(t->id());
  pages.beginFrame();
  EXPECT_EQ(pages.regionFor(*target->texture()), nullptr);
  EXPECT_EQ(pages.regionFor(*large), nullptr);
  EXPECT_NE(pages.regionFor(*fits), nullptr);
}

TEST_F(AtlasPagesTest, FullPagesRefuseThenStartOverAfterTheWait) {
  // One page of 16: a 6x6 picture takes an 8x8 cell, so four fit and a fifth does not.
  AtlasPages pages(AtlasLimits{.pageSide = 16, .maxPages = 1, .maxPictureSide = 8, .framesBetweenResets = 3},
                   recorder());
  std::vector<TexturePtr> pictures;
  for (int i = 0; i < 5; ++i) {
    pictures.push_back(solidTexture(6, 6, {i * 40, 0, 0, 255}));
    pages.noteBatchBreak(pictures.back()->id());
  }
  pages.beginFrame();
  for (int i = 0; i < 4; ++i) EXPECT_NE(pages.regionFor(*pictures[i]), nullptr) << i;
  EXPECT_EQ(pages.regionFor(*pictures[4]), nullptr);
  ASSERT_EQ(copies.size(), 4u);
  EXPECT_EQ(std::pair(copies[3].x, copies[3].y), std::pair(8, 8));
  pages.beginFrame();
  EXPECT_NE(pages.regionFor(*pictures[0]), nullptr);   // not yet emptied
  pages.beginFrame();
  pages.beginFrame();
  // Emptied: what was packed is gone, the waiting picture gets its place.
  EXPECT_EQ(pages.packedPictures(), 0u);
  EXPECT_NE(pages.regionFor(*pictures[4]), nullptr);
  EXPECT_EQ(pages.regionFor(*pictures[0]), nullptr);   // must break a batch again
}

TEST_F(AtlasPagesTest, StartingOverReusesThePagesInsteadOfAddingOne) {
  // Two pages allowed, one page of 16 holds four 6x6 pictures: a second set of four (the next
  // scene's) lands in the emptied first page, where without starting over it needs a page.
  AtlasPages pages(AtlasLimits{.pageSide = 16, .maxPages = 2, .maxPictureSide = 8}, recorder());
  auto packFour = [&](std::vector<TexturePtr>& set, int shade) {
    for (int i = 0; i < 4; ++i) {
      set.push_back(solidTexture(6, 6, {shade, i * 40, 0, 255}));
      pages.noteBatchBreak(set.back()->id());
    }
    pages.beginFrame();
    for (const TexturePtr& t : set) ASSERT_NE(pages.regionFor(*t), nullptr);
  };
  std::vector<TexturePtr> first, second, third;
  packFour(first, 10);
  ASSERT_EQ(pages.pages(), 1u);
  const Texture2D* page = pages.regionFor(*first[0])->page;

  pages.startOver();
  EXPECT_EQ(pages.packedPictures(), 0u);
  EXPECT_EQ(pages.pages(), 1u);
  EXPECT_EQ(pages.regionFor(*first[0]), nullptr);   // must break a batch again to come back
  packFour(second, 20);
  EXPECT_EQ(pages.pages(), 1u);
  EXPECT_EQ(pages.regionFor(*second[0])->page, page);
  EXPECT_EQ(std::pair(copies.back().x, copies.back().y), std::pair(8, 8));   // the first page's last cell

  // Without starting over the next four need the second page.
  packFour(third, 30);
  EXPECT_EQ(pages.pages(), 2u);
}

class AtlasDrawing : public GlTest {
 protected:
  // Two frames of the same quads: the first draws from the pictures' own textures and notes
  // the breaks, the second draws from the pages. Returns the second frame's draw calls.
  int drawTwice(const std::function<void()>& draw, std::vector<Rgba>* first = nullptr,
                const std::vector<std::pair<int, int>>& probes = {}, std::vector<Rgba>* second = nullptr) {
    for (int frame = 0; frame < 2; ++frame) {
      renderer->beginFrame(kWindowSide, kWindowSide, {0, 0, 0, 1});
      draw();
      std::vector<Rgba>* out = frame == 0 ? first : second;
      if (out)
        for (auto [x, y] : probes) out->push_back(pixelAt(*renderer, x, y));
      renderer->endFrame();
    }
    return renderer->drawCalls();
  }
};

TEST_F(AtlasDrawing, InterleavedPicturesShareADrawCallAndEachShowsItsOwn) {
  // More pictures than any set of texture units, drawn alternately.
  constexpr int kPictures = 12, kSize = 10;
  std::vector<TexturePtr> pictures;
  for (int i = 0; i < kPictures; ++i)
    pictures.push_back(quarters({i * 20, 0, 0, 255}, {0, i * 20, 0, 255}, {0, 0, i * 20, 255}, {i * 20, i * 20, 0, 255}));
  auto draw = [&] {
    for (int round = 0; round < 2; ++round)
      for (int i = 0; i < kPictures; ++i) {
        const float x = float((i % 6) * (2 * kSize)), y = float((i / 6) * (2 * kSize) + round * 4 * kSize);
        renderer->drawQuad(pictures[i].get(), quadAt(x, y, kSize, kSize), BlendFunc::premultiplied());
      }
  };
  renderer->beginFrame(kWindowSide, kWindowSide, {0, 0, 0, 1});
  draw();
  renderer->endFrame();
  EXPECT_EQ(renderer->drawCalls(), 2 * kPictures);   // every quad changed texture
  for (int frame = 0; frame < 2; ++frame) {
    renderer->beginFrame(kWindowSide, kWindowSide, {0, 0, 0, 1});
    draw();
    for (int round = 0; round < 2; ++round)
      for (int i = 0; i < kPictures; ++i) {
        const int x = (i % 6) * (2 * kSize), y = (i / 6) * (2 * kSize) + round * 4 * kSize;
        // Texel centres of the 2x2 picture land on pixels 2 and 7 of the 10.
        EXPECT_TRUE(near(pixelAt(*renderer, x + 1, y + 8), {i * 20, 0, 0, 255}, 1)) << i;
        EXPECT_TRUE(near(pixelAt(*renderer, x + 8, y + 8), {0, i * 20, 0, 255}, 1)) << i;
        EXPECT_TRUE(near(pixelAt(*renderer, x + 1, y + 1), {0, 0, i * 20, 255}, 1)) << i;
        EXPECT_TRUE(near(pixelAt(*renderer, x + 8, y + 1), {i * 20, i * 20, 0, 255}, 1)) << i;
      }
    renderer->endFrame();
  }
  renderer->beginFrame(kWindowSide, kWindowSide, {0, 0, 0, 1});
  draw();
  renderer->endFrame();
  EXPECT_EQ(renderer->drawCalls(), 1);
}

TEST_F(AtlasDrawing, FilteredEdgesMatchThePicturesOwnTexture) {
  // A 2x2 picture stretched over 32x32: every pixel is a bilinear blend, and the outer ones
  // lean on clamp-to-edge. From a page they must come out the same.
  auto picture = quarters({255, 0, 0, 255}, {0, 255, 0, 128}, {0, 0, 255, 255}, {255, 255, 255, 0});
  auto other = solidTexture(2, 2, {9, 9, 9, 255});
  auto canvas = RenderTarget::create(32, 32);
  ASSERT_NE(canvas, nullptr);
  std::vector<std::vector<uint8_t>> frames;
  for (int frame = 0; frame < 2; ++frame) {
    renderer->beginFrame(kWindowSide, kWindowSide);
    renderer->pushTarget(*canvas);
    renderer->clear({0, 0, 0, 0});
    renderer->drawQuad(other.get(), quadAt(0, 0, 1, 1), BlendFunc::premultiplied());
    renderer->drawQuad(picture.get(), quadAt(0, 0, 32, 32), BlendFunc::premultiplied());
    renderer->flush();
    frames.push_back(renderer->readPixels(0, 0, 32, 32));
    renderer->popTarget();
    renderer->endFrame();
    EXPECT_EQ(renderer->drawCalls(), frame == 0 ? 2 : 1);
  }
  ASSERT_EQ(frames[0].size(), frames[1].size());
  int worst = 0;
  for (size_t i = 0; i < frames[0].size(); ++i) worst = std::max(worst, std::abs(frames[0][i] - frames[1][i]));
  EXPECT_LE(worst, 1);
}

TEST_F(AtlasDrawing, CoordinatesBeyondThePictureKeepItsOwnTexture) {
  // Clamp-to-edge far outside the picture needs the picture's own edges, not a page's border.
  auto picture = quarters({255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}, {255, 255, 0, 255});
  auto other = solidTexture(2, 2, {9, 9, 9, 255});
  std::vector<Rgba> first, second;
  const std::vector<std::pair<int, int>> probes = {{1, 30}, {30, 30}, {1, 1}, {30, 1}, {16, 16}};
  const int calls = drawTwice(
      [&] {
        renderer->drawQuad(other.get(), quadAt(100, 100, 4, 4), BlendFunc::premultiplied());
        renderer->drawQuad(picture.get(), quadAt(0, 0, 32, 32, {255, 255, 255, 255}, -2, -2, 3, 3),
                           BlendFunc::premultiplied());
        renderer->drawQuad(other.get(), quadAt(100, 100, 4, 4), BlendFunc::premultiplied());
      },
      &first, probes, &second);
  EXPECT_EQ(calls, 3);   // the stretched quad still changes texture both ways
  EXPECT_TRUE(near(second[0], {255, 0, 0, 255}, 0));
  EXPECT_TRUE(near(second[3], {255, 255, 0, 255}, 0));
  for (size_t i = 0; i < probes.size(); ++i) EXPECT_TRUE(near(second[i], first[i], 0)) << i;
}

TEST_F(AtlasDrawing, RenderTargetsAndCustomProgramsKeepTheirOwnTextures) {
  auto picture = solidTexture(2, 2, {255, 0, 0, 255});
  auto target = RenderTarget::create(4, 4);
  ASSERT_NE(target, nullptr);
  auto state = std::make_shared<ProgramState>(renderer->programs().standardSprite());
  for (int frame = 0; frame < 3; ++frame) {
    // The target's content changes every frame; a page copy would show an old one.
    const Rgba content = frame == 2 ? Rgba{0, 0, 255, 255} : Rgba{0, 255, 0, 255};
    renderer->beginFrame(kWindowSide, kWindowSide, {0, 0, 0, 1});
    renderer->pushTarget(*target);
    renderer->clear({content[0] / 255.f, content[1] / 255.f, content[2] / 255.f, 1});
    renderer->popTarget();
    renderer->drawQuad(picture.get(), quadAt(0, 0, 8, 8), BlendFunc::premultiplied());
    renderer->drawQuad(target->texture().get(), quadAt(8, 0, 8, 8), BlendFunc::premultiplied());
    renderer->drawQuad(picture.get(), quadAt(16, 0, 8, 8), BlendFunc::premultiplied(), state.get());
    renderer->drawQuad(picture.get(), quadAt(24, 0, 8, 8), BlendFunc::premultiplied());
    EXPECT_TRUE(near(pixelAt(*renderer, 12, 4), content, 0)) << frame;
    EXPECT_TRUE(near(pixelAt(*renderer, 20, 4), {255, 0, 0, 255}, 0)) << frame;
    EXPECT_TRUE(near(pixelAt(*renderer, 28, 4), {255, 0, 0, 255}, 0)) << frame;
    renderer->endFrame();
    EXPECT_EQ(renderer->drawCalls(), 4) << frame;
  }
}

}  // namespace
}  // namespace eng::test
