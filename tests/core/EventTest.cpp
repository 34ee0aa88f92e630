/*
 * Exercises events on their own and with engine components as listeners. The tests log what each
 * listener heard and compare the whole list, so order, omissions and repeats all show. Exceptions
 * take two paths: one from a component's method goes to the world's log, while one from a plain
 * callable reaches the caller of Invoke once the other listeners have run.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "core/Event.h"
#include "core/services/DebugLog.h"
#include "core/services/Services.h"
#include "support/WorldFixture.h"

namespace {
struct Listener {
  std::vector<int>* out;
  int id;
  // Mixes the id into the value, so listener 1 hearing 7 logs 107 and listener 2 logs 207, while
  // the plain lambda logs 7.
  void On(int v) { out->push_back(id * 100 + v); }
};
}  // namespace

TEST(EventTest, InvokesInSubscriptionOrderAndUnsubscribesByIdentity) {
  std::vector<int> out;
  Listener a{&out, 1}, b{&out, 2};
  Event<int> e;
  e.Invoke(5);  // no listeners: nothing happens
  e.Subscribe(&a, &Listener::On);
  // A lambda cannot be named again for removal, so its token is kept; the methods are removed by
  // object and method.
  auto tok = e.Subscribe([&](int v) { out.push_back(v); });
  e.Subscribe(&b, &Listener::On);
  e.Invoke(7);
  EXPECT_EQ(out, (std::vector<int>{107, 7, 207}));

  out.clear();
  e.Unsubscribe(&a, &Listener::On);
  e.Unsubscribe(tok);
  e.Unsubscribe(&a, &Listener::On);  // absent: harmless
  e.Invoke(1);
  EXPECT_EQ(out, (std::vector<int>{201}));
}

TEST(EventTest, ChangesDuringAnInvokeDoNotDisturbIt) {
  std::vector<std::string> out;
  Event<> e;
  // Declared ahead of the first listener, which captures it by reference, and filled in before
  // Invoke.
  EventToken second;
  e.Subscribe([&] {
    out.push_back("first");
    e.Unsubscribe(second);                         // removed meanwhile: still called this time
    e.Subscribe([&] { out.push_back("added"); });  // added meanwhile: called next time
  });
  second = e.Subscribe([&] { out.push_back("second"); });
  e.Invoke();
  EXPECT_EQ(out, (std::vector<std::string>{"first", "second"}));
  out.clear();
  // "first" subscribes one more "added" during this raise too, but that one would be heard in the
  // next, so a single "added" is logged.
  e.Invoke();
  EXPECT_EQ(out, (std::vector<std::string>{"first", "added"}));
}

using EventObjectTest = WorldFixture;

TEST_F(EventObjectTest, DestroyedEngineListenersAreSkipped) {
  struct Counter : Behaviour {
    int calls = 0;
    void Hit() { ++calls; }
  };
  auto& c = Node().AddComponent<Counter>();
  Event<> e;
  e.Subscribe(&c, &Counter::Hit);
  e.Invoke();
  EXPECT_EQ(c.calls, 1);
  world->DestroyImmediate(c.Node());
  e.Invoke();  // must not touch freed memory (ASan)
  // The raise does not just skip the destroyed listener, it also removes it from the list.
  EXPECT_EQ(e.ListenerCount(), 0u);
}

TEST(EventTest, ACopyHasListenersOfItsOwn) {
  int calls = 0;
  Event<> original;
  auto token = original.Subscribe([&] { ++calls; });
  Event<> copy = original;
  // A token from the original also works on the copy, but removes the listener from the copy
  // alone. The two raises then add 1 in total.
  copy.Unsubscribe(token);
  original.Invoke();
  copy.Invoke();
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(original.ListenerCount(), 1u);
  // Assignment brings the listener back into the copy, so its next raise takes the count to 2.
  copy = original;
  copy.Invoke();
  EXPECT_EQ(calls, 2);
}

TEST_F(EventObjectTest, AThrowingComponentListenerIsLoggedAloneAndTheOthersStillHear) {
  struct Thrower : Behaviour {
    void Hit(bool) { throw std::runtime_error("broken subscriber"); }
  };
  struct Counter : Behaviour {
    int calls = 0;
    void Hit(bool) { ++calls; }
  };
  auto& bad = Node("bad").AddComponent<Thrower>();
  auto& first = Node("first").AddComponent<Counter>();
  auto& last = Node("last").AddComponent<Counter>();
  Event<bool> e;
  e.Subscribe(&first, &Counter::Hit);
  e.Subscribe(&bad, &Thrower::Hit);
  // Subscribing the same method twice keeps two entries, so it is called, and throws, twice.
  e.Subscribe(&bad, &Thrower::Hit);
  e.Subscribe(&last, &Counter::Hit);
  auto& debug = world->GetServices().Log();
  debug.SetEcho(false);
  EXPECT_NO_THROW(e.Invoke(true));
  EXPECT_EQ(first.calls, 1);
  EXPECT_EQ(last.calls, 1);
  ASSERT_EQ(debug.Count(LogLevel::Error), 2u);  // each throw logged on its own
  // The log entry carries the name of the node whose listener threw.
  EXPECT_EQ(debug.Entries().front().context, "bad");
  EXPECT_NE(debug.Entries().front().message.find("broken subscriber"), std::string::npos);
}

TEST(EventTest, ThrowingCallablesReachTheRaiserOnlyAfterEveryListenerWasCalled) {
  std::vector<std::string> out;
  Event<> e;
  e.Subscribe([&] { throw std::runtime_error("first fault"); });
  e.Subscribe([&] { out.push_back("middle"); });
  e.Subscribe([&] { throw std::runtime_error("second fault"); });
  e.Subscribe([&] { out.push_back("last"); });
  try {
    e.Invoke();
    // Reached just when Invoke returns without throwing.
    ADD_FAILURE() << "the raiser heard nothing";
  } catch (const std::exception& error) {
    const std::string what = error.what();
    // The one exception that arrives carries the messages of both faults.
    EXPECT_NE(what.find("first fault"), std::string::npos) << what;
    EXPECT_NE(what.find("second fault"), std::string::npos) << what;
  }
  EXPECT_EQ(out, (std::vector<std::string>{"middle", "last"}));
}
