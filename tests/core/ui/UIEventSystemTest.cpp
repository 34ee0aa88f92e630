/*
 * Drives the UI event system with pointer presses, moves, releases and typed text, and checks
 * which element hears them. A press is raycast to the topmost eligible element and goes up to the
 * first node that handles it; that node then receives the drags and the release, wherever the
 * pointer goes. Recorders append what they hear to the fixture's shared log as "name.event@x,y",
 * so one comparison covers target, order and coordinates. Some tests call the system directly,
 * while others go through Input samples or whole world frames.
 */
#include <gtest/gtest.h>

#include "UiFixture.h"
#include "core/input/Input.h"
#include "core/ui/TextInput.h"
#include "core/ui/TextLabel.h"
#include "core/ui/UIEventSystem.h"

using UIEventSystemTest = UiFixture;
using Log = std::vector<std::string>;

TEST_F(UIEventSystemTest, RaycastPicksTheTopmostEligibleElement) {
  SceneNode& back = Element("back", {0, 0}, {720, 1280});
  SceneNode& panel = Element("panel", {100, 100}, {300, 300});
  SceneNode& label = Element("label", {50, 50}, {100, 100}, &panel);  // (150, 150) on the canvas
  SceneNode& later = Element("later", {200, 200}, {300, 300});
  struct Case {
    Vec2 at;
    SceneNode* expected;
  };
  // A child lies over its parent, and a later sibling over the whole subtree of an earlier one: at
  // (220, 220) back, panel, label and later overlap, and later wins.
  const Case before[] = {{{50, 50}, &back},
                         {{120, 120}, &panel},
                         {{160, 160}, &label},
                         {{220, 220}, &later},
                         {{-5, 10}, nullptr}};
  for (const Case& c : before) EXPECT_EQ(ui.Raycast(c.at), c.expected) << c.at.x << "," << c.at.y;

  // From here one point is probed while the elements over it are taken away one by one. Each check
  // builds on the changes before it, so their order matters.
  later.GetComponent<ImageView>()->SetRaycastTarget(false);
  EXPECT_EQ(ui.Raycast({220, 220}), &label) << "not a raycast target";
  label.SetActive(false);
  EXPECT_EQ(ui.Raycast({220, 220}), &panel) << "inactive nodes are skipped";
  auto& group = panel.AddComponent<FadeGroup>();
  group.SetAlpha(0);
  EXPECT_EQ(ui.Raycast({220, 220}), &panel) << "a transparent group still takes the pointer";
  group.SetBlocksRaycasts(false);
  EXPECT_EQ(ui.Raycast({220, 220}), &back) << "a group that blocks no raycasts lets it through";
  group.SetEnabled(false);
  EXPECT_EQ(ui.Raycast({220, 220}), &panel) << "a disabled group has no say";
  panel.GetComponent<ImageView>()->SetEnabled(false);
  EXPECT_EQ(ui.Raycast({220, 220}), &back) << "a disabled graphic is not hit";
}

TEST_F(UIEventSystemTest, DragAndReleaseGoToThePressedElement) {
  SceneNode& left = Element("left", {0, 0}, {360, 1280});
  SceneNode& right = Element("right", {360, 0}, {360, 1280});
  PointerRecorder& rec = Recorder(left);
  // Recorded as well, so that a drag or release sent to the element under the pointer would show
  // up in the log.
  Recorder(right);
  ui.PointerDown({100, 500});
  ui.PointerMove({100, 500});  // no movement: no drag
  ui.PointerMove({300, 520});
  ui.PointerMove({600, 560});  // over the other element now
  ui.PointerUp({650, 560});
  // Drag amounts run from the previous pointer position, not from the press: 600 - 300 = 300 and
  // 560 - 520 = 40.
  EXPECT_EQ(log,
            (Log{"left.down@100,500", "left.drag@200,20", "left.drag@300,40", "left.up@650,560"}));
  ASSERT_EQ(rec.drags.size(), 2u);
  EXPECT_EQ(rec.drags[1].position, Vec2(600, 560));
  ui.PointerMove({10, 10});
  EXPECT_EQ(log.size(), 4u) << "no drag after the release";
}

