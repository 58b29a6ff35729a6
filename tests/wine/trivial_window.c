/* trivial_window.exe: a window-subsystem Windows program that makes its
 * message queue, as a program a caller can wait for to become idle must,
 * and ends at once with exit code 0: the launcher bench's reference for one
 * start of such a program (Wine's window side loaded with it). */
#include <windows.h>

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE previous, PWSTR command_line, int show) {
    (void)instance;
    (void)previous;
    (void)command_line;
    (void)show;
    MSG message;
    PeekMessageW(&message, NULL, 0, 0, PM_NOREMOVE);
    return 0;
}
