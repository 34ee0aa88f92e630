#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include <unistd.h>

#include "app/Options.h"
#include "core/data/TypeRegistry.h"
#include "e2e/TestLevelEnder.h"

/// A temporary data directory holding the real main scene beside the small self-ending level
/// scenes of tests/data/cycle, and a preference file of its own; removed after the test.
class CycleDataFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    namespace fs = std::filesystem;
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    dir_ = fs::temp_directory_path() / ("rollrun-cycle-" + std::string(info->test_suite_name()) +
                                        "-" + info->name() + "-" + std::to_string(::getpid()));
    fs::remove_all(dir_);
    const fs::path data = dir_ / "data";
    fs::create_directories(data / "scenes");
    const fs::path cycle = fs::path(ROLLRUN_TEST_DATA_DIR) / "cycle";
    fs::copy_file(cycle / "scenes.json", data / "scenes.json");
    fs::create_symlink(fs::path(ROLLRUN_DATA_DIR) / "scenes" / "main.json", data / "scenes" / "main.json");
    for (const char* level : {"first.json", "second.json"})
      fs::create_symlink(cycle / "scenes" / level, data / "scenes" / level);
    prefs_ = (dir_ / "prefs.db").string();
    dataDir_ = data.string();
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  /// Headless options on this data directory, with the test level type registered.
  Options CycleOptions() const {
    Options o;
    o.headless = true;
    o.prefsPath = prefs_;
    o.dataDir = dataDir_;
    o.extraTypes = [](TypeRegistry& t) { t.Register<TestLevelEnder>("TestLevelEnder"); };
    return o;
  }

  std::filesystem::path dir_;
  std::string prefs_;
  std::string dataDir_;
};
