// time_screen_change [-q QUIET_MS] X Y WIDTH HEIGHT COMMAND...: runs COMMAND (an xdotool call
// that presses a key or clicks, or a program that opens a window) and prints two times in
// milliseconds from just before it started: until the rectangle of the X screen first differs
// from what it showed before, and until its last change, after which it stays as it is for
// QUIET_MS (1000 unless given; less than half a blink of a text cursor in view). The rectangle
// is read again and again, about one read a millisecond for a window's size, so that is the
// resolution. A COMMAND still running at the end is ended with SIGTERM, or waited for under
// FIRST_ONLY.
//
// Built by the outside measurements on the spot: c++ -O2 time_screen_change.cpp -lX11
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

#include "ScreenReader.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

double millisecondsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

}  // namespace

int main(int argc, char** argv) {
    double quietTime = 1000;
    if (argc > 2 && std::strcmp(argv[1], "-q") == 0) {
        quietTime = std::atof(argv[2]);
        argv += 2;
        argc -= 2;
    }
    if (argc < 6) {
        std::fprintf(stderr,
                     "usage: time_screen_change [-q QUIET_MS] X Y WIDTH HEIGHT COMMAND...\n");
        return 2;
    }
    const Quillmere::ScreenArea area = Quillmere::ScreenArea::Open(argv + 1);
    std::vector<char> shown = area.read();

    const Clock::time_point start = Clock::now();
    pid_t command = 0;
    if (posix_spawnp(&command, argv[5], nullptr, nullptr, argv + 5, environ) != 0) {
        std::perror("time_screen_change");
        return 1;
    }
    // FIRST_ONLY=1: done at the first change, for a window whose caret keeps blinking; COMMAND
    // must end by itself (an xdotool key), and it is waited for.
    const bool firstOnly = std::getenv("FIRST_ONLY") != nullptr;
    double first = -1;
    double last = -1;
    Clock::time_point lastChange = start;
    // Waits up to 20 s for the first change, then for QUIET_MS without one.
    while (true) {
        std::vector<char> now = area.read();
        if (now != shown) {
            last = millisecondsSince(start);
            if (first < 0) first = last;
            lastChange = Clock::now();
            shown = std::move(now);
        }
        const double quiet = millisecondsSince(lastChange);
        if ((first >= 0 && (quiet > quietTime || firstOnly)) || (first < 0 && quiet > 20000)) break;
    }
    int status = 0;
    // Done at the first change, a key's xdotool may not have released the key yet: ended there,
    // it would leave the key held down in the server, and the next press of that key is lost.
    if (!firstOnly && waitpid(command, &status, WNOHANG) == 0) kill(command, SIGTERM);
    waitpid(command, &status, 0);
    XCloseDisplay(area.display);
    if (first < 0) {
        std::printf("no change\n");
        return 1;
    }
    std::printf("%.0f %.0f\n", first, last);
    return 0;
}
