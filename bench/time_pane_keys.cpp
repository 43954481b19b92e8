// time_pane_keys PID X Y WIDTH HEIGHT KEYS: presses the key "a" KEYS times, 300 ms apart, through
// the X server's test extension, and prints for each press the milliseconds until the rectangle
// of the screen first changes, and the CPU time process PID's main thread spent until then and
// in all the 300 ms (from /proc/PID/schedstat), which takes in what the program does after a
// change, such as its recovery copy. The first press is printed apart, then the medians of the
// others.
// time_pane_keys PID idle SECONDS: the CPU time of PID's main thread over SECONDS, per second.
//
// The key comes 300 ms after the one before, so that a blinking cursor, which every key restarts,
// does not blink in between. The rectangle is read in a loop; for a few lines of the window that
// is several reads a millisecond.
//
// Built by the outside measurements on the spot: c++ -O2 time_pane_keys.cpp -lX11 libXtst.so.6
#include <X11/keysym.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "ScreenReader.h"

extern "C" int XTestFakeKeyEvent(Display* display, unsigned int keycode, Bool press,
                                 unsigned long delay);

namespace {

using Clock = std::chrono::steady_clock;

long long cpuNanoseconds(const std::string& pid) {
    std::ifstream in("/proc/" + pid + "/schedstat");
    long long onCpu = -1;
    in >> onCpu;
    if (!in) {
        std::fprintf(stderr, "time_pane_keys: no process %s\n", pid.c_str());
        std::exit(1);
    }
    return onCpu;
}

double median(std::vector<double> values) {
    if (values.empty()) return -1;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 4 && std::strcmp(argv[2], "idle") == 0) {
        const long long before = cpuNanoseconds(argv[1]);
        const double seconds = std::atof(argv[3]);
        std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
        std::printf("idle CPU: %.2f ms a second\n",
                    static_cast<double>(cpuNanoseconds(argv[1]) - before) / 1e6 / seconds);
        return 0;
    }
    if (argc != 7) {
        std::fprintf(stderr,
                     "usage: time_pane_keys PID X Y WIDTH HEIGHT KEYS\n"
                     "       time_pane_keys PID idle SECONDS\n");
        return 2;
    }
    const std::string pid = argv[1];
    const int keys = std::atoi(argv[6]);
    const Quillmere::ScreenArea area = Quillmere::ScreenArea::Open(argv + 2);
    Display* display = area.display;
    const unsigned keycode = XKeysymToKeycode(display, XK_a);
    std::vector<double> latencies;
    std::vector<double> cpuToScreen;
    std::vector<double> cpu;
    for (int key = 0; key < keys; ++key) {
        const std::vector<char> shown = area.read();
        const long long cpuBefore = cpuNanoseconds(pid);
        const Clock::time_point start = Clock::now();
        XTestFakeKeyEvent(display, keycode, True, 0);
        XTestFakeKeyEvent(display, keycode, False, 0);
        XFlush(display);
        double latency = -1;
        double toScreen = -1;
        while (Clock::now() - start < std::chrono::seconds(2)) {
            if (area.read() != shown) {
                latency = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
                toScreen = static_cast<double>(cpuNanoseconds(pid) - cpuBefore) / 1e6;
                break;
            }
        }
        std::this_thread::sleep_until(start + std::chrono::milliseconds(300));
        const double used = static_cast<double>(cpuNanoseconds(pid) - cpuBefore) / 1e6;
        if (key == 0) {
            std::printf(
                "first key: %.2f ms to the screen, CPU %.2f ms until then, %.2f ms in all\n",
                latency, toScreen, used);
        } else {
            latencies.push_back(latency);
            cpuToScreen.push_back(toScreen);
            cpu.push_back(used);
        }
    }
    std::printf(
        "later keys (median of %zu): %.2f ms to the screen, CPU %.2f ms until then, %.2f ms in "
        "all\n",
        latencies.size(), median(latencies), median(cpuToScreen), median(cpu));
    XCloseDisplay(display);
    return 0;
}
