/*
 * Turns a server program's arguments into options, returning at the first error with its text set
 * and the values read so far kept. The argc form drops the program name and passes the rest to the
 * vector form. That form splits each argument into flag and value, then stores a folder or picks
 * the port field that parse_port fills.
 */
#include "server/runtime/program_options.hpp"

#include <charconv>

namespace kasdor {

namespace {

bool parse_port(const std::string& text, std::uint16_t& out) {
  unsigned value = 0;
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, value);
  // The whole text must be a number, so "80x" and "-1" fail. The value is parsed wider than a
  // port, so 70000 is refused here instead of wrapping to 4464 in the cast.
  if (ec != std::errc() || ptr != end || text.empty() || value > 65535)
    return false;
  out = static_cast<std::uint16_t>(value);
  return true;
}

} // namespace

ProgramOptions ProgramOptions::parse(Program program, const std::vector<std::string>& args) {
  ProgramOptions o;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "-h" || a == "--help") {
      o.show_help = true;
      continue;
    }
    std::string value;
    std::string flag = a;
    // Only the first equals sign splits, so "--data-dir=/a=b" gives the folder "/a=b".
    if (std::size_t eq = a.find('='); a.rfind("--", 0) == 0 && eq != std::string::npos) {
      flag = a.substr(0, eq);
      value = a.substr(eq + 1);
    } else if (i + 1 < args.size()) {
      // The next argument is read ahead for any flag, but stepped over only for flags that take a
      // value.
      value = args[i + 1];
      if (flag == "--data-dir" || flag == "--resource-dir" || flag == "--port" ||
          flag == "--login-port" || flag == "--game-port") {
        ++i;
      }
    }
    std::uint16_t* port = nullptr;
    if (flag == "--data-dir") {
      if (value.empty()) {
        o.error = "--data-dir needs a folder";
        return o;
      }
      o.data_dir = value;
      continue;
    } else if (flag == "--resource-dir") {
      if (value.empty()) {
        o.error = "--resource-dir needs a folder";
        return o;
      }
      o.resource_dir = value;
      continue;
    } else if (flag == "--port" && program == Program::GAME) {
      port = &o.game_port;
    } else if (flag == "--port" && program == Program::LOGIN) {
      port = &o.login_port;
    } else if (flag == "--login-port" && program == Program::HOST) {
      port = &o.login_port;
    } else if (flag == "--game-port" && program == Program::HOST) {
      port = &o.game_port;
    } else {
      o.error = "unknown option: " + a;
      return o;
    }
    // port is never null here: the folder branches continue and an unknown option returns.
    if (!parse_port(value, *port)) {
      o.error = flag + " needs a port number from 0 to 65535";
      return o;
    }
  }
  return o;
}

ProgramOptions ProgramOptions::parse(Program program, int argc, char** argv) {
  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i)
    args.emplace_back(argv[i]);
  return parse(program, args);
}

std::string ProgramOptions::usage(Program program) {
  switch (program) {
  case Program::HOST:
    return "usage: kasdor-host [--data-dir DIR] [--resource-dir DIR] [--login-port N] "
           "[--game-port N]\n";
  case Program::GAME:
    return "usage: kasdor-server [--data-dir DIR] [--resource-dir DIR] [--port N]\n";
  case Program::LOGIN:
    return "usage: kasdor-login [--data-dir DIR] [--resource-dir DIR] [--port N]\n";
  }
  return {};
}

} // namespace kasdor
