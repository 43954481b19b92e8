// A rectangle of the X screen read as raw pixels, for the outside timers that wait until what a
// window shows changes. Header only: the timers are built on the spot from their one source.
#pragma once

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace Quillmere {

struct ScreenArea {
    Display* display;
    int x, y;
    unsigned width, height;

    // The rectangle X Y WIDTH HEIGHT given as four arguments, on the display of $DISPLAY; ends
    // the program when there is none.
    static ScreenArea Open(char** xywh) {
        Display* display = XOpenDisplay(nullptr);
        if (display == nullptr) {
            std::fprintf(stderr, "%s: no display\n", program_invocation_short_name);
            std::exit(1);
        }
        return {display, std::atoi(xywh[0]), std::atoi(xywh[1]),
                static_cast<unsigned>(std::atoi(xywh[2])),
                static_cast<unsigned>(std::atoi(xywh[3]))};
    }

    // The rectangle's pixels as the screen shows them now; ends the program when it cannot.
    std::vector<char> read() const {
        XImage* image =
            XGetImage(display, DefaultRootWindow(display), x, y, width, height, AllPlanes, ZPixmap);
        if (image == nullptr) {
            std::fprintf(stderr, "%s: the screen could not be read\n",
                         program_invocation_short_name);
            std::exit(1);
        }
        std::vector<char> pixels(image->data,
                                 image->data + static_cast<std::size_t>(image->bytes_per_line) *
                                                   static_cast<std::size_t>(image->height));
        XDestroyImage(image);
        return pixels;
    }
};

}  // namespace Quillmere
