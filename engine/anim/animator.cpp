#include "engine/anim/animator.h"

#include <algorithm>
#include <cassert>

#include "engine/anim/animator_system.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/scene/game_object.h"
#include "engine/scene/scene.h"

namespace bv {
namespace {

// Clip times are authored in seconds while the clock moves in ticks of a float 1/60 s,
// so "time 0.5" may land a hair either side of frame 30. Events and clip ends within this
// much of a frame's time belong to that frame.
constexpr double kTimeSlack = 1e-5;

template <class T>
void SortKeys(Track<T>& track) {
  std::stable_sort(track.keys.begin(), track.keys.end(),
                   [](const Keyframe<T>& a, const Keyframe<T>& b) { return a.time < b.time; });
}

}  // namespace

// --- Authoring ---------------------------------------------------------------------------

void Animator::AddState(AnimationClip clip) {
  assert(!(clip.loop && clip.length <= 0) && "Animator: a looping clip needs a positive length");
  SortKeys(clip.localPosition);
  SortKeys(clip.localRotation);
  for (auto& e : clip.events) e.time = std::clamp(e.time, 0.0f, std::max(clip.length, 0.0f));
  // Events at the same time keep the order they were authored in.
  std::stable_sort(clip.events.begin(), clip.events.end(),
                   [](const AnimationEvent& a, const AnimationEvent& b) { return a.time < b.time; });
  auto shared = std::make_shared<const AnimationClip>(std::move(clip));
  auto same = std::find_if(states_.begin(), states_.end(), [&](const auto& s) { return s->name == shared->name; });
  if (same != states_.end())
    *same = std::move(shared);
  else
    states_.push_back(std::move(shared));
}

void Animator::BindTrigger(std::string trigger, std::string state) {
  for (auto& [t, s] : triggers_)
    if (t == trigger) {
      s = std::move(state);
      return;
    }
  triggers_.emplace_back(std::move(trigger), std::move(state));
}

std::shared_ptr<const AnimationClip> Animator::FindState(std::string_view name) const {
  for (const auto& s : states_)
    if (s->name == name) return s;
  return nullptr;
}

const std::string* Animator::BoundState(std::string_view trigger) const {
  for (const auto& [t, s] : triggers_)
    if (t == trigger) return &s;
  return nullptr;
}

// --- Triggers ----------------------------------------------------------------------------

void Animator::SetTrigger(std::string_view trigger) {
  if (!BoundState(trigger)) {
    LogEngine("anim", "trigger '" + std::string(trigger) + "' set on the animator of '" + GetGameObject().Name() +
                          "' is bound to no state; bind it with BindTrigger");
    return;
  }
  if (!IsTriggerSet(trigger)) pending_.emplace_back(trigger);
}

void Animator::ResetTrigger(std::string_view trigger) {
  std::erase_if(pending_, [&](const std::string& t) { return t == trigger; });
}

bool Animator::IsTriggerSet(std::string_view trigger) const {
  return std::find(pending_.begin(), pending_.end(), trigger) != pending_.end();
}

const std::string& Animator::CurrentState() const {
  static const std::string none;
  return current_ ? current_->name : none;
}

// --- Playing -----------------------------------------------------------------------------

namespace {
// Every animator enabled at least once and not yet destroyed, in the order they were first
// enabled. The system walks this instead of searching the scene's components every tick,
// which cost as much as the physics step in a full volley.
std::vector<ObjectRef<Animator>>& Registry() {
  static std::vector<ObjectRef<Animator>> animators;
  return animators;
}
}  // namespace

void Animator::OnEnable() {
  if (!registered_.in) {
    Registry().emplace_back(this);
    registered_.in = true;
  }
  pending_.clear();
  current_.reset();
  time_ = 0;
  finished_ = false;
  wantDefault_ = true;
  ++restarts_;
}

void Animator::Begin(std::shared_ptr<const AnimationClip> clip) {
  current_ = std::move(clip);
  time_ = 0;
  atStart_ = true;
  finished_ = false;
}

void Animator::Advance(float seconds) {
  if (!IsActiveAndEnabled()) return;

  // 1. Choose what plays.
  if (!pending_.empty()) {
    std::string trigger = std::move(pending_.front());
    pending_.erase(pending_.begin());
    const std::string* state = BoundState(trigger);
    if (auto clip = state ? FindState(*state) : nullptr)
      Begin(std::move(clip));
    else
      LogEngine("anim", "trigger '" + trigger + "' of '" + GetGameObject().Name() + "' names the state '" +
                            (state ? *state : std::string()) + "', which was never added; add it with AddState");
  } else if (wantDefault_ && !current_ && !defaultState_.empty()) {
    if (auto clip = FindState(defaultState_)) Begin(std::move(clip));
  }
  wantDefault_ = false;
  if (!current_ || finished_) return;

  // Kept alive here: a handler may replace the state while its events run.
  std::shared_ptr<const AnimationClip> clip = current_;
  double from = time_;
  double to = time_ + seconds;
  bool withStart = atStart_;
  atStart_ = false;

  // 2. and 3. Pose, then events; a looping clip may wrap within the step.
  if (!clip->loop) {
    if (to + kTimeSlack >= clip->length) {
      to = clip->length;
      finished_ = true;
    }
    time_ = to;
    Pose(*clip, to);
    FireEvents(*clip, from, to, withStart);
    return;
  }
  while (to + kTimeSlack >= clip->length) {
    time_ = to - clip->length;
    if (!FireEvents(*clip, from, clip->length, withStart)) return;
    to -= clip->length;
    from = 0;
    withStart = true;
  }
  time_ = to;
  Pose(*clip, to);
  FireEvents(*clip, from, to, withStart);
}

void Animator::Pose(const AnimationClip& clip, double time) {
  Transform& t = GetTransform();
  if (!clip.localPosition.IsEmpty()) t.SetLocalPosition(Sample(clip.localPosition, static_cast<float>(time)));
  if (!clip.localRotation.IsEmpty()) t.SetLocalRotation(Sample(clip.localRotation, static_cast<float>(time)));
}

bool Animator::FireEvents(const AnimationClip& clip, double from, double to, bool withStart) {
  unsigned restarts = restarts_;
  for (const AnimationEvent& e : clip.events) {
    double at = e.time;
    bool passed = (withStart || at > from + kTimeSlack) && at <= to + kTimeSlack;
    if (!passed) continue;
    Fire(clip, e.method);
    if (!IsActiveAndEnabled() || restarts != restarts_) return false;
  }
  return true;
}

void Animator::Fire(const AnimationClip& clip, const std::string& method) {
  // A snapshot: a handler may add components to the object.
  std::vector<Component*> targets;
  for (const auto& c : GetGameObject().Components()) targets.push_back(c.get());
  bool known = false;
  for (Component* c : targets) known = c->CallMethod(method) || known;
  if (!known && warned_.insert(method).second)
    LogEngine("anim", "event '" + method + "' of clip '" + clip.name + "' on '" + GetGameObject().Name() +
                          "': no component of the object knows that operation; list it in a behaviour's "
                          "CallMethod");
}

void AnimatorSystem::Advance(Scene& scene) {
  std::vector<ObjectRef<Animator>>& all = Registry();
  std::erase_if(all, [](const ObjectRef<Animator>& a) { return !a; });
  // By index and up to today's count: an event may enable a new animator, which starts
  // next frame. Destroys wait for the end of the frame, so every animator stays valid here;
  // one deactivated by another's event is skipped by Animator::Advance itself.
  const size_t count = all.size();
  for (size_t i = 0; i < count; ++i) {
    Animator* animator = all[i].Get();
    if (animator && &animator->GetScene() == &scene) animator->Advance(kTickSeconds);
  }
}

}  // namespace bv
