#include "navigation/LevelScreen.h"

#include <cstdio>

#include "dressup/DressupView.h"
#include "engine/scene/actions.h"
#include "doli/DoliDecor.h"
#include "engine/scene/engine.h"
#include "groom/GroomDressup.h"
#include "makeup/MakeUpView.h"
#include "navigation/MainScreen.h"
#include "shell/NativeInterface.h"
#include "story/JoharView.h"
#include "story/StoryView.h"
#include "toolkit/NodeHelpers.h"
#include "toolkit/SceneFlow.h"
#include "wedding/WeddingDay.h"

namespace {

using SceneFactory = eng::ScenePtr (*)();

struct ButtonRow {
  LevelScreen::Button id;
  const char* image;
  bool onMap;        // true: a reference-picture point; false: a design point of the window
  float x, y;
  int z;
  int target;        // ChangeScreen's argument
  SceneFactory open;
  float fade;        // seconds; 0 replaces at once
  bool spinningBack; // the turning tile behind the button
  bool tapParticle;
};

// In hit-test order.
constexpr ButtonRow kButtons[] = {
    {LevelScreen::Story, "btn_story.png", true, 411, 174, 0, 1, &StoryView::createScene, 0.5f, true, true},
    {LevelScreen::MakeUp, "btn_velmora_makeup.png", true, 186.5f, 420, 0, 2, &MakeUpView::createScene, 0.5f, true, true},
    {LevelScreen::BrideDressup, "btn_velmora_dressup.png", true, 655, 304, 0, 3, &DressupView::createScene, 0.5f, true, true},
    {LevelScreen::GroomDressup, "btn_arvan_tovik_dressu.png", true, 595, 660.5f, 0, 4, &GroomDressup::createScene, 0.5f, true, true},
    {LevelScreen::Wedding, "btn_wedding_day.png", true, 656, 890.5f, 0, 5, &WeddingDay::createScene, 0.5f, true, true},
    {LevelScreen::Doli, "btn_doli_decoration.png", true, 371, 869.5f, 0, 6, &DoliDecor::createScene, 0.5f, true, true},
    {LevelScreen::Johar, "btn_johar.png", true, 546, 412.5f, 0, 7, &JoharView::createScene, 0.f, true, true},
    {LevelScreen::Home, "btn_home.png", false, 55, 962, 9999, 8, &MainScreen::createScene, 0.5f, false, false},
};
static_assert(std::size(kButtons) == LevelScreen::kButtonCount);


void playEffect(const std::string& name, bool loop = false) {
  eng::Engine::get().audio().playEffect(name, loop, 1.f, 0.f, 1.f);
}

const ButtonRow* rowForTarget(int target) {
  for (const ButtonRow& row : kButtons)
    if (row.target == target) return &row;
  return nullptr;
}

}  // namespace

eng::ScenePtr LevelScreen::createScene() { return flow::makeScene<LevelScreen>("LevelScreen"); }

eng::Vec2 LevelScreen::mapPoint(float x, float y) const { return reference_->convertToWorldSpace({x, y}); }

int LevelScreen::targetOf(Button b) const { return kButtons[b].target; }
bool LevelScreen::opens(Button b) const { return kButtons[b].open != nullptr; }

