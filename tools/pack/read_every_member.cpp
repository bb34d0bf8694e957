#include "tools/pack/read_every_member.h"

#include "tools/pack/read_as_dos.h"

namespace zip_read {

bool ReadEveryMember(int fd, member_names::Rules rules, bool test, const std::function<void(const Member&)>& each,
                     std::string& error) {
  if (rules == member_names::Rules::kDos) return ReadAsDos(fd, test, each, error);
  Reader reader;
  Member member;
  error.clear();
  if (!reader.Open(fd, rules, error)) return false;
  while (reader.Next(member, error)) {
    if (each) each(member);
    if (test && !member.directory && !reader.ReadData([](const char*, size_t) { return true; }, error)) {
      error = member.name + ": " + error;
      return false;
    }
  }
  return error.empty();
}

}  // namespace zip_read
