// A start-up probe: the same small C++ program twice, once linking the
// suite's print settings with their 1,500,000-entry line table, once without
// them. Both load the C++ runtime, so the difference is the table's alone. It
// reports its resident memory at the end of start-up.
#ifdef QUORIN_PROBE_WITH_TABLE
#include "shared/confimpressao.h"
#endif

#include <cstdio>
#include <cstring>
#include <string>

static long residentKiB() {
    std::FILE *status = std::fopen("/proc/self/status", "r");
    if (!status)
        return -1;
    char line[256];
    long kib = -1;
    while (std::fgets(line, sizeof line, status))
        if (std::strncmp(line, "VmRSS:", 6) == 0)
            std::sscanf(line + 6, "%ld", &kib);
    std::fclose(status);
    return kib;
}

int main() {
#ifdef QUORIN_PROBE_WITH_TABLE
    // Reading the settings is what a program of the suite does first.
    volatile int lines = quorin::ConfImpressao.LinhasPagina;
    (void)lines;
#endif
    const std::string report = std::to_string(residentKiB()) + "\n";
    std::fputs(report.c_str(), stdout);
    return 0;
}
