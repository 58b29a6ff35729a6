/* quorin-launcher: Quorin as a Windows program, for programs that run under
 * Wine and start their printing program the Windows way (CreateProcess,
 * WinExec, ShellExecuteEx of C:\...\QUORIN.EXE), wait for it and read its
 * exit code.
 *
 * A Winelib program: Wine runs it as a real Windows process (so the caller
 * gets a process handle to wait on), and it is a Linux program too, so it
 * starts the Linux program itself:
 *
 *  - the program is $QUORIN_PROGRAM when that is set, else the Quorin
 *    installed beside the launcher: the launcher lives in PREFIX/lib/quorin/
 *    (behind any link to it), the program is PREFIX/bin/quorin;
 *  - its current folder is the caller's Windows current folder as a Linux
 *    path; a current folder with none (a network folder, a drive with no
 *    mapping: Wine then starts the launcher in C:\windows instead) is an
 *    error, and the program is not started;
 *  - its arguments are the launcher's, as UTF-8;
 *  - its environment is the session's, without the variables Wine's loader
 *    sets for itself; WINEPREFIX is kept, or set to the prefix the launcher
 *    runs in, so the program reads the prefix's drive map (dosdevices);
 *  - the launcher ends with the program's exit code, 128 + the signal when
 *    a signal ended it, 127 when it could not be started (after a message
 *    box that names the program and the fix: the caller may hide standard
 *    error).
 *
 * While the program runs the launcher waits for it in a thread of its own
 * and keeps a message queue served, without polling: a caller that waits
 * for it to become idle (WaitForInputIdle, which ShellExecuteEx and WinExec
 * do, for up to 30 s) goes on.
 *
 * The window side of Wine (user32, with gdi32 and the fonts set up behind
 * it) costs about as much again as the rest of a Wine process start, so the
 * launcher loads it only when it needs it: for an error box, or for the
 * queue once the program has run for QUEUE_AFTER_MS. A program that ends
 * sooner (Quorin with no report to print) is waited for without it; the
 * caller's WaitForInputIdle then ends with the launcher. The queue comes
 * after the program's start in any case, so the program does not wait for
 * Wine's window side to start.
 *
 * Exit codes of its own: 127 program not started, 126 no Linux current
 * folder, 125 a system failure of the launcher itself. */
#include <windows.h>

#include <dlfcn.h>
#include <errno.h>
#include <limits.h>
#include <signal.h>
#include <spawn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

enum {
    EXIT_NOT_STARTED = 127,
    EXIT_NO_FOLDER = 126,
    EXIT_LAUNCHER_FAILED = 125,
};

/* How long the program may run before the launcher makes its message
 * queue: longer than Quorin takes to find there is nothing to print on a
 * busy machine, short beside the dialog's start and a person answering it. */
enum { QUEUE_AFTER_MS = 500 };

static const WCHAR caption[] = L"Quorin";

/* Text as UTF-8 in a new heap block (free), or NULL. */
static char *to_utf8(const WCHAR *text) {
    const int size = WideCharToMultiByte(CP_UTF8, 0, text, -1, NULL, 0, NULL, NULL);
    if (size <= 0)
        return NULL;
    char *utf8 = malloc((size_t)size);
    if (utf8 && WideCharToMultiByte(CP_UTF8, 0, text, -1, utf8, size, NULL, NULL) != size) {
        free(utf8);
        return NULL;
    }
    return utf8;
}

/* UTF-8 text as UTF-16 in a new heap block (free), or NULL. */
static WCHAR *from_utf8(const char *text) {
    const int size = MultiByteToWideChar(CP_UTF8, 0, text, -1, NULL, 0);
    if (size <= 0)
        return NULL;
    WCHAR *wide = malloc((size_t)size * sizeof(WCHAR));
    if (wide && MultiByteToWideChar(CP_UTF8, 0, text, -1, wide, size) != size) {
        free(wide);
        return NULL;
    }
    return wide;
}

/* The Quorin installed beside the launcher (PREFIX/lib/quorin/launcher ->
 * PREFIX/bin/quorin), found from the launcher's own file with its links
 * resolved; /usr/bin/quorin when that cannot be found. */
