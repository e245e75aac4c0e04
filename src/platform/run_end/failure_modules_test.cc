// The failure addresses name modules by the base names of their source
// files: the list must follow the files when they are renamed, split or
// added, or a report would name a module by a number made up from its name.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "platform/run_end/run_time_error.h"

namespace {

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
