/*
 * Exercises haptics, the two logs, the service container and the random generator through their
 * public calls, then reads back what they recorded or returned. Long runs check that a record's
 * size stays from its kept count up to just under twice that count, not that it has one exact
 * size. The container test swaps the preference store in place and fires the application events by
 * hand. The last test pins drawn numbers, so its seed and the order of its draws are part of the
 * expectation.
 */
#include "core/services/Services.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <limits>

#include <cstdint>
#include <string>
#include <vector>

#include "core/Component.h"
#include "core/Random.h"
#include "core/SceneNode.h"
#include "core/World.h"

namespace {

// Attached to a node, so a log entry that names it can be traced to that node.
struct Probe : Component {};
// An object with no node behind it, for the case where the log has no name to give.
struct Loose : Object {};

TEST(ServicesHapticsTest, ALongSessionKeepsABoundedRecordAndReadersSeeEveryRequestOnce) {
  Haptics h;
  constexpr HapticType kinds[] = {HapticType::Light, HapticType::Medium, HapticType::Success, HapticType::Failure};
  // The reader's own position, which ForEachNew takes and moves on. It must live across calls, or
  // each read would deliver old records again.
  std::uint64_t seen = 0;
  std::vector<HapticType> heard;
  const int requests = 20 * static_cast<int>(Haptics::kKeptRecords) + 3;  // about 75 levels
  for (int i = 0; i < requests; ++i) {
    h.Play(kinds[i % 4]);
    // Reading every seventh request mixes reads with the trimming of old records. The reads at i =
    // 0 and i = 7 deliver 1 and then 7 records, and the call after the loop collects what is left
    // over.
    if (i % 7 == 0) h.ForEachNew(seen, [&](const Haptics::Record& r) { heard.push_back(r.type); });
  }
  h.ForEachNew(seen, [&](const Haptics::Record& r) { heard.push_back(r.type); });
  EXPECT_LT(h.Records().size(), 2 * Haptics::kKeptRecords);
  EXPECT_GE(h.Records().size(), Haptics::kKeptRecords);
  EXPECT_EQ(h.RequestCount(), static_cast<std::uint64_t>(requests));
  ASSERT_EQ(heard.size(), static_cast<std::size_t>(requests));
  for (int i = 0; i < requests; ++i) ASSERT_EQ(heard[i], kinds[i % 4]) << i;
  // A reader that has seen more than the record holds after a clear starts again from its start.
  h.ClearRecords();
  h.Play(HapticType::Success);
  heard.clear();
  // Here seen still stands at the total from before the clear, far past the single new record.
  // Without the restart the reader would wait for requests it had already counted and miss this
  // Success.
  h.ForEachNew(seen, [&](const Haptics::Record& r) { heard.push_back(r.type); });
  EXPECT_EQ(heard, (std::vector<HapticType>{HapticType::Success}));
}

TEST(ServicesHapticsTest, SwitchDecidesForwardingButEveryRequestIsRecorded) {
  Haptics h;
  std::vector<HapticType> device;
  h.SetDevice([&](HapticType t) { device.push_back(t); });
  EXPECT_TRUE(h.Enabled());

  h.Play(HapticType::Light);
  h.SetEnabled(false);
  h.Play(HapticType::Success);
  h.Play(HapticType::Failure);
  h.SetEnabled(true);
  h.Play(HapticType::Medium);

  ASSERT_EQ(h.Records().size(), 4u);
  // The second value is the played flag: true just for the requests made while the switch was on,
  // the first and the last.
  const std::vector<std::pair<HapticType, bool>> expected = {
      {HapticType::Light, true}, {HapticType::Success, false}, {HapticType::Failure, false}, {HapticType::Medium, true}};
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(h.Records()[i].type, expected[i].first) << i;
    EXPECT_EQ(h.Records()[i].played, expected[i].second) << i;
  }
  EXPECT_EQ(device, (std::vector<HapticType>{HapticType::Light, HapticType::Medium}));
  // Success was requested once, but while switched off, so this counts forwarded requests and not
  // recorded ones.
  EXPECT_EQ(h.PlayedCount(HapticType::Success), 0u);

