/* xclose WINDOW-ID: asks a top-level window to close, as a window manager's
 * close command does (a WM_DELETE_WINDOW client message). Used by the window
 * tests, which run on a bare X server without a window manager. */
#include <X11/Xlib.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

int main(int argc, char **argv) {
    if (argc != 2) {
        fprintf(stderr, "usage: xclose WINDOW-ID\n");
        return 2;
    }
    Display *display = XOpenDisplay(NULL);
    if (!display) {
        fprintf(stderr, "xclose: cannot open display\n");
        return 1;
    }
    Window window = (Window)strtoul(argv[1], NULL, 0);
    XEvent event;
    memset(&event, 0, sizeof event);
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = (long)XInternAtom(display, "WM_DELETE_WINDOW", False);
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(display, window, False, NoEventMask, &event);
    /* Wait until the server has taken the request before hanging up: a
     * server kept busy can see the hang-up before it reads the last request
     * and drop it unread, and the window then never hears of the close. */
    XSync(display, False);
    XCloseDisplay(display);
    return 0;
}
