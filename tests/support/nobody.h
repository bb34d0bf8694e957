// For tests that must run as a user who owns nothing, when the test itself runs as root (root
// may open and write anything): a child process of the test becomes the user "nobody".
#pragma once
#include <grp.h>
#include <pwd.h>
#include <unistd.h>

namespace test_support {

// Makes this process the user "nobody" (65534 where it has no entry); false when it cannot.
inline bool BecomeNobody() {
  const passwd* nobody = getpwnam("nobody");
  const uid_t uid = nobody ? nobody->pw_uid : 65534;
  const gid_t gid = nobody ? nobody->pw_gid : 65534;
  return setgroups(0, nullptr) == 0 && setgid(gid) == 0 && setuid(uid) == 0;
}

}  // namespace test_support