static const char *installed_program(void) {
    static char program[PATH_MAX + 32];
    static const char fallback[] = "/usr/bin/quorin";
    Dl_info info;
    char self[PATH_MAX];
    if (!dladdr((void *)installed_program, &info) || !info.dli_fname ||
        !realpath(info.dli_fname, self))
        return fallback;
    /* Two folders up from the launcher's folder. */
    for (int up = 0; up < 3; ++up) {
        char *slash = strrchr(self, '/');
        if (!slash || slash == self)
            return fallback;
        *slash = '\0';
    }
    snprintf(program, sizeof program, "%s/bin/quorin", self);
    return program;
}

/* The user32 functions the launcher calls, loaded on first need. */
struct window_functions {
    int(WINAPI *message_box)(HWND, const WCHAR *, const WCHAR *, UINT);
    BOOL(WINAPI *peek_message)(MSG *, HWND, UINT, UINT, UINT);
    DWORD(WINAPI *wait_for_messages)(DWORD, const HANDLE *, BOOL, DWORD, DWORD);
    BOOL(WINAPI *translate_message)(const MSG *);
    LRESULT(WINAPI *dispatch_message)(const MSG *);
};

/* One user32 function, or NULL. */
static void (*window_function(HMODULE user32, const char *name))(void) {
    /* GetProcAddress's type says nothing of the function's own; the caller
     * gives it its type back. */
    return (void (*)(void))GetProcAddress(user32, name);
}

/* user32's functions, loaded the first time; NULL when user32 cannot be
 * loaded (standard error says so). */
static const struct window_functions *window_functions(void) {
    static struct window_functions functions;
    static int tried;
    static int loaded;
    if (tried)
        return loaded ? &functions : NULL;
    tried = 1;
    HMODULE user32 = LoadLibraryW(L"user32.dll");
    if (!user32) {
        fprintf(stderr, "quorin-launcher: user32.dll could not be loaded (error %lu)\n",
                (unsigned long)GetLastError());
        return NULL;
    }
    functions.message_box = (int(WINAPI *)(HWND, const WCHAR *, const WCHAR *,
                                           UINT))window_function(user32, "MessageBoxW");
    functions.peek_message =
        (BOOL(WINAPI *)(MSG *, HWND, UINT, UINT, UINT))window_function(user32, "PeekMessageW");
    functions.wait_for_messages =
        (DWORD(WINAPI *)(DWORD, const HANDLE *, BOOL, DWORD, DWORD))window_function(
            user32, "MsgWaitForMultipleObjects");
    functions.translate_message =
        (BOOL(WINAPI *)(const MSG *))window_function(user32, "TranslateMessage");
    functions.dispatch_message =
        (LRESULT(WINAPI *)(const MSG *))window_function(user32, "DispatchMessageW");
    loaded = functions.message_box && functions.peek_message && functions.wait_for_messages &&
             functions.translate_message && functions.dispatch_message;
    if (!loaded)
        fprintf(stderr, "quorin-launcher: user32.dll lacks a function the launcher calls\n");
    return loaded ? &functions : NULL;
}

/* Says MESSAGE (UTF-8) on standard error and in an error box. */
static void report(const char *message) {
    fprintf(stderr, "quorin-launcher: %s\n", message);
    fflush(stderr);
    const struct window_functions *window = window_functions();
    if (!window)
        return;
    WCHAR *text = from_utf8(message);
    window->message_box(NULL, text ? text : L"Quorin could not be started.", caption,
                        MB_OK | MB_ICONERROR | MB_SETFOREGROUND);
    free(text);
}

/* The Linux path of a Windows path, in a new heap block (free), or NULL when
 * it has none. */
static char *unix_path(const WCHAR *windows_path) {
    char *wine_owned = wine_get_unix_file_name(windows_path);
    if (!wine_owned)
        return NULL;
    char *path = strdup(wine_owned);
    HeapFree(GetProcessHeap(), 0, wine_owned);
    return path;
}

/* Whether Wine gave the launcher another folder than the caller's: a Wine
 * process starts in the Linux folder of the Windows current folder it is
 * given; when Wine cannot open that folder (a network folder, a drive with
 * no mapping) it starts the process in its Windows folder (C:\windows)
 * instead, and the Linux working directory stays the starting process's.
 * So a Linux working directory that is not the Windows current folder's
 * Linux folder tells that the caller's folder was lost. */
static int folder_substituted(const char *path) {
    struct stat working, current;
    if (stat(".", &working) != 0 || stat(path, &current) != 0)
        return 0; /* nothing to compare: the program's start says what is wrong */
    return working.st_dev != current.st_dev || working.st_ino != current.st_ino;
}

/* The Windows current folder as a Linux path, or NULL when it has none or
 * it is not the caller's (see folder_substituted). */
