// tests/host/child_process.h — runs the real velmora2 binary (or any program) as a child for
// the host's tests: its stdout and stderr read through pipes as it runs, or both sent into
// one file as `> FILE 2>&1` does; signals; the exit status within a time limit. A child still
// running when the object goes is killed.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace childtest {

using Clock = std::chrono::steady_clock;

class Child {
 public:
  // Output through pipes, read with waitFor() and seen().
  explicit Child(const std::vector<std::string>& args) { start(args, {}); }
  // stdout and stderr both into `outputFile`, one open file as the shell's `2>&1` makes it.
  Child(const std::vector<std::string>& args, const std::string& outputFile) { start(args, outputFile); }
  ~Child() {
    if (pid_ > 0 && !exited_) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
    for (int fd : fds_)
      if (fd >= 0) ::close(fd);
  }
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;

  bool started() const { return pid_ > 0; }
  // Reads the child's output until `text` shows on stdout (0) or stderr (1, the log, which is
  // not buffered), or `limit` passes.
  bool waitFor(int stream, const std::string& text, std::chrono::seconds limit) {
    const auto deadline = Clock::now() + limit;
    while (seen_[stream].find(text) == std::string::npos && Clock::now() < deadline) pump(50);
    return seen_[stream].find(text) != std::string::npos;
  }
  void signal(int sig) { ::kill(pid_, sig); }
  // The exit status (1000 + N when signal N ended it), or -1 when the child is still running
  // after `limit`.
  template <class Duration>
  int exitStatus(Duration limit) {
    const auto deadline = Clock::now() + limit;
    while (Clock::now() < deadline) {
      int status = 0;
      pump(0);   // a child blocked on a full pipe would never end
      if (::waitpid(pid_, &status, WNOHANG) == pid_) {
        exited_ = true;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 1000 + WTERMSIG(status);
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return -1;
  }
  const std::string& seen(int stream) const { return seen_[stream]; }

 private:
  void start(const std::vector<std::string>& args, const std::string& outputFile) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    int out[2] = {-1, -1}, err[2] = {-1, -1};
    if (outputFile.empty()) {
      if (::pipe(out) != 0 || ::pipe(err) != 0) return;
      posix_spawn_file_actions_adddup2(&actions, out[1], 1);
      posix_spawn_file_actions_adddup2(&actions, err[1], 2);
      posix_spawn_file_actions_addclose(&actions, out[0]);
      posix_spawn_file_actions_addclose(&actions, err[0]);
    } else {
      posix_spawn_file_actions_addopen(&actions, 1, outputFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      posix_spawn_file_actions_adddup2(&actions, 1, 2);
    }
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    if (posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
    if (outputFile.empty()) {
      ::close(out[1]);
      ::close(err[1]);
      fds_[0] = out[0];
      fds_[1] = err[0];
    }
  }
  void pump(int timeoutMs) {
    if (fds_[0] < 0) {
      std::this_thread::sleep_for(std::chrono::milliseconds(timeoutMs));
      return;
    }
    pollfd p[2] = {{fds_[0], POLLIN, 0}, {fds_[1], POLLIN, 0}};
    if (::poll(p, 2, timeoutMs) <= 0) return;
    for (int i = 0; i < 2; ++i) {
      if (!(p[i].revents & POLLIN)) continue;
      char buf[4096];
      const ssize_t n = ::read(fds_[i], buf, sizeof buf);
      if (n > 0) seen_[i].append(buf, size_t(n));
    }
  }

  pid_t pid_ = -1;
  int fds_[2] = {-1, -1};
  std::string seen_[2];
  bool exited_ = false;
};

}  // namespace childtest
