#include "navigation/LevelScreen.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "dressup/DressupView.h"
#include "engine/base/log.h"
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
  const char* scene;   // the opened scene's name: what the host is asked about its files
  const char* title;   // as the player reads it in the line about its files
  float fade;        // seconds; 0 replaces at once
  bool spinningBack; // the turning tile behind the button
  bool tapParticle;
};

// In hit-test order.
constexpr ButtonRow kButtons[] = {
    {LevelScreen::Story, "btn_story.png", true, 411, 174, 0, 1, &StoryView::createScene, "StoryView", "story book", 0.5f, true, true},
    {LevelScreen::MakeUp, "btn_velmora_makeup.png", true, 186.5f, 420, 0, 2, &MakeUpView::createScene, "MakeUpView", "make-up", 0.5f, true, true},
    {LevelScreen::BrideDressup, "btn_velmora_dressup.png", true, 655, 304, 0, 3, &DressupView::createScene, "DressupView", "bride's dress-up", 0.5f, true, true},
    {LevelScreen::GroomDressup, "btn_arvan_tovik_dressu.png", true, 595, 660.5f, 0, 4, &GroomDressup::createScene, "GroomDressup", "groom's dress-up", 0.5f, true, true},
    {LevelScreen::Wedding, "btn_wedding_day.png", true, 656, 890.5f, 0, 5, &WeddingDay::createScene, "WeddingDay", "wedding day", 0.5f, true, true},
    {LevelScreen::Doli, "btn_doli_decoration.png", true, 371, 869.5f, 0, 6, &DoliDecor::createScene, "DoliDecor", "doli", 0.5f, true, true},
    {LevelScreen::Johar, "btn_johar.png", true, 546, 412.5f, 0, 7, &JoharView::createScene, "JoharView", "johar", 0.f, true, true},
    {LevelScreen::Home, "btn_home.png", false, 55, 962, 9999, 8, &MainScreen::createScene, "MainScreen", "main screen", 0.5f, false, false},
};
// targetOf and opens index the table by enum value, so the rows must also stay in enum order; this
// line checks only their number.
static_assert(std::size(kButtons) == LevelScreen::kButtonCount);


constexpr float kPackLineSize = 26.f;   // design points
constexpr float kPackLineMargin = 12.f;
float lineSize(float sy) { return kPackLineSize * sy; }

void playEffect(const std::string& name, bool loop = false) {
  eng::Engine::get().audio().playEffect(name, loop, 1.f, 0.f, 1.f);
}

// Null for a number that no row has, which ChangeScreen takes as nothing to open.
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

  // The line under an activity whose pictures are still on their way (a browser fetches them
  // after the main screen shows), light on a dark band so it reads over the painted map. The
  // band is a plain texture of one colour, stretched to the line.
  constexpr uint8_t kBand[4] = {58, 16, 40, 210};
  eng::Image band{2, 2, std::vector<uint8_t>(16)};
  for (size_t i = 0; i < band.rgba.size(); ++i) band.rgba[i] = kBand[i % 4];
  packBack_ = eng::Sprite::createWithTexture(eng::Texture2D::fromImage(band));
  packBack_->setVisible(false);
  addChild(packBack_, 10000);
  packLine_ = eng::Label::createWithSystemFont("", "Arial", lineSize(sy_));
  packLine_->setTextColor({255, 244, 216, 255});
  packLine_->setVisible(false);
  addChild(packLine_, 10001);
}

void LevelScreen::CloudMoveLeftToRight(float) {
  eng::Random& random = eng::sharedRandom();
  const int d = random.range(50, 1000);
  const char* file = (random.next() & 1u) ? "cloud_2.png" : "cloud_1.png";
  // A d of 50 gives height 974, and 1000 gives 24. Both ends of the path use this height, so the
  // cloud travels level.
  const float height = 1024.f - static_cast<float>(d);
  auto cloud = createSprite(this, file, mapPoint(-550.f, height), -1, 50);
  cloud->setScale(sx_);
  cloud->setOpacity(200);
  cloud->runAction(eng::Sequence::create({
      eng::MoveTo::create(19.f, mapPoint(1200.f, height)),
      eng::RemoveSelf::create(),
  }));
}

