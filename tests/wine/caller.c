/* caller.exe: a Windows program that starts another the way the suite does,
 * for the Wine tests and the launcher bench (built with mingw-w64).
 *
 *   caller.exe create PROGRAM [FOLDER [ARGUMENT...]]
 *   caller.exe shell PROGRAM [FOLDER [ARGUMENT...]]
 *   caller.exe time RUNS PROGRAM [FOLDER]
 *
 * create starts PROGRAM with CreateProcessW, shell with ShellExecuteExW
 * (SEE_MASK_NOCLOSEPROCESS); both with FOLDER (unless it is "-") made the
 * caller's current folder first, and the arguments on PROGRAM's command line.
 * When CALLER_GO names a file (a Windows path), the caller then prints
 * "ready" and waits (at most 60 s) for that file before it starts PROGRAM:
 * a test can change what the caller's folder is meanwhile.
 * Each waits, as a suite that shows a window does, until the program is idle
 * (WaitForInputIdle, at most 60 s), prints "started" (to standard output and
 * as the file C:\started.txt, which a started program can wait for), then
 * waits for the program and prints "exit CODE". Exit code 0 then; 1 when the
 * program could not be started or waited for (the error printed).
 *
 * time starts PROGRAM RUNS times with CreateProcessW and prints, for each
 * run, the milliseconds from the start call to the end of the wait. */
#include <windows.h>

#include <shellapi.h>
#include <stdio.h>
#include <stdlib.h>
#include <wchar.h>

/* The command line: PROGRAM quoted, then each argument quoted. */
static wchar_t *command_line(const wchar_t *program, int argc, wchar_t **argv) {
    size_t size = wcslen(program) + 3;
    for (int i = 0; i < argc; ++i)
        size += wcslen(argv[i]) + 3;
    wchar_t *line = calloc(size + 1, sizeof(wchar_t));
    if (!line)
        exit(1);
    swprintf(line, size + 1, L"\"%ls\"", program);
    for (int i = 0; i < argc; ++i) {
        wcscat(line, L" \"");
        wcscat(line, argv[i]);
        wcscat(line, L"\"");
    }
    return line;
}

/* The arguments alone, as ShellExecuteEx takes them. */
static wchar_t *parameters(int argc, wchar_t **argv) {
    wchar_t *line = command_line(L"", argc, argv);
    return line + 3; /* past the empty quoted program and its space */
}

/* Waits for the file CALLER_GO names, when it names one; 0 when it came
 * (or none was asked for), 1 after 60 s without it. */
static int wait_for_go(void) {
    const wchar_t *go = _wgetenv(L"CALLER_GO");
    if (!go || !*go)
        return 0;
    printf("ready\n");
    fflush(stdout);
    for (int waited = 0; waited < 60000; waited += 20) {
        if (GetFileAttributesW(go) != INVALID_FILE_ATTRIBUTES)
            return 0;
        Sleep(20);
    }
    printf("waiting for %ls failed: it did not appear in 60 s\n", go);
    return 1;
}

static void say_started(void) {
    printf("started\n");
    fflush(stdout);
    HANDLE marker = CreateFileW(L"C:\\started.txt", GENERIC_WRITE, 0, NULL, CREATE_ALWAYS,
                                FILE_ATTRIBUTE_NORMAL, NULL);
    if (marker != INVALID_HANDLE_VALUE)
        CloseHandle(marker);
}

static int wait_and_print(HANDLE process) {
    if (WaitForSingleObject(process, INFINITE) != WAIT_OBJECT_0) {
        printf("wait failed: error %lu\n", GetLastError());
        return 1;
    }
    DWORD code = 0;
    if (!GetExitCodeProcess(process, &code)) {
        printf("no exit code: error %lu\n", GetLastError());
        return 1;
    }
    printf("exit %lu\n", code);
    CloseHandle(process);
    return 0;
}

static HANDLE start_with_createprocess(const wchar_t *program, int argc, wchar_t **argv) {
    STARTUPINFOW startup;
    ZeroMemory(&startup, sizeof startup);
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process;
    if (!CreateProcessW(program, command_line(program, argc, argv), NULL, NULL, FALSE, 0, NULL,
                        NULL, &startup, &process)) {
        printf("CreateProcessW failed: error %lu\n", GetLastError());
        return NULL;
    }
    CloseHandle(process.hThread);
    return process.hProcess;
}

int wmain(int argc, wchar_t **argv) {
    if (argc >= 4 && wcscmp(argv[1], L"time") == 0) {
        const int runs = _wtoi(argv[2]);
        if (argc >= 5 && !SetCurrentDirectoryW(argv[4])) {
            printf("SetCurrentDirectoryW failed: error %lu\n", GetLastError());
            return 1;
        }
        LARGE_INTEGER frequency, start, end;
        QueryPerformanceFrequency(&frequency);
        for (int i = 0; i < runs; ++i) {
            QueryPerformanceCounter(&start);
            HANDLE process = start_with_createprocess(argv[3], 0, NULL);
            if (!process || WaitForSingleObject(process, INFINITE) != WAIT_OBJECT_0)
                return 1;
            QueryPerformanceCounter(&end);
            CloseHandle(process);
            printf("%.3f\n", (double)(end.QuadPart - start.QuadPart) * 1000.0 / frequency.QuadPart);
        }
        return 0;
    }
    if (argc < 3) {
        printf("usage: caller.exe create|shell PROGRAM [FOLDER [ARGUMENT...]]\n"
               "       caller.exe time RUNS PROGRAM [FOLDER]\n");
        return 2;
    }
    if (argc >= 4 && wcscmp(argv[3], L"-") != 0 && !SetCurrentDirectoryW(argv[3])) {
        printf("SetCurrentDirectoryW failed: error %lu\n", GetLastError());
        return 1;
    }
    if (wait_for_go() != 0)
        return 1;
    const int extra = argc > 4 ? argc - 4 : 0;
    wchar_t **extra_argv = argv + 4;
    HANDLE process = NULL;
    if (wcscmp(argv[1], L"create") == 0) {
        process = start_with_createprocess(argv[2], extra, extra_argv);
    } else if (wcscmp(argv[1], L"shell") == 0) {
        SHELLEXECUTEINFOW info;
        ZeroMemory(&info, sizeof info);
        info.cbSize = sizeof info;
        info.fMask = SEE_MASK_NOCLOSEPROCESS | SEE_MASK_FLAG_NO_UI;
        info.lpVerb = L"open";
        info.lpFile = argv[2];
        info.lpParameters = extra ? parameters(extra, extra_argv) : NULL;
        info.nShow = SW_SHOWNORMAL;
        if (!ShellExecuteExW(&info)) {
            printf("ShellExecuteExW failed: error %lu\n", GetLastError());
            return 1;
        }
        if (!info.hProcess) {
            printf("ShellExecuteExW gave no process handle\n");
            return 1;
        }
        process = info.hProcess;
    } else {
        printf("unknown mode\n");
        return 2;
    }
    if (!process)
        return 1;
    if (WaitForInputIdle(process, 60000) == WAIT_FAILED)
        printf("WaitForInputIdle failed: error %lu\n", GetLastError());
    say_started();
    return wait_and_print(process);
}
