/* listenonce OUTFILE [SECONDS]: a raw printer for the shell tests. Listens on
 * 127.0.0.1 on a port the system picks and prints that port on standard
 * output (one line, once it listens), accepts one connection and writes all
 * it receives to OUTFILE.part, renamed to OUTFILE when the sender closes, so
 * that OUTFILE appears complete. Exits 0 then, 1 when no connection came or
 * ended within SECONDS (120 by default), 2 on a usage or system error.
 * With LISTENONCE_UNIX set to a path, it listens on a UNIX stream socket made
 * there instead, as a local print service does, and prints the path. */
#include <arpa/inet.h>
#include <errno.h>
#include <netinet/in.h>
#include <poll.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <time.h>
#include <unistd.h>

static long now_ms(void) {
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return (long)t.tv_sec * 1000 + t.tv_nsec / 1000000;
}

/* Waits until fd is readable; 0 when the deadline passed first. */
static int readable(int fd, long deadline) {
    for (;;) {
        const long left = deadline - now_ms();
        if (left <= 0)
            return 0;
        struct pollfd p = {fd, POLLIN, 0};
        const int n = poll(&p, 1, (int)left);
        if (n > 0)
            return 1;
        if (n < 0 && errno != EINTR)
            return 0;
    }
}

int main(int argc, char **argv) {
    if (argc < 2 || argc > 3) {
        fprintf(stderr, "usage: listenonce OUTFILE [SECONDS]\n");
        return 2;
    }
    const long deadline = now_ms() + (argc == 3 ? (long)(atof(argv[2]) * 1000) : 120000);
    const char *unixPath = getenv("LISTENONCE_UNIX");
    int listener;
    if (unixPath) {
        struct sockaddr_un addr;
        memset(&addr, 0, sizeof addr);
        addr.sun_family = AF_UNIX;
        if (strlen(unixPath) >= sizeof addr.sun_path) {
            fprintf(stderr, "listenonce: socket path too long\n");
            return 2;
        }
        strcpy(addr.sun_path, unixPath);
        listener = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (listener < 0 || bind(listener, (struct sockaddr *)&addr, sizeof addr) != 0 ||
            listen(listener, 1) != 0) {
            perror("listenonce");
            return 2;
        }
        printf("%s\n", unixPath);
    } else {
        listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        struct sockaddr_in addr;
        memset(&addr, 0, sizeof addr);
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        addr.sin_port = 0;
        socklen_t length = sizeof addr;
        if (listener < 0 || bind(listener, (struct sockaddr *)&addr, sizeof addr) != 0 ||
            listen(listener, 1) != 0 ||
            getsockname(listener, (struct sockaddr *)&addr, &length) != 0) {
            perror("listenonce");
            return 2;
        }
        printf("%u\n", (unsigned)ntohs(addr.sin_port));
    }
    fflush(stdout);

    if (!readable(listener, deadline)) {
        fprintf(stderr, "listenonce: no connection\n");
        return 1;
    }
    const int connection = accept(listener, NULL, NULL);
    if (connection < 0) {
        perror("listenonce: accept");
        return 2;
    }
    close(listener);
    char part[4096];
    if (snprintf(part, sizeof part, "%s.part", argv[1]) >= (int)sizeof part) {
        fprintf(stderr, "listenonce: name too long\n");
        return 2;
    }
    FILE *out = fopen(part, "wb");
    if (!out) {
        perror(part);
        return 2;
    }
    char buffer[4096];
    for (;;) {
        if (!readable(connection, deadline)) {
            fprintf(stderr, "listenonce: the sender did not close\n");
            return 1;
        }
        const ssize_t n = read(connection, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            perror("listenonce: read");
            return 2;
        }
        if (n == 0)
            break;
        if (fwrite(buffer, 1, (size_t)n, out) != (size_t)n) {
            perror(part);
            return 2;
        }
    }
    close(connection);
    if (fclose(out) != 0 || rename(part, argv[1]) != 0) {
        perror(argv[1]);
        return 2;
    }
    return 0;
}
