#pragma once
namespace bv {
class Scene;
// A tiny scene that shows the frame loop at work until the game's own scene exists.
void BuildDemoScene(Scene& scene);
}  // namespace bv