// Draws a new period every two seconds under one timer key, so the gap between clouds keeps
// varying. Even the shortest period, 20 seconds, outlasts the 19-second crossing, so a cloud has
// removed itself before the next is made.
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
    if (NativeInterface::scenePackProgress(row.scene) >= 1.f) {
      open(row.id);
      return true;
    }
    // Its files are not here yet: the map stays usable, the line under the button says how
    // far they are, and the activity opens when they arrive. A tap after a failure asks again.
    if (waiting_ == row.id && !waitFailed_) return true;
    playEffect("btn.mp3");
    button->runAction(pressAnimation(sx_, 0.5f));
    NativeInterface::requestScenePack(row.scene);
    waiting_ = row.id;
    waitFailed_ = false;
    PackProgress(0.f);
    if (!isScheduled("PackProgress")) schedule([this](float e) { PackProgress(e); }, 0.f, "PackProgress");
    return true;
  }
  return true;
}

void LevelScreen::open(Button b) {
  const ButtonRow& row = kButtons[b];
  eng::Sprite* button = buttons_[b].get();
  if (waiting_ != kButtonCount) {
    waiting_ = kButtonCount;
    unschedule("PackProgress");
    packLine_->setVisible(false);
    packBack_->setVisible(false);
  }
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
}

void LevelScreen::PackProgress(float) {
  if (waiting_ == kButtonCount) return;
  const ButtonRow& row = kButtons[waiting_];
  const float progress = NativeInterface::scenePackProgress(row.scene);
  if (progress >= 1.f) {
    open(row.id);
    return;
  }
  if (progress < 0.f) {
    waitFailed_ = true;
    showPackLine(row.id, std::string("Cannot load the ") + row.title + ". Tap to try again.");
    return;
  }
  waitFailed_ = false;
  const int percent = std::clamp(static_cast<int>(progress * 100.f), 0, 99);
  showPackLine(row.id, "Loading " + std::to_string(percent) + "%");
}

void LevelScreen::showPackLine(Button b, const std::string& text) {
  if (packLine_->getString() != text) {
    eng::log("map: %s", text.c_str());
    packLine_->setString(text);
  }
  // Under the button, kept inside the window.
  const eng::Sprite* button = buttons_[b].get();
  // The button's resting box: the line keeps still while the button is pressed.
  const eng::Size content = button->getContentSize();
  const eng::Rect box{button->getPosition().x - content.width * sx_ / 2.f, button->getPosition().y - content.height * sx_ / 2.f,
                      content.width * sx_, content.height * sx_};
  const eng::Size win = eng::Engine::get().director().getWinSize();
  const float margin = kPackLineMargin * sx_;
  const float pad = 0.4f * lineSize(sy_);   // the band reaches this far past the text on each side
  // One line that fits the window with its band, however long the activity's name.
  const eng::Size drawn = packLine_->getContentSize();
  const float room = win.width - 2.f * (margin + pad);
  const float fit = drawn.width > 0.f ? std::min(1.f, room / drawn.width) : 1.f;
  packLine_->setScale(fit);
  const eng::Size size{drawn.width * fit, drawn.height * fit};
  const float half = size.width / 2.f + pad;
  const float x = std::clamp(box.midX(), margin + half, std::max(margin + half, win.width - margin - half));
  float y = box.minY() - margin - size.height / 2.f;
  if (y - size.height / 2.f < margin) y = box.maxY() + margin + size.height / 2.f;
  packLine_->setPosition({x, y});
  packBack_->setPosition({x, y});
  packBack_->setScale((size.width + 2.f * pad) / 2.f, (size.height + pad) / 2.f);
  packLine_->setVisible(true);
  packBack_->setVisible(true);
}

void LevelScreen::ChangeScreen(int target) {
  flow::purgeTextureCache();
  eng::Engine::get().audio().stopAllEffects();   // ends the fountain, the fire and any bird
  NativeInterface::hideMoreButton();
  const ButtonRow* row = rowForTarget(target);
  // An unknown target leaves input as it was: switching it off here would leave the map dead.
  if (!row || !row->open) return;
  // Input goes off before the factory runs, because a new screen's init, such as MainScreen's,
  // switches it on again; in the other order the new screen would ignore touches.
  flow::setTouchEnabled(false);
  flow::replaceScene(row->open(), row->fade);
}
