#include "support/unprivileged_run.h"

#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <stdexcept>

ProgramRun RunUnprivileged(const std::vector<std::string>& arguments, const std::string& cwd,
                           const std::vector<std::string>& environment) {
  uid_t user = 65534;
  gid_t group_id = 65534;
  if (const passwd* nobody = getpwnam("nobody")) user = nobody->pw_uid;
  if (const struct group* nogroup = getgrnam("nogroup")) group_id = nogroup->gr_gid;

  // Groups first: once the user is changed, nothing may be changed back.
  return RunProgram(arguments, cwd, environment, [user, group_id] {
    return geteuid() != 0 ||
           (setgroups(0, nullptr) == 0 && setresgid(group_id, group_id, group_id) == 0 &&
            setresuid(user, user, user) == 0);
  });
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
