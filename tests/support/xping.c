/* xping WINDOW-ID [SECONDS]: whether the program that owns a top-level window
 * still handles its events. Sends the window a _NET_WM_PING client message,
 * as a window manager does, and waits for the program's answer on the root
 * window. Exits 0 when it answered within SECONDS (5 by default), 1 when it
 * did not, 2 on a usage or display error. Works with or without a window
 * manager. */
#include <X11/Xlib.h>
#include <poll.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

static long now_ms(void) {
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return (long)t.tv_sec * 1000 + t.tv_nsec / 1000000;
}

int main(int argc, char **argv) {
    if (argc < 2 || argc > 3) {
        fprintf(stderr, "usage: xping WINDOW-ID [SECONDS]\n");
        return 2;
    }
    const long timeout_ms = argc == 3 ? (long)(atof(argv[2]) * 1000) : 5000;
    Display *display = XOpenDisplay(NULL);
    if (!display) {
        fprintf(stderr, "xping: cannot open display\n");
        return 2;
    }
    const Window window = (Window)strtoul(argv[1], NULL, 0);
    const Window root = DefaultRootWindow(display);
    const Atom protocols = XInternAtom(display, "WM_PROTOCOLS", False);
    const Atom ping = XInternAtom(display, "_NET_WM_PING", False);
    /* The answer is the same message sent back to the root window, for the
     * clients that watch the root (toolkits use the structure or the
     * substructure mask); the stamp tells our answer apart from a window
     * manager's own pings. */
    XSelectInput(display, root, StructureNotifyMask | SubstructureNotifyMask);
    const long stamp = (long)((now_ms() ^ ((long)getpid() << 16)) & 0x7fffffff);

    XEvent event;
    memset(&event, 0, sizeof event);
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = protocols;
    event.xclient.format = 32;
    event.xclient.data.l[0] = (long)ping;
    event.xclient.data.l[1] = stamp;
    event.xclient.data.l[2] = (long)window;
    XSendEvent(display, window, False, NoEventMask, &event);
    XFlush(display);

    const long deadline = now_ms() + timeout_ms;
    for (;;) {
        while (XPending(display)) {
            XNextEvent(display, &event);
            if (event.type == ClientMessage && event.xclient.message_type == protocols &&
                (Atom)event.xclient.data.l[0] == ping && event.xclient.data.l[1] == stamp) {
                XCloseDisplay(display);
                return 0;
            }
        }
        const long left = deadline - now_ms();
        if (left <= 0)
            break;
        struct pollfd fd = {ConnectionNumber(display), POLLIN, 0};
        poll(&fd, 1, (int)left);
    }
    XCloseDisplay(display);
    return 1;
}