TEST_F(UIEventSystemTest, PressGoesUpToTheFirstNodeThatHandlesIt) {
  SceneNode& surface = Element("surface", {0, 0}, {720, 1280});
  Recorder(surface);
  SceneNode& hint = Element("hint", {300, 300}, {100, 100}, &surface);  // a plain image on top
  Tap({350, 350});
  EXPECT_EQ(log, (Log{"surface.down@350,350", "surface.up@350,350"}));
  log.clear();
  Recorder(hint).SetEnabled(false);
  Tap({350, 350});
  EXPECT_EQ(log, (Log{"surface.down@350,350", "surface.up@350,350"}))
      << "disabled handlers are passed over";
}

TEST_F(UIEventSystemTest, ButtonClicksOnlyWhenInteractableAndReleasedOverIt) {
  Recorder(Element("below", {0, 0}, {720, 1280}));
  SceneNode& panel = Node("panel", &canvasNode);
  SceneNode& node = Element("button", {100, 100}, {200, 100}, &panel);
  Node("caption", &node).AddComponent<TextLabel>();  // hit first, the press goes up to the button
  // The caption needs a rectangle to be hit at all; at the default 100 by 100 around the button's
  // centre it covers (200, 150), where the first tap lands.
  node.Child(0).AddComponent<RectNode>();
  auto& button = node.AddComponent<ButtonView>();
  EXPECT_EQ(button.Image(), node.GetComponent<ImageView>()) << "defaults to its node's image";
  int clicks = 0;
  button.OnClick.Subscribe([&] { ++clicks; });

  Tap({200, 150});
  EXPECT_EQ(clicks, 1);
  ui.PointerDown({150, 150});
  ui.PointerMove({500, 500});
  ui.PointerUp({500, 500});
  EXPECT_EQ(clicks, 1) << "released elsewhere";
  ui.PointerDown({500, 500});
  ui.PointerUp({150, 150});
  EXPECT_EQ(clicks, 1) << "pressed elsewhere";
  // Drops what the press outside the button left in the log, so the check for an empty log below
  // speaks for the disabled button alone.
  log.clear();

  button.SetInteractable(false);
  Tap({150, 150});
  // Click is called directly too, so the interactable check cannot sit in the pointer path alone.
  button.Click();
  EXPECT_EQ(clicks, 1) << "not interactable";
  EXPECT_TRUE(log.empty()) << "a non-interactable button still takes the pointer";

  button.SetInteractable(true);
  auto& group = panel.AddComponent<FadeGroup>();
  group.SetInteractable(false);
  Tap({150, 150});
  EXPECT_EQ(clicks, 1) << "inside a group that is not interactable";
  group.SetInteractable(true);
  Tap({150, 150});
  EXPECT_EQ(clicks, 2);
}

TEST_F(UIEventSystemTest, FrameInputIsReplayedInOrder) {
  auto& button = Element("button", {0, 0}, {100, 100}).AddComponent<ButtonView>();
  int clicks = 0;
  button.OnClick.Subscribe([&] { ++clicks; });
  Input input;
  // Screen twice the canvas: (150, 150) on screen is (75, 75) on the canvas.
  input.BeginFrame();
  input.SetPointer(true, {150, 150});
  // Both samples fall in one frame. Looking just at the state at the end of the frame would miss
  // the tap, so the samples are replayed one after the other.
  input.SetPointer(false, {150, 150});  // a tap shorter than a frame
  ui.Process(input, 2.0f);
  EXPECT_EQ(clicks, 1);
  EXPECT_TRUE(input.PointerDown() && input.PointerUp() && !input.PointerHeld());

  Recorder(Element("pad", {200, 200}, {300, 300}));
  input.BeginFrame();
  input.SetPointer(true, {500, 500});
  ui.Process(input, 2.0f);
  input.BeginFrame();
  input.SetPointer(true, {520, 500});
  input.SetPointer(true, {540, 510});
  ui.Process(input, 2.0f);
  // Input reports the whole frame's movement in screen pixels, while the pad hears one drag per
  // sample in canvas units: (20, 0) / 2 and then (20, 10) / 2.
  EXPECT_EQ(input.PointerDelta(), Vec2(40, 10));
  input.BeginFrame();
  input.SetPointer(false, {540, 510});
  ui.Process(input, 2.0f);
  EXPECT_EQ(log, (Log{"pad.down@250,250", "pad.drag@10,0", "pad.drag@10,5", "pad.up@270,255"}));
}

