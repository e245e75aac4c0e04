#include "platform/run_end/run_time_error.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "platform/world/dos_world.h"
#include "support/temp_dos_world.h"

namespace run_end {

namespace {

RunTimeError Caught(const std::function<void()>& step) {
  try {
    step();
  } catch (const RunTimeError& error) {
    return error;
  }
  ADD_FAILURE() << "nothing raised";
  return RunTimeError{};
}

// The address tells where an error was raised: one place always gives the
// same, another line of the same module its own offset (the line) under the
// same segment, another module another segment.
TEST(RunTimeErrorTest, RaisedErrorCarriesNumberAndAStablePlace) {
  std::vector<RunTimeError> here;
  for (int i = 0; i < 2; ++i)
    here.push_back(Caught([] { RaiseRunTimeError(RunTimeErrorNumber::kFileNotFound); }));
  using enum RunTimeErrorNumber;
  const unsigned next_line = __LINE__ + 1;
  const RunTimeError below = Caught([] { RaiseRunTimeError(kInputPastEndOfFile); });
  TempDosWorld world;
  const RunTimeError elsewhere = Caught([] { world::ResolveFileName("NOWHERE\\MISSING.TXT"); });

  EXPECT_EQ(here[0].number, 53);
  EXPECT_EQ(here[0].segment, here[1].segment);
  EXPECT_EQ(here[0].offset, here[1].offset);
  EXPECT_EQ(below.number, 62);
  EXPECT_EQ(below.segment, here[0].segment);
  EXPECT_EQ(below.offset, next_line);
  EXPECT_NE(below.offset, here[0].offset);
  EXPECT_EQ(elsewhere.number, 76);
  EXPECT_NE(elsewhere.segment, here[0].segment);
}

// The failure addresses name modules by the base names of their source
// files: the list must follow the files when they are renamed, split or
// added, or a report would name a module by a number made up from its name.
namespace fs = std::filesystem;

const fs::path kSourceRoot = fs::path(__FILE__).parent_path().parent_path().parent_path();

// Base name to the paths of the program's modules (tests left out).
std::map<std::string, std::vector<fs::path>> ModuleFiles() {
  std::map<std::string, std::vector<fs::path>> files;
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(kSourceRoot)) {
    std::string name = entry.path().filename().string();
    if (!entry.is_regular_file() || entry.path().extension() != ".cc") continue;
    if (name.ends_with("_test.cc")) continue;
    files[name].push_back(entry.path());
  }
  return files;
}

// Whether the module raises, or makes a failure address of its own.
bool Raises(const fs::path& file) {
  std::ifstream in(file);
  std::stringstream text;
  text << in.rdbuf();
  for (const char* raising :
       {"RaiseRunTimeError(", "RunTimeErrorAt(", "FailureSegmentOf(__builtin_FILE())"})
    if (text.str().find(raising) != std::string::npos) return true;
  return false;
}

TEST(FailureModulesTest, EachListedModuleIsOneSourceFileThatRaisesWithItsOwnNumber) {
  auto files = ModuleFiles();
  ASSERT_TRUE(files.count("run_time_error.cc")) << "no sources below " << kSourceRoot;
  std::set<uint16_t> segments;
  for (const FailureModule& module : FailureModules()) {
    ASSERT_EQ(files[module.file].size(), 1u) << module.file;
    EXPECT_TRUE(Raises(files[module.file][0])) << module.file << " is listed but does not raise";
    EXPECT_TRUE(segments.insert(module.segment).second) << module.file << " shares its number";
  }
}

TEST(FailureModulesTest, EveryModuleThatRaisesIsListed) {
  std::set<std::string> listed;
  for (const FailureModule& module : FailureModules()) listed.insert(module.file);
  for (const auto& [name, paths] : ModuleFiles()) {
    if (name == "run_time_error.cc") continue;  // where raising is defined
    for (const fs::path& path : paths)
      EXPECT_TRUE(!Raises(path) || listed.count(name)) << path << " raises but is not listed";
  }
}

TEST(FailureModulesTest, AddressNamesTheRaisingModuleAndLine) {
  const std::string folder = kSourceRoot.string() + "/platform/files/";
  EXPECT_EQ(FailureSegmentOf((folder + "file_table.cc").c_str()), 0x5110);
  EXPECT_EQ(FailureSegmentOf("file_table.cc"), 0x5110);
  RunTimeError raised{};
  try {
    RaiseRunTimeError(RunTimeErrorNumber::kPathNotFound, (folder + "file_table.cc").c_str(), 301);
  } catch (const RunTimeError& error) {
    raised = error;
  }
  EXPECT_EQ(raised.number, 76);
  EXPECT_EQ(raised.segment, 0x5110);
  EXPECT_EQ(raised.offset, 301);
  // A module not listed, such as a test, still gets a number of its own.
  EXPECT_EQ(FailureSegmentOf("/x/a_test.cc"), FailureSegmentOf("a_test.cc"));
  EXPECT_NE(FailureSegmentOf("a_test.cc"), FailureSegmentOf("b_test.cc"));
}

}  // namespace

}  // namespace run_end
