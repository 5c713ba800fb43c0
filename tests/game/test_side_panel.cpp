// The make-up's thumbnails lie inside the rim of their side panel's frame: the scene stands
// the cards a little left of the frame's middle at full size, and the frame is drawn wide
// enough for them.
#include <gtest/gtest.h>

#include <string>

#include "engine/render/texture.h"
#include "makeup_fixture.h"

namespace {

using gametest::MakeUp;

// The design x of a texel column of a sprite in the game's 3:4 frame, where the make-up's
// pictures (scaled by ScaleForX or ScaleForY, equal there) show one texel per design point.
// The fixture's window is narrower than 3:4, so the sprite's middle is taken in design points
// by ScaleForX and the texels counted from it.
float designX(const eng::Sprite& sprite, float texelX, float sx) {
  const float width = sprite.getContentSize().width;
  return sprite.convertToWorldSpace({width / 2.f, 0.f}).x / sx + (texelX - width / 2.f);
}

TEST_F(MakeUp, EveryThumbnailCardLiesInsideTheSidePanelsRim) {
  open();
  const eng::Sprite* frame = nullptr;
  for (const auto& child : view_->sidePanel()->getChildren()) {
    auto* sprite = dynamic_cast<const eng::Sprite*>(child.get());
    if (sprite && sprite->getFileName() == "side_panel.png") frame = sprite;
  }
  ASSERT_TRUE(frame);
  // The frame's gold rim runs 3 to 9 texels in from its picture's sides.
  const float frameWidth = frame->getContentSize().width;
  const float innerLeft = designX(*frame, 9.f, sx()), innerRight = designX(*frame, frameWidth - 9.f, sx());
  int checked = 0;
  for (int list = 0; list < M::kThumbListCount; ++list) {
    for (int index = 0;; ++index) {
      eng::Sprite* thumb = view_->thumb(static_cast<M::ThumbList>(list), index);
      if (!thumb) {
        if (index == 0) continue;   // lists that start at 1
        break;
      }
      thumb->setScale(sx());        // as a page of the list shows it
      const eng::TexelBox box = thumb->getTexture()->visibleBox();
      SCOPED_TRACE(thumb->getFileName());
      ++checked;
      // The box keeps a margin of one texel.
      EXPECT_GE(designX(*thumb, box.x0 + 1.f, sx()), innerLeft);
      EXPECT_LE(designX(*thumb, box.x1 - 1.f, sx()), innerRight);
    }
  }
  EXPECT_GT(checked, 80);
}

}  // namespace