// A cancelled touch (the system took the finger) ends the press where it was: the pressed
// element hears the release, a button under it does not click, and no drag carries on.
TEST_F(UIEventSystemTest, ALostFingerReleasesWithoutAClickOrADrag) {
  auto& button = Element("button", {0, 0}, {100, 100}).AddComponent<ButtonView>();
  int clicks = 0;
  button.OnClick.Subscribe([&] { ++clicks; });
  PointerRecorder& pad = Recorder(Element("pad", {200, 200}, {300, 300}));
  struct Case {
    const char* what;
    Vec2 at;
    bool moveFirst;
  };
  for (const Case& c : {Case{"over the button", {50, 50}, false}, Case{"pad, dragged", {250, 250}, true}}) {
    SCOPED_TRACE(c.what);
    Input input;
    input.BeginFrame();
    input.SetPointer(true, c.at);
    if (c.moveFirst) input.SetPointer(true, c.at + Vec2(20, 0));
    input.CancelPointer();
    EXPECT_TRUE(input.PointerUp() && !input.PointerHeld());
    ASSERT_FALSE(input.PointerSamples().empty());
    EXPECT_TRUE(input.PointerSamples().back().cancelled);
    ui.Process(input);
    input.BeginFrame();
    input.CancelPointer();  // nothing is down any more
    input.SetPointer(false, c.at + Vec2(40, 0));
    ui.Process(input);
    // The second cancel adds no sample because nothing was down. The one sample is the hover at
    // the new place, which is no release.
    EXPECT_TRUE(input.PointerSamples().size() == 1 && !input.PointerUp());
    EXPECT_FALSE(button.IsPressed());
  }
  EXPECT_EQ(clicks, 0);
  EXPECT_EQ(log, (Log{"pad.down@250,250", "pad.drag@20,0", "pad.up@270,250"})) << "released where it was";
  EXPECT_EQ(pad.drags.size(), 1u);
}

TEST_F(UIEventSystemTest, DestroyedOrDeactivatedPressTargetGetsNothingMore) {
  SceneNode& a = Element("a", {0, 0}, {100, 100});
  Recorder(a);
  ui.PointerDown({50, 50});
  a.SetActive(false);
  ui.PointerMove({60, 60});
  ui.PointerUp({60, 60});
  // Placed where a was; a stays inactive, so the next press finds b.
  SceneNode& b = Element("b", {0, 0}, {100, 100});
  Recorder(b);
  ui.PointerDown({50, 50});
  world->DestroyImmediate(b);
  // The pressed node no longer exists here, so the system must have forgotten it and not reach for
  // it through an old pointer.
  ui.PointerMove({60, 60});
  ui.PointerUp({60, 60});
  EXPECT_EQ(log, (Log{"a.down@50,50", "b.down@50,50"}));
  EXPECT_EQ(ui.PressedNode(), nullptr);
}

TEST_F(UIEventSystemTest, PressOnATextInputFocusesItForTyping) {
  SceneNode& field = Element("field", {0, 0}, {400, 80});
  auto& input = field.AddComponent<TextInput>();
  std::vector<std::string> changes;
  input.OnValueChanged.Subscribe([&](const std::string& t) { changes.push_back(t); });
  // Nothing has the focus yet, so this text goes nowhere and raises no change event.
  ui.TypeText("lost");
  Tap({10, 10});
  ASSERT_EQ(ui.FocusedInput(), &input);
  ui.TypeText("1");
  ui.TypeText("2\n\x01");  // a line break becomes a space, control bytes are dropped
  ui.Backspace();
  ui.TypeText("\xC3\xA9");  // é
  EXPECT_EQ(input.Text(), "12\xC3\xA9");
  ui.Backspace();  // removes the whole two-byte character
  EXPECT_EQ(input.Text(), "12");
  // One event per edit, with the whole text after it. The second reads "12 " because the line
  // break became a space, which the following Backspace removed.
  EXPECT_EQ(changes, (std::vector<std::string>{"1", "12 ", "12", "12\xC3\xA9", "12"}));

  input.SetCharacterLimit(3);
  ui.TypeText("345");
  EXPECT_EQ(input.Text(), "123");
  ui.TypeText("\xFF\xC3");  // broken UTF-8 adds nothing
  EXPECT_EQ(input.Text(), "123");

  Tap({600, 600});  // a press elsewhere takes the focus away
  EXPECT_EQ(ui.FocusedInput(), nullptr);
  ui.TypeText("9");
  EXPECT_EQ(input.Text(), "123");
}