  h.SetDevice({});  // no device: still recorded, nothing to call
  h.Play(HapticType::Light);
  EXPECT_EQ(h.Records().size(), 5u);
  h.ClearRecords();
  EXPECT_TRUE(h.Records().empty());
}

TEST(ServicesDebugLogTest, ContextIsTheNameOfTheNodeBehindTheObject) {
  World world;
  SceneNode& node = world.CreateNode("Roller");
  Probe& probe = node.AddComponent<Probe>();
  Loose loose;

  DebugLog log;
  // Keeps the deliberate warning and error below out of the test run's own stderr.
  log.SetEcho(false);
  log.Warning("component", &probe);
  log.Error("node", &node);
  log.Info("plain object", &loose);
  log.Info("nothing");

  ASSERT_EQ(log.Entries().size(), 4u);
  EXPECT_EQ(log.Entries()[0].context, "Roller");
  EXPECT_EQ(log.Entries()[0].level, LogLevel::Warning);
  EXPECT_EQ(log.Entries()[1].context, "Roller");
  EXPECT_EQ(log.Entries()[1].level, LogLevel::Error);
  EXPECT_EQ(log.Entries()[2].context, "");
  EXPECT_EQ(log.Entries()[3].context, "");
  EXPECT_EQ(log.Count(LogLevel::Info), 2u);
  EXPECT_EQ(log.Count(LogLevel::Warning), 1u);
  EXPECT_EQ(log.Count(LogLevel::Error), 1u);
  EXPECT_TRUE(log.Contains("plain"));
  log.Clear();
  EXPECT_TRUE(log.Entries().empty());
}

TEST(ServicesDebugLogTest, WarningsAndErrorsEchoOneLineOnStderrOnly) {
  World world;
  SceneNode& node = world.CreateNode("Slicer");
  DebugLog log;

  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  log.Info("quiet");
  log.Warning("no cuts left", &node);
  // The echo turns the line break into a space, so one entry stays one line on stderr.
  log.Error("two\nlines");
  const std::string err = testing::internal::GetCapturedStderr();
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(err, "warning: no cuts left (Slicer)\nerror: two lines\n");
  EXPECT_EQ(out, "");
  // Index 2 also shows that the Info entry was recorded, although it was echoed to neither stream.
  EXPECT_EQ(log.Entries()[2].message, "two\nlines");  // the record keeps the message as given

  log.SetEcho(false);
  // Reading the captured text ended the first capture, so a new one is needed to see that echo off
  // silences even errors.
  testing::internal::CaptureStderr();
  log.Error("silent");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

TEST(ServicesScreenLogTest, RecordsKeepEveryFieldInOrder) {
  ScreenLog screen;
  const Color green{0, 1, 0, 1};
  screen.Log("StartLevel", "Level_1", "Analytics", green);
  screen.Log("StartLevel", "Level_1", "Analytics", green);  // same key again: added, not replaced
  ASSERT_EQ(screen.Records().size(), 2u);
  EXPECT_EQ(screen.Records()[1].key, "StartLevel");
  EXPECT_EQ(screen.Records()[1].value, "Level_1");
  EXPECT_EQ(screen.Records()[1].category, "Analytics");
  EXPECT_EQ(screen.Records()[1].color, green);
  screen.Clear();
  EXPECT_TRUE(screen.Records().empty());
}

TEST(ServicesTest, WorldOwnsServicesWithAnInMemoryStore) {
  World world;
  Services& s = world.GetServices();
  EXPECT_TRUE(s.Prefs().Ok());
  EXPECT_EQ(s.Prefs().Path(), "");
  // A marker in the first store: its absence after the swap proves that the new store replaced the
  // old one and was not merged with it.
  s.Prefs().SetInt("AH_GA_Level", 2);

  auto replacement = std::make_unique<PrefStore>();
  replacement->SetString("Data", "{}");
  s.SetPrefs(std::move(replacement));
  EXPECT_FALSE(s.Prefs().HasKey("AH_GA_Level"));
  EXPECT_EQ(s.Prefs().GetString("Data"), "{}");
  // Passing null installs a fresh, empty store, so "Data" from the replacement is gone as well.
  s.SetPrefs(nullptr);  // never leaves the world without a store
  EXPECT_TRUE(s.Prefs().Ok());
  EXPECT_FALSE(s.Prefs().HasKey("Data"));

  int pauses = 0, quits = 0;
  // The weights tell the two arguments apart: one true and one false give 1 + 10 = 11, while two
  // of the same would give 2 or 20.
  s.OnApplicationPause.Subscribe([&](bool background) { pauses += background ? 1 : 10; });
  s.OnApplicationQuit.Subscribe([&] { ++quits; });
  s.OnApplicationPause.Invoke(true);
  s.OnApplicationPause.Invoke(false);
  s.OnApplicationQuit.Invoke();
  EXPECT_EQ(pauses, 11);
  EXPECT_EQ(quits, 1);
}

}  // namespace