static char *current_folder(char **windows_folder) {
    *windows_folder = NULL;
    const DWORD size = GetCurrentDirectoryW(0, NULL);
    if (size == 0)
        return NULL;
    WCHAR *folder = malloc(size * sizeof(WCHAR));
    if (!folder)
        return NULL;
    char *path = NULL;
    if (GetCurrentDirectoryW(size, folder) > 0) {
        *windows_folder = to_utf8(folder);
        path = unix_path(folder);
    }
    free(folder);
    if (path && folder_substituted(path)) {
        free(path);
        return NULL;
    }
    return path;
}

/* Whether the environment entry ENTRY ("NAME=VALUE") is one Wine's loader
 * sets for its own processes: the program is no Wine process. */
static int wine_loader_variable(const char *entry) {
    static const char *const names[] = {
        "WINELOADER",           "WINELOADERNOEXEC",      "WINEPRELOADRESERVE",
        "WINEPRELOADREMAPVDSO", "WINEPRELOADREMAPSTACK", "WINEDLLPATH",
        "WINEDLLDIR",           "WINESERVERSOCKET",      "WINEUNIXCP",
        "WINEUSERLOCALE",       "WINEUSERNAME",          "WINEHOMEDIR",
        "WINECONFIGDIR",        "WINEDATADIR",           "WINEBUILDDIR",
    };
    for (size_t i = 0; i < sizeof(names) / sizeof(names[0]); ++i) {
        const size_t length = strlen(names[i]);
        if (strncmp(entry, names[i], length) != 0)
            continue;
        /* WINEDLLDIR0, WINEDLLDIR1, ... */
        const char *rest = entry + length;
        if (strcmp(names[i], "WINEDLLDIR") == 0)
            while (*rest >= '0' && *rest <= '9')
                ++rest;
        if (*rest == '=')
            return 1;
    }
    return 0;
}

/* The prefix the launcher runs in, as a Linux path (from the Windows
 * environment's WINECONFIGDIR, which Wine sets for its processes), or NULL. */
static char *running_prefix(void) {
    WCHAR config[MAX_PATH * 4];
    const DWORD length = GetEnvironmentVariableW(L"WINECONFIGDIR", config, MAX_PATH * 4);
    if (length == 0 || length >= MAX_PATH * 4)
        return NULL;
    return unix_path(config);
}

/* The program's environment: the session's without Wine's loader variables,
 * with WINEPREFIX set when it was not. NULL when out of memory. */
static char **program_environment(char **prefix_entry) {
    size_t count = 0;
    for (char **e = environ; *e; ++e)
        ++count;
    char **env = calloc(count + 2, sizeof(char *));
    if (!env)
        return NULL;
    size_t used = 0;
    int has_prefix = 0;
    for (char **e = environ; *e; ++e) {
        if (wine_loader_variable(*e))
            continue;
        if (strncmp(*e, "WINEPREFIX=", 11) == 0)
            has_prefix = 1;
        env[used++] = *e;
    }
    *prefix_entry = NULL;
    if (!has_prefix) {
        char *prefix = running_prefix();
        if (prefix) {
            *prefix_entry = malloc(strlen(prefix) + sizeof("WINEPREFIX="));
            if (*prefix_entry) {
                strcpy(*prefix_entry, "WINEPREFIX=");
                strcat(*prefix_entry, prefix);
                env[used++] = *prefix_entry;
            }
            free(prefix);
        }
    }
    env[used] = NULL;
    return env;
}

struct child {
    pid_t pid;
    int status;
    int wait_errno;
    HANDLE ended;
};

/* The waiting thread: reaps the program, then signals the main thread. */
static DWORD WINAPI wait_for_program(void *parameter) {
    struct child *child = parameter;
    pid_t reaped;
    do
        reaped = waitpid(child->pid, &child->status, 0);
    while (reaped < 0 && errno == EINTR);
    child->wait_errno = reaped < 0 ? errno : 0;
    SetEvent(child->ended);
    return 0;
}

/* Serves the message queue until the program has ended (or the queue
 * cannot be served: the caller then waits for the waiting thread alone). */
