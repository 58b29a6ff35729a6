/* mapwait TITLE PROGRAM [ARG...]: the time from starting PROGRAM to the
 * moment a top-level window named TITLE is mapped, as the X server reports it
 * (MapNotify on the root window), in milliseconds on standard output. The
 * program is then ended (TERM, by its pid) and waited for. Exits 0 with the
 * figure, 1 when no such window was mapped within 20 s or the program ended
 * first, 2 on a usage or display error. For a bare server (no window
 * manager), where top-level windows are the root's children. */
#include <X11/Xlib.h>
#include <poll.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

static double now_ms(void) {
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

// The window's _NET_WM_NAME (UTF-8), which Qt sets before mapping.
static int named(Display *display, Window window, const char *title) {
    Atom type;
    int format;
    unsigned long count, after;
    unsigned char *value = NULL;
    int match = 0;
    const Atom name = XInternAtom(display, "_NET_WM_NAME", False);
    if (XGetWindowProperty(display, window, name, 0, 1024, False, AnyPropertyType, &type, &format,
                           &count, &after, &value) == Success &&
        value) {
        match = strlen(title) == count && memcmp(value, title, count) == 0;
        XFree(value);
    }
    return match;
}

int main(int argc, char **argv) {
    if (argc < 3) {
        fprintf(stderr, "usage: mapwait TITLE PROGRAM [ARG...]\n");
        return 2;
    }
    Display *display = XOpenDisplay(NULL);
    if (!display) {
        fprintf(stderr, "mapwait: cannot open display\n");
        return 2;
    }
    XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask);
    XSync(display, False);

    const double start = now_ms();
    const pid_t child = fork();
    if (child < 0)
        return 2;
    if (child == 0) {
        close(ConnectionNumber(display));
        execvp(argv[2], argv + 2);
        _exit(127);
    }
    int found = 0;
    double mapped = 0;
    struct pollfd wait = {ConnectionNumber(display), POLLIN, 0};
    while (!found && now_ms() - start < 20000) {
        while (XPending(display)) {
            XEvent event;
            XNextEvent(display, &event);
            if (event.type == MapNotify && named(display, event.xmap.window, argv[1])) {
                mapped = now_ms();
                found = 1;
                break;
            }
        }
        if (found || waitpid(child, NULL, WNOHANG) == child)
            break;
        poll(&wait, 1, 50);
    }
    kill(child, SIGTERM);
    waitpid(child, NULL, 0);
    if (!found)
        return 1;
    printf("%.3f\n", mapped - start);
    return 0;
}