void LevelScreen::init() {
  flow::reportScreen("LevelScreen");
  NativeInterface::showMoreButton(1);

  const eng::Size win = eng::Engine::get().director().getWinSize();
  sx_ = win.width / 768.f;
  sy_ = win.height / 1024.f;
  const eng::Vec2 centre{win.width / 2.f, win.height / 2.f};

  reference_ = eng::Sprite::create("dressup_char.png");
  reference_->setPosition(centre);
  reference_->setScale(sx_);
  reference_->setVisible(false);
  addChild(reference_, -2);

  background_ = createSprite(this, "option_screen_bg.png", centre, -1, 0);
  background_->setScale(sx_);
  background_->setReachesIntoBands(true);

  spark_ = AddParticle(this, "Bgspark.plist", {win.width * 0.5f, sy_ * 512.f}, false, false, 0);
  spark_->setScale(sy_);
  fountain_ = AddParticle(this, "Fountain1.plist", mapPoint(270, 714), false, false, 1);
  fountain_->setScale(sx_);
  fire_ = AddParticle(this, "FireParticle.plist", mapPoint(460, 581), false, false, 1);
  fire_->setScale(sx_);

  playEffect("op_screen_fountain.mp3", true);
  playEffect("op_screen_fire.mp3", true);

  for (const ButtonRow& row : kButtons) {
    const eng::Vec2 at = row.onMap ? mapPoint(row.x, row.y) : eng::Vec2{row.x * sx_, row.y * sy_};
    auto button = createSprite(this, row.image, at, -1, row.z);
    button->setScale(sx_);
    if (row.spinningBack) {
      const eng::Size size = button->getContentSize();
      auto back = createSprite(button.get(), "default_tile_back.png", {size.width / 2.f, size.height / 2.f}, 0, -1);
      back->runAction(eng::RepeatForever::create(eng::RotateBy::create(20.f, -360.f)));
    }
    buttons_[row.id] = button;
  }
  for (auto& button : buttons_) button->runAction(idleAnimation(sx_, 2.f + 2.f * randomUnit()));

  listener_ = flow::addTrackingTouchHandler(this, [this](const eng::Touch& t) { return onTouchBegan(t); }, lastTouch_);
  flow::setTouchEnabled(true);

  CloudMoveLeftToRight(0.f);
  schedule([this](float e) { CloudMoveCallBack(e); }, 2.0f, "CloudMoveCallBack");
  RandomSound(0.f);
  schedule([this](float e) { RandomSound(e); }, 6.0f, "RandomSound");
}

void LevelScreen::CloudMoveLeftToRight(float) {
  eng::Random& random = eng::sharedRandom();
  const int d = random.range(50, 1000);
  const char* file = (random.next() & 1u) ? "cloud_2.png" : "cloud_1.png";
  const float height = 1024.f - static_cast<float>(d);
  auto cloud = createSprite(this, file, mapPoint(-550.f, height), -1, 50);
  cloud->setScale(sx_);
  cloud->setOpacity(200);
  cloud->runAction(eng::Sequence::create({
      eng::MoveTo::create(19.f, mapPoint(1200.f, height)),
      eng::RemoveSelf::create(),
  }));
}

void LevelScreen::CloudMoveCallBack(float) {
  // Re-scheduling keeps the timer's elapsed time: only the period changes.
  const int period = eng::sharedRandom().range(20, 25);
  schedule([this](float e) { CloudMoveLeftToRight(e); }, static_cast<float>(period), kCloudTimer);
}

void LevelScreen::RandomSound(float) {
  char name[32];
  std::snprintf(name, sizeof name, "op_screen_bird_%d.mp3", eng::sharedRandom().range(1, 4));
  playEffect(name);
}

bool LevelScreen::onTouchBegan(const eng::Touch& touch) {
  const eng::Vec2 p = convertToNodeSpace(touch.location);
  lastTouch_ = p;
  for (const ButtonRow& row : kButtons) {
    eng::Sprite* button = buttons_[row.id].get();
    if (!button->getBoundingBox().containsPoint(p) || button->getOpacity() < 254) continue;
    flow::setTouchEnabled(false);
    button->setOpacity(250);
    playEffect("btn.mp3");
    button->runAction(pressAnimation(sx_, 0.5f));
    const int target = row.target;
    scheduleOnce([this, target](float) { ChangeScreen(target); }, 1.0f, std::to_string(target));
    if (row.tapParticle) {
      auto burst = AddParticle(this, "LevelbuttonTap.plist", button->getPosition(), false, true, 9999);
      burst->setScale(sx_, sx_);
    }
    return true;
  }
  return true;
}

void LevelScreen::ChangeScreen(int target) {
  flow::purgeTextureCache();
  eng::Engine::get().audio().stopAllEffects();   // ends the fountain, the fire and any bird
  NativeInterface::hideMoreButton();
  const ButtonRow* row = rowForTarget(target);
  // An unknown target leaves input as it was: switching it off here would leave the map dead.
  if (!row || !row->open) return;
  flow::setTouchEnabled(false);
  flow::replaceScene(row->open(), row->fade);
}