static void serve_until(HANDLE ended) {
    /* A program that ends soon needs no queue. */
    if (WaitForSingleObject(ended, QUEUE_AFTER_MS) == WAIT_OBJECT_0)
        return;
    const struct window_functions *window = window_functions();
    if (!window)
        return;
    MSG message;
    /* Makes the queue, so a caller's WaitForInputIdle sees the launcher idle. */
    window->peek_message(&message, NULL, 0, 0, PM_NOREMOVE);
    for (;;) {
        const DWORD woken = window->wait_for_messages(1, &ended, FALSE, INFINITE, QS_ALLINPUT);
        if (woken == WAIT_OBJECT_0 || woken == WAIT_FAILED)
            return;
        while (window->peek_message(&message, NULL, 0, 0, PM_REMOVE)) {
            window->translate_message(&message);
            window->dispatch_message(&message);
        }
    }
}

int wmain(int argc, WCHAR **argv) {
    char message[2 * PATH_MAX + 1024];
    const char *program = getenv("QUORIN_PROGRAM");
    if (!program || !*program)
        program = installed_program();

    char *windows_folder = NULL;
    char *folder = current_folder(&windows_folder);
    if (!folder) {
        char working[PATH_MAX];
        snprintf(message, sizeof message,
                 "The caller's current folder has no Linux path (a network folder, or a drive "
                 "with no mapping?): Wine gave the launcher %s instead, in the Linux folder %s. "
                 "%s is not started in a folder the caller did not choose. Start it from a "
                 "folder on one of the prefix's drives.",
                 windows_folder ? windows_folder : "(unknown)",
                 getcwd(working, sizeof working) ? working : "(unknown)", program);
        report(message);
        return EXIT_NO_FOLDER;
    }

    char **args = calloc((size_t)argc + 1, sizeof(char *));
    if (!args) {
        report("Out of memory.");
        return EXIT_LAUNCHER_FAILED;
    }
    args[0] = (char *)program;
    for (int i = 1; i < argc; ++i) {
        args[i] = to_utf8(argv[i]);
        if (!args[i]) {
            snprintf(message, sizeof message, "Argument %d cannot be given as UTF-8.", i);
            report(message);
            return EXIT_LAUNCHER_FAILED;
        }
    }

    char *prefix_entry = NULL;
    char **env = program_environment(&prefix_entry);
    if (!env) {
        report("Out of memory.");
        return EXIT_LAUNCHER_FAILED;
    }

    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
    sigset_t all_default, none;
    sigfillset(&all_default);
    sigemptyset(&none);
    /* The program starts with the signals' default actions and none blocked,
     * not with Wine's handlers and masks. */
    if (posix_spawn_file_actions_init(&actions) != 0 || posix_spawnattr_init(&attributes) != 0 ||
        posix_spawn_file_actions_addchdir_np(&actions, folder) != 0 ||
        posix_spawnattr_setsigdefault(&attributes, &all_default) != 0 ||
        posix_spawnattr_setsigmask(&attributes, &none) != 0 ||
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK) !=
            0) {
        report("The program's start could not be prepared (posix_spawn).");
        return EXIT_LAUNCHER_FAILED;
    }

    struct child child = {0, 0, 0, NULL};
    const int failed = posix_spawn(&child.pid, program, &actions, &attributes, args, env);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    if (failed != 0) {
        if (failed == ENOENT && access(folder, X_OK) != 0)
            snprintf(message, sizeof message, "%s could not be started in the folder %s (%s): %s.",
                     program, windows_folder ? windows_folder : "(unknown)", folder,
                     strerror(failed));
        else
            snprintf(message, sizeof message,
                     "%s could not be started: %s.\n\nInstall the quorin package, or set "
                     "QUORIN_PROGRAM to the Quorin program to run.",
                     program, strerror(failed));
        report(message);
        return EXIT_NOT_STARTED;
    }

    child.ended = CreateEventW(NULL, TRUE, FALSE, NULL);
    HANDLE waiter = child.ended ? CreateThread(NULL, 0, wait_for_program, &child, 0, NULL) : NULL;
    if (!waiter) {
        /* Nothing to serve messages with: wait here. */
        wait_for_program(&child);
    } else {
        serve_until(child.ended);
        WaitForSingleObject(waiter, INFINITE);
        CloseHandle(waiter);
    }
    if (child.wait_errno != 0) {
        snprintf(message, sizeof message, "Waiting for %s (pid %d) failed: %s.", program,
                 (int)child.pid, strerror(child.wait_errno));
        report(message);
        return EXIT_LAUNCHER_FAILED;
    }
    if (WIFSIGNALED(child.status))
        return 128 + WTERMSIG(child.status);
    return WEXITSTATUS(child.status);
}