TEST(ServicesTest, LogsKeepABoundedRingOfRecentRecords) {
  DebugLog log;
  log.SetEcho(false);
  ScreenLog screen;
  for (int i = 0; i < 10000; ++i) {
    log.Info("line " + std::to_string(i));
    screen.Log("key", std::to_string(i), "cat", Color(1));
  }
  EXPECT_GE(log.Entries().size(), DebugLog::kKeptEntries);
  EXPECT_LT(log.Entries().size(), 2 * DebugLog::kKeptEntries);
  EXPECT_EQ(log.Entries().back().message, "line 9999");
  EXPECT_GE(screen.Records().size(), ScreenLog::kKeptRecords);
  EXPECT_LT(screen.Records().size(), 2 * ScreenLog::kKeptRecords);
  EXPECT_EQ(screen.Records().back().value, "9999");
}

TEST(ServicesTest, RandomFloatRangesAreHalfOpen) {
  Random r(3);
  for (int i = 0; i < 100000; ++i) {
    // The upper literal rounds to the float right after 1, so a half-open range holds 1.0f alone
    // and any rounding up to the end shows at once.
    const float v = r.Range(1.0f, 1.0000001f);  // two floats apart: the upper end comes up often
    ASSERT_GE(v, 1.0f);
    ASSERT_LT(v, 1.0000001f);
    ASSERT_LT(r.Value(), 1.0f);
  }
  // An empty range returns its bound, although no value is strictly below the upper end.
  EXPECT_EQ(r.Range(2.0f, 2.0f), 2.0f);
}

// The desktop (libstdc++) and browser (libc++) builds must draw the same numbers, or a replay that
// depends on them diverges between the two; the standard distributions differ between libraries.
TEST(ServicesTest, RandomDrawsTheSameSequenceOnEveryStandardLibrary) {
  Random r(12345);
  // Braced initialisers are evaluated left to right, so the array order is the draw order. Adding
  // or moving a draw anywhere in this test shifts the expected values after it.
  const int ints[] = {r.Range(0, 100), r.Range(0, 100), r.Range(0, 100), r.Range(0, 100)};
  EXPECT_THAT(ints, ::testing::ElementsAre(46, 21, 85, 54));
  // The width of the full int range does not fit in an int, so this draw also covers the range
  // arithmetic at its limit.
  EXPECT_EQ(r.Range(std::numeric_limits<int>::min(), std::numeric_limits<int>::max()), -370522347);
  const float floats[] = {r.Range(-1.0f, 1.0f), r.Range(-1.0f, 1.0f), r.Range(-1.0f, 1.0f)};
  // Hexadecimal literals name the floats exactly, and the match is by equality, so a difference in
  // the last bit fails.
  EXPECT_THAT(floats, ::testing::ElementsAre(-0x1.2b533p-1f, -0x1.e2a64p-1f, 0x1.82eadp-2f));
}
