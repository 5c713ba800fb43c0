// Shared helpers of the scene tests: a director without a renderer running one scene, a
// node that records its life cycle, and a log catcher.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/scene/actions.h"
#include "engine/scene/director.h"
#include "engine/scene/node.h"
#include "engine/scene/sprite.h"
#include "support/test_support.h"

namespace scenetest {

using LogCatcher = testsupport::LogCapture;

// Records onEnter/onExit with its name into a shared journal.
class JournalNode : public eng::Node {
 public:
  explicit JournalNode(std::vector<std::string>* journal, std::string n) : journal_(journal) { setName(n); }
  void onEnter() override {
    eng::Node::onEnter();
    journal_->push_back("enter " + getName());
  }
  void onExit() override {
    journal_->push_back("exit " + getName());
    eng::Node::onExit();
  }

 private:
  std::vector<std::string>* journal_;
};

class JournalScene : public eng::Scene {
 public:
  explicit JournalScene(std::vector<std::string>* journal, std::string n) : journal_(journal) { setName(n); }
  void onEnter() override { journal_->push_back("enter " + getName()); }
  void onExit() override { journal_->push_back("exit " + getName()); }

 private:
  std::vector<std::string>* journal_;
};

// A director with no renderer, already running a scene.
class DirectorTest : public ::testing::Test {
 protected:
  DirectorTest() : director(nullptr, eng::Size{768, 1024}) {
    scene = eng::Scene::create();
    director.runWithScene(scene);
  }
  void steps(int n, float dt = 1.f / 60.f) {
    for (int i = 0; i < n; ++i) director.step(dt);
  }
  eng::NodePtr addNode() {
    auto n = eng::Node::create();
    scene->addChild(n);
    return n;
  }
  std::vector<std::string> journal;   // outlives the director, whose end exits the scene
  eng::Director director;
  eng::ScenePtr scene;
};

}  // namespace scenetest
