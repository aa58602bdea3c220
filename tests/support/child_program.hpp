#pragma once

// One of the project's programs run as a child process, its standard output and error on one
// pipe that the test reads as it waits (an I/O wait on the pipe, never a sleep). A child still
// running when the helper goes is killed.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/real_time.hpp"

extern char** environ;

namespace kasdor::testing {

class ChildProgram {
public:
  // `extra_env` entries ("NAME=value") are added to this process's environment, replacing a
  // variable of the same name (the first of two would win in the child); the variables named
  // in `unset` are left out. The child starts in `cwd` (empty: this process's folder).
  explicit ChildProgram(const std::vector<std::string>& args,
                        const std::vector<std::string>& extra_env = {},
                        const std::vector<std::string>& unset = {}, const std::string& cwd = {}) {
    int fds[2];
    if (::pipe(fds) != 0)
      return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDERR_FILENO);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    if (!cwd.empty())
      posix_spawn_file_actions_addchdir_np(&actions, cwd.c_str());
    std::vector<char*> argv;
    for (const std::string& a : args)
      argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    std::vector<char*> envp;
    auto overridden = [&extra_env, &unset](const char* entry) {
      for (const std::string& e : extra_env) {
        const std::size_t name_end = e.find('=');
        if (name_end != std::string::npos && std::strncmp(entry, e.c_str(), name_end + 1) == 0)
          return true;
      }
      for (const std::string& name : unset) {
        if (std::strncmp(entry, name.c_str(), name.size()) == 0 && entry[name.size()] == '=')
          return true;
      }
      return false;
    };
    for (char** e = environ; *e != nullptr; ++e)
      if (!overridden(*e))
        envp.push_back(*e);
    for (const std::string& e : extra_env)
      envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
    if (::posix_spawn(&_pid, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0)
      _pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[1]);
    _out = fds[0];
    ::fcntl(_out, F_SETFL, O_NONBLOCK);
  }
  ~ChildProgram() {
    if (_pid > 0 && !_exit_status) {
      ::kill(_pid, SIGKILL);
      ::waitpid(_pid, nullptr, 0);
    }
    if (_out >= 0)
      ::close(_out);
  }
  ChildProgram(const ChildProgram&) = delete;
  ChildProgram& operator=(const ChildProgram&) = delete;

  bool started() const { return _pid > 0; }
  // Everything the child wrote so far.
  const std::string& output() const { return _text; }

  // Reads until the output holds `text` (true) or the time is up, or the child ended (false).
  bool wait_for(const std::string& text, int timeout_ms = REAL_TIME_BUDGET_MS) {
    auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    while (_text.find(text) == std::string::npos) {
      if (!read_some(until))
        return _text.find(text) != std::string::npos;
    }
    return true;
  }
  // The port named after "PREFIX listening on port " in the output, within the time.
  int wait_for_port(const std::string& prefix, int timeout_ms = REAL_TIME_BUDGET_MS) {
    const std::string marker = prefix + " listening on port ";
    if (!wait_for(marker, timeout_ms))
      return 0;
    std::size_t at = _text.find(marker) + marker.size();
    // The number is whole once its line has ended.
    if (!wait_for_line_end(at, timeout_ms))
      return 0;
    return std::stoi(_text.substr(at));
  }
  // The exit status once the child has ended within the time (its output read to the end).
  std::optional<int> wait_exit(int timeout_ms = REAL_TIME_BUDGET_MS) {
    auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    while (read_some(until)) {
    }
    if (_exit_status)
      return _exit_status;
    int status = 0;
    if (::waitpid(_pid, &status, WNOHANG) == _pid)
      _exit_status = status;
    return _exit_status;
  }
  // Takes what the child has written so far without waiting, so that a long run never fills
  // the pipe and holds the child up on its own output.
  void drain() {
    pollfd p{_out, POLLIN, 0};
    while (_out >= 0 && ::poll(&p, 1, 0) > 0 && read_once()) {
    }
  }
  void signal(int sig) {
    if (_pid > 0 && !_exit_status)
      ::kill(_pid, sig);
  }

private:
  bool wait_for_line_end(std::size_t from, int timeout_ms) {
    auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    while (_text.find('\n', from) == std::string::npos)
      if (!read_some(until))
        return false;
    return true;
  }
  // Waits for output until the deadline; false when the time is up or the pipe has closed.
  bool read_some(std::chrono::steady_clock::time_point until) {
    if (_out < 0)
      return false;
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                    until - std::chrono::steady_clock::now())
                    .count();
    if (left <= 0)
      return false;
    pollfd p{_out, POLLIN, 0};
    if (::poll(&p, 1, static_cast<int>(left)) <= 0)
      return false;
    return read_once();
  }
  // One read of a pipe that has something (or its end) to give; false once it has closed.
  bool read_once() {
    char buf[4096];
    ssize_t n = ::read(_out, buf, sizeof buf);
    if (n > 0) {
      _text.append(buf, static_cast<std::size_t>(n));
      return true;
    }
    if (n == 0) { // the child closed its output: it has ended
      int status = 0;
      if (::waitpid(_pid, &status, 0) == _pid)
        _exit_status = status;
      ::close(_out);
      _out = -1;
      return false;
    }
    return true; // interrupted: try again
  }

  pid_t _pid = -1;
  int _out = -1;
  std::string _text;
  std::optional<int> _exit_status;
};

// A status from wait_exit(): the child ended on its own with status 0.
inline bool exited_cleanly(const std::optional<int>& status) {
  return status && WIFEXITED(*status) && WEXITSTATUS(*status) == 0;
}

} // namespace kasdor::testing
