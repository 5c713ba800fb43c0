/*
 * Supplies the wedding hall's tables and nodes to the decor template. The init step passes the
 * layout to buildDecor with a callback that creates the hall, sparkles, couple and four hidden
 * rose showers. Later choices arrive through ApplyIteam, which changes those same nodes, so the
 * callback must have run first.
 */
#include "wedding/WeddingDay.h"

#include <cstdio>

#include "engine/scene/engine.h"
#include "shell/LookState.h"
#include "toolkit/NodeHelpers.h"
#include "toolkit/SceneFlow.h"

namespace {

constexpr DecorButton kButtons[] = {
    {WeddingDay::kBackgrounds, "btn_bg.png", 267, 136, DecorRole::Category, 1, false, 255},
    {WeddingDay::kFlowers, "btn_flower.png", 513, 117, DecorRole::Category, 1, false, 255},
    {WeddingDay::kClose, "btn_close.png", 708, 203, DecorRole::Close, 0, true, 255},
};

// Halls first: the tap effect is made between the two rows.
constexpr DecorRow kRows[] = {
    {WeddingDay::kBackgrounds, 500, "thumb_weding_bg (%d).png", 10, 0, 0, 150, 6.5f, 1},
    {WeddingDay::kFlowers, 400, "thumb_flower_%d.png", 4, -30, -20, 185, 3.f, 0},
};

constexpr DecorLayout kLayout{"WeddingDay", Activity::Wedding, false, 3.f, 201, kButtons, kRows};

// The bride right of centre, the groom left of it and over her where they meet.
constexpr eng::Vec2 kBrideOffset{150.f, 90.f};
constexpr eng::Vec2 kGroomOffset{-150.f, 90.f};

void playEffect(const char* name) { eng::Engine::get().audio().playEffect(name, false, 1.f, 0.f, 1.f); }

}  // namespace

eng::ScenePtr WeddingDay::createScene() { return flow::makeScene<WeddingDay>("WeddingDay"); }

void WeddingDay::init() {
  buildDecor(kLayout, [this] {
    hall_ = createSprite(this, "wedding_bg_1.png", design(384, 512), -1, 0);
    hall_->setScale(sx_);
    hall_->setReachesIntoBands(true);
    spark_ = AddParticle(this, "Bgspark.plist", {win_.width / 2.f, 512.f * sy_}, false, false, 0);
    spark_->setScale(sy_);
    CreateGirl();
    // Bride and groom get the same arguments apart from the offset, so creating him second is what
    // puts him in front.
    CreateBoy();
    for (int n = 1; n <= kRoseShowers; ++n) {
      char name[32];
      std::snprintf(name, sizeof name, "RoseParticle_%d.plist", n);
      auto roses = AddParticle(this, name, {win_.width / 2.f, win_.height}, true, false, 1);
      roses->setScale(sy_);
      // Stays hidden until a flower is picked, matching the flower row's starting choice of 0.
      roses->setVisible(false);
      roses_[static_cast<size_t>(n - 1)] = roses;
    }
  });
}

void WeddingDay::CreateGirl() {
  bride_ = composer::composeBride(look(), {this, 0, kBrideOffset, true, true, reference()});
}

void WeddingDay::CreateBoy() {
  groom_ = composer::composeGroom(look(), {this, 0, kGroomOffset, true, true, reference()});
}

void WeddingDay::ApplyIteam(int category, int index) {
  playEffect("particle.mp3");
  // Index 0 means no choice; the sound has already played by then.
  if (index < 1) return;
  if (category == kBackgrounds) {
    char name[32];
    std::snprintf(name, sizeof name, "wedding_bg_%d.png", index);
    hall_->setVisible(true);
    // Reuses the one hall sprite: index 3 loads wedding_bg_3.png.
    hall_->setTexture(name);
    auto burst = AddParticle(this, "SparklingBg.plist", design(384, 512), false, true, 0);
    burst->setScale(sx_, sy_);
  } else if (category == kFlowers && index <= kRoseShowers) {
    // Stops every shower first, so going from 2 to 3 leaves only 3 showing.
    for (auto& roses : roses_) {
      roses->setVisible(false);
      roses->stopSystem();
    }
    // The checks above keep index within 1 to 4, which roses() needs because it subtracts one
    // without a range check.
    eng::ParticleSystem* chosen = roses(index);
    chosen->setVisible(true);
    // The loop has just stopped this system too, so it must be restarted, even when the same
    // flower is picked again.
    chosen->resetSystem();
  }
}
