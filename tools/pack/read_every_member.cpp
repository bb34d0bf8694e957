#include "tools/pack/read_every_member.h"

namespace zip_read {

bool ReadEveryMember(int fd, member_names::Rules rules, bool test, const std::function<void(const Member&)>& each,
                     std::string& error) {
  Reader reader;
  Member member;
  error.clear();
  if (!reader.Open(fd, error)) return false;
  while (reader.Next(rules, member, error)) {
    if (each) each(member);
    if (test && !member.directory && !reader.ReadData([](const char*, size_t) { return true; }, error)) {
      error = member.name + ": " + error;
      return false;
    }
  }
  return error.empty();
}

}  // namespace zip_read
