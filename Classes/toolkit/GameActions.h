// The game's own two timed actions.
//  ImageChange: swaps the target sprite's picture once its duration has passed (the swap is
//    a separate action of the target, so it stays after the ImageChange is over).
//  SoundAction: plays an effect from its start and stops that effect when it stops (at the
//    end of its duration or when the target's actions are stopped).
// Both refuse (create() returns null) a duration the engine's timed action refuses.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "engine/scene/actions.h"

class ImageChange : public eng::ActionInterval {
 public:
  static std::shared_ptr<ImageChange> create(const std::string& fileName, float duration);
  ~ImageChange() override = default;

  void startWithTarget(eng::Node* target) override;
  void stop() override;
  virtual const std::string& getFileName() const { return fileName_; }
  virtual bool initWithFileName(const std::string& fileName, float duration);
  virtual bool initWithFileName(const std::string& fileName);
  eng::ActionPtr clone() const override;

 private:
  std::string fileName_;
};

class SoundAction : public eng::ActionInterval {
 public:
  static std::shared_ptr<SoundAction> create(const std::string& fileName, float duration, int32_t loop);
  ~SoundAction() override = default;

  void startWithTarget(eng::Node* target) override;
  void stop() override;
  virtual const std::string& getFileName() const { return fileName_; }
  virtual uint32_t getID() const { return soundId_; }
  virtual int32_t getIDD() const { return loop_; }
  virtual bool initWithFileName(const std::string& fileName, float duration, int32_t loop);
  eng::ActionPtr clone() const override;
  virtual eng::ActionPtr reverse() const;

 private:
  std::string fileName_;
  int32_t loop_ = 0;
  uint32_t soundId_ = 0;
};