TEST_F(UIEventSystemTest, EachWorldRoutesItsOwnElements) {
  Recorder(Element("here", {0, 0}, {720, 1280}));
  World other;
  UIEventSystem otherUi(other);
  EXPECT_EQ(otherUi.Raycast({10, 10}), nullptr);
  otherUi.PointerDown({10, 10});
  otherUi.PointerUp({10, 10});
  EXPECT_TRUE(log.empty());
}

TEST_F(UIEventSystemTest, PointersReachAnElementOnlyAfterItsFirstFrame) {
  struct SetsUp : PointerRecorder {
    bool ready = false;
    void OnFirstFrame() override { ready = true; }
    void OnPointerDown(const PointerEvent& e) override {
      // Checked before the base class logs the press, so a set-up that came too late fails here
      // and not just in the order of the log.
      EXPECT_TRUE(ready) << "pressed before its first frame";
      PointerRecorder::OnPointerDown(e);
    }
  };
  SceneNode& early = Element("early", {0, 0}, {360, 1280});
  early.AddComponent<SetsUp>().log = &log;
  world->GetInput().SetPointer(true, {100, 100});  // pressed on the very first frame
  Frame();
  EXPECT_EQ(log, (Log{"early.down@100,100"}));
  world->GetInput().SetPointer(false, {100, 100});
  Frame();

  // An element made during the input phase of a frame hears that frame's press no more than
  // any other object made mid-frame.
  bool made = false;
  const PhaseHook hook = world->AddPhaseHook(FramePhase::Input, [&] {
    // The hook runs in later frames as well, and this keeps it from making a second element.
    if (made) return;
    made = true;
    Element("late", {360, 0}, {360, 1280}).AddComponent<SetsUp>().log = &log;
  });
  log.clear();
  world->GetInput().SetPointer(true, {500, 100});
  Frame();
  world->GetInput().SetPointer(false, {500, 100});
  Frame();
  // The press came in the frame that made the element, so it was not delivered, and the release a
  // frame later has no pressed element to go to.
  EXPECT_TRUE(log.empty());
  Tap({500, 100});
  EXPECT_EQ(log, (Log{"late.down@500,100", "late.up@500,100"}));
}

TEST_F(UIEventSystemTest, ButtonShowsItsPressedStateWhileHeld) {
  auto& button = Element("b", {0, 0}, {100, 100}).AddComponent<ButtonView>();
  Frame();
  EXPECT_FALSE(button.IsPressed());
  EXPECT_EQ(button.Tint(), Color(1.0f));
  ui.PointerDown({50, 50});
  EXPECT_TRUE(button.IsPressed());
  EXPECT_LT(button.Tint().r, 1.0f);
  ui.PointerMove({300, 300});
  EXPECT_TRUE(button.IsPressed()) << "held, even off the button";
  ui.PointerUp({300, 300});
  EXPECT_FALSE(button.IsPressed());
  ui.PointerDown({50, 50});
  button.Node().SetActive(false);
  button.Node().SetActive(true);
  // Switching the node back on does not bring the press back, although the pointer was not
  // released.
  EXPECT_FALSE(button.IsPressed()) << "deactivation ends the press";
  button.SetInteractable(false);
  ui.PointerDown({50, 50});
  EXPECT_FALSE(button.IsPressed());
  EXPECT_LT(button.Tint().a, 1.0f) << "greyed out";
}
