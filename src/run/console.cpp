#include "run/console.hpp"

#include <string>

#include "common/run_ended.hpp"
#include "site/message_line.hpp"

namespace molsite {

void end_run(Console& console, std::string_view text) {
  console.out << ' ' << text << '\n';
  console.out.flush();
  throw RunEnded(1, ' ' + std::string(text));
}

void fail(Console& console, std::string_view text) {
  console.out.flush();
  write_message_line(console.err, text);
  console.err.flush();
  throw RunEnded(1, message_line(text));
}

}  // namespace molsite
