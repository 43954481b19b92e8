// Runs a piece of a test in a child process, for what must not touch the test process itself:
// a call that might block for good, dropped privileges, a signal that ends the process.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <functional>

// What became of the child: its exit status, or the signal that ended it.
struct ChildEnd {
    int exitStatus = -1;
    int signal = 0;
};

// Runs `body` in a child whose exit status is its result; a child still running after `seconds`
// is ended by SIGALRM. `whileRunning`, if given, runs in the parent with the child's process id.
inline ChildEnd RunInChild(const std::function<int()>& body, unsigned seconds = 20,
                           const std::function<void(pid_t)>& whileRunning = {}) {
    pid_t child = ::fork();
    if (child == 0) {
        ::alarm(seconds);
        int status = 1;
        try {
            status = body();
        } catch (...) {
            status = 100;
        }
        ::_exit(status);
    }
    if (whileRunning) whileRunning(child);
    int status = 0;
    while (::waitpid(child, &status, 0) < 0) {
    }
    ChildEnd end;
    if (WIFEXITED(status)) end.exitStatus = WEXITSTATUS(status);
    if (WIFSIGNALED(status)) end.signal = WTERMSIG(status);
    return end;
}

// A process id that no process has now: a child that has ended and been waited for.
inline pid_t EndedProcess() {
    pid_t child = ::fork();
    if (child == 0) ::_exit(0);
    int status = 0;
    ::waitpid(child, &status, 0);
    return child;
}
