/*
 * Reads an animator's state machine from JSON and checks that its states, transitions and default
 * state refer to things that exist. Clips are decoded first, then states, which look up clips,
 * then transitions, which look up states; the order matters because each step searches what the
 * earlier ones put into a local controller. Failures share one FieldError, whose path is built
 * from the innermost element outward. The caller's object is assigned only after the last check
 * passes.
 */
#include "core/animation/AnimatorController.h"

#include "core/animation/ProceduralClips.h"
#include "core/data/ObjectReader.h"

int AnimatorController::FindState(const std::string& name) const {
  for (std::size_t i = 0; i < states.size(); ++i)
    if (states[i].name == name) return static_cast<int>(i);
  return -1;
}

namespace {
bool Fail(FieldError& err, std::string path, std::string message) {
  err.path = std::move(path);
  err.message = std::move(message);
  return false;
}

bool DecodeCondition(const nlohmann::json& j, AnimatorCondition& out, const FieldContext& ctx,
                     FieldError& err) {
  ObjectReader r(j, ctx, err, {"trigger", "bool", "value"});
  if (!r.Ok()) return false;
  // Equal flags mean that both keys are present or neither is, so this one comparison rejects both
  // cases.
  if (r.Has("trigger") == r.Has("bool"))
    return Fail(err, "", "a condition names either a \"trigger\" or a \"bool\"");
  if (r.Has("trigger")) {
    out.isTrigger = true;
    if (r.Has("value")) return Fail(err, "/value", "a trigger condition takes no value");
    r.Required("trigger", out.parameter);
  } else {
    r.Required("bool", out.parameter).Optional("value", out.value);
  }
  if (r.Ok() && out.parameter.empty()) r.Fail(out.isTrigger ? "trigger" : "bool", "empty name");
  return r.Ok();
}

template <class T, class F>
bool DecodeList(const nlohmann::json& j, const char* key, std::vector<T>& out, FieldError& err,
                F&& one) {
  // A null, which is what a transition without conditions passes in, leaves the list empty and is
  // no error.
  if (j.is_null()) return true;
  if (!j.is_array()) {
    field_codec::Expected(err, "a list [ ... ]", j);
    err.path = std::string("/") + key;
    return false;
  }
  for (std::size_t i = 0; i < j.size(); ++i) {
    T item;
    if (!one(j[i], item)) {
      // Puts this list's position in front of the element's own path, so nested lists build up
      // from the inside: a trigger with a "value" in the first condition of the third transition
      // ends as /transitions/2/conditions/0/value.
      err.path = std::string("/") + key + "/" + std::to_string(i) + err.path;
      return false;
    }
    out.push_back(std::move(item));
  }
  return true;
}
}  // namespace

bool FieldCodec<AnimatorController>::Decode(const nlohmann::json& j, AnimatorController& out,
                                            const FieldContext& ctx, FieldError& err) {
  AnimatorController c;
  ObjectReader r(j, ctx, err, {"defaultState", "states", "transitions", "clips"});
  r.Optional("defaultState", c.defaultState).Optional("clips", c.clips);
  if (!r.Ok()) return false;
  auto clipExists = [&](const std::string& name) {
    if (procedural_clips::Has(name)) return true;
    for (auto& clip : c.clips)
      if (clip.name == name) return true;
    return false;
  };
  const bool statesOk = DecodeList(r["states"], "states", c.states, err, [&](auto& js, AnimatorState& s) {
    ObjectReader sr(js, ctx, err, {"name", "clip", "speed"});
    sr.Required("name", s.name).Required("clip", s.clip).Optional("speed", s.speed);
    if (sr.Ok() && s.name.empty()) sr.Fail("name", "a state needs a name");
    // `s` joins c.states only after this lambda returns true, so the search sees the earlier
    // states and not the one being read.
    if (sr.Ok() && c.FindState(s.name) >= 0)
      sr.Fail("name", "a state named \"" + s.name + "\" comes earlier in the list");
    if (sr.Ok() && !clipExists(s.clip))
      sr.Fail("clip", "no clip \"" + s.clip + "\" in \"clips\", and no procedural clip of that name");
    return sr.Ok();
  });
  if (!statesOk) return false;
  // A list written out but empty is an error, while a null one is accepted and leaves a controller
  // without states.
  if (c.states.empty() && !r["states"].is_null()) return Fail(err, "/states", "no states");
  const bool transitionsOk =
      DecodeList(r["transitions"], "transitions", c.transitions, err, [&](auto& jt, AnimatorTransition& t) {
        ObjectReader tr(jt, ctx, err, {"from", "to", "conditions", "duration", "exitTime"});
        tr.Required("from", t.from).Required("to", t.to).Optional("duration", t.duration).Optional("exitTime", t.exitTime);
        if (!tr.Ok()) return false;
        // "Any" passes without a lookup here. `to` has no such exception, since a transition must
        // end in a real state.
        if (t.from != "Any" && c.FindState(t.from) < 0)
          return tr.Fail("from", "no state \"" + t.from + "\"").Ok();
        if (c.FindState(t.to) < 0) return tr.Fail("to", "no state \"" + t.to + "\"").Ok();
        if (t.duration < 0) return tr.Fail("duration", "a duration is at least 0").Ok();
        // Only the upper bound is checked, because a value below 0 means that there is no exit
        // time.
        if (t.exitTime > 1) return tr.Fail("exitTime", "an exit time is a fraction up to 1").Ok();
        return DecodeList(jt.contains("conditions") ? jt["conditions"] : nlohmann::json(), "conditions",
                          t.conditions, err,
                          [&](auto& jc, AnimatorCondition& cond) { return DecodeCondition(jc, cond, ctx, err); });
      });
  if (!transitionsOk) return false;
  // A default state that was given must exist; when it is empty, the first state's name is filled
  // in below, or it stays empty if there are no states.
  if (!c.defaultState.empty() && c.FindState(c.defaultState) < 0)
    return Fail(err, "/defaultState", "no state \"" + c.defaultState + "\"");
  if (c.defaultState.empty() && !c.states.empty()) c.defaultState = c.states.front().name;
  out = std::move(c);
  return true;
}
