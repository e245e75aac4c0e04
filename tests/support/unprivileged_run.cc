#include "support/unprivileged_run.h"

#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <stdexcept>
#include <string>

#include "support/running_program.h"

namespace {

namespace fs = std::filesystem;

// The build may lie where only its owner may go (a clone in a private
// temporary folder), so the other user runs a copy from a folder everyone
// may enter. Made once per test program, removed at its end.
class ReachableCopy {
 public:
  ReachableCopy() {
    std::string pattern = (fs::temp_directory_path() / "datwacht-program-XXXXXX").string();
    if (!mkdtemp(pattern.data())) return;
    folder_ = pattern;
    std::error_code failed;
    fs::copy_file(DATWACHT_BINARY, folder_ + "/datwacht", failed);
    if (failed) return;
    chmod(folder_.c_str(), 0755);
    chmod((folder_ + "/datwacht").c_str(), 0755);
    program_ = folder_ + "/datwacht";
  }
  ~ReachableCopy() {
    std::error_code ignored;
    if (!folder_.empty()) fs::remove_all(folder_, ignored);
  }
  // The build itself where no copy could be made.
  const std::string& Program() const { return program_.empty() ? built_ : program_; }

 private:
  std::string built_ = DATWACHT_BINARY;
  std::string folder_;
  std::string program_;
};

}  // namespace

ProgramRun RunUnprivileged(const std::vector<std::string>& arguments, const std::string& cwd,
                           const std::vector<std::string>& environment) {
  uid_t user = 65534;
  gid_t group_id = 65534;
  if (const passwd* nobody = getpwnam("nobody")) user = nobody->pw_uid;
  if (const struct group* nogroup = getgrnam("nogroup")) group_id = nogroup->gr_gid;

  static const ReachableCopy copy;
  // Groups first: once the user is changed, nothing may be changed back.
  RunningProgram running = StartProgram(
      arguments, cwd, environment,
      [user, group_id] {
        return geteuid() != 0 ||
               (setgroups(0, nullptr) == 0 && setresgid(group_id, group_id, group_id) == 0 &&
                setresuid(user, user, user) == 0);
      },
      copy.Program());
  return FinishProgram(running);
}

void OpenTheWayTo(const std::string& top, const std::string& path) {
  if (!path.starts_with(top)) throw std::runtime_error(path + " is not below " + top);
  for (std::filesystem::path at = path; at.string().size() >= top.size() && at != at.parent_path();
       at = at.parent_path()) {
    struct stat info {};
    if (stat(at.c_str(), &info) == 0 && S_ISDIR(info.st_mode))
      chmod(at.c_str(), info.st_mode | S_IRUSR | S_IXUSR | S_IRGRP | S_IXGRP | S_IROTH | S_IXOTH);
  }
}
