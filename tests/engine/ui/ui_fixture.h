#pragma once
// A scene with one canvas and the UI event system, and a pointer driven frame by frame
// through the event system's slot of the tick.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/scene/behaviour.h"
#include "engine/scene/scene.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/ui_event_system.h"
#include "engine/ui/ui_image.h"
#include "engine/ui/ui_layout.h"
#include "engine/ui/ui_rect.h"

namespace bv::test {

// Appends its tag to a journal when a control's listener calls it.
class Journal : public Cloneable<Journal, Behaviour> {
 public:
  std::vector<std::string>* lines = nullptr;
  std::string tag;
  void Note(const std::string& what) { lines->push_back(tag + ":" + what); }
};

class UiTest : public ::testing::Test {
 protected:
  Scene scene;  // declared first: the event system unregisters from it
  UiEventSystem ui{scene};
  GameObject* canvas = nullptr;

  UiTest() {
    scene.GetInput().SetScreenSize(720, 1280);
    canvas = &scene.CreateObject("Canvas");
    canvas->AddComponent<Canvas>();
  }

  // An element with an image: `r` in reference pixels from the parent's top-left corner.
  GameObject& Box(const std::string& name, Rect r, GameObject* parent = nullptr) {
    GameObject& g = scene.CreateObject(name, &(parent ? parent : canvas)->GetTransform());
    g.AddComponent<UiRect>().Pinned({0, 0}, r.Size(), r.Min());
    g.AddComponent<UiImage>();
    return g;
  }
  Button& ButtonBox(const std::string& name, Rect r, GameObject* parent = nullptr) {
    return Box(name, r, parent).AddComponent<Button>();
  }

  Rect ScreenRectOf(const GameObject& g) {
    return ScreenRect(g, scene.GetInput().ScreenWidth(), scene.GetInput().ScreenHeight());
  }
  std::vector<std::string> HitNames(float x, float y) {
    std::vector<std::string> names;
    for (GameObject* g : ui.RaycastAll({x, y})) names.push_back(g->Name());
    return names;
  }

  // One frame of the pointer slot with this frame's pointer events.
  void Down(float x, float y) {
    Frame([&](Input& in) { in.PointerDownAt({x, y}); });
  }
  void MoveTo(float x, float y) {
    Frame([&](Input& in) { in.PointerMoveTo({x, y}); });
  }
  void Up(float x, float y) {
    Frame([&](Input& in) { in.PointerUpAt({x, y}); });
  }
  void Click(float x, float y) {
    Down(x, y);
    Up(x, y);
  }

  template <class F>
  void Frame(F&& events) {
    scene.BeginFrame();
    events(scene.GetInput());
    scene.RunStarts();
    ui.HandlePointer(scene);
    scene.RunUpdates();
    scene.RunRoutines();
    scene.FlushDestroys();
    scene.RunEndOfFrame();
  }
};

}  // namespace bv::test
