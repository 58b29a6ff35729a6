/*
 * Builds repeatable report text for the benchmarks and checks copied files against their source.
 * Both functions use binary mode, so CR LF and form feeds pass through untranslated. writeReport
 * ends the program on a failed open, write or close, while sameBytes reports failure through its
 * result.
 */
#include "reportfile.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <vector>

std::size_t writeReport(const std::string &path, std::size_t bytes) {
    FILE *f = std::fopen(path.c_str(), "wb");
    if (!f) {
        std::perror(path.c_str());
        std::exit(1);
    }
    // The seed is fixed and mt19937's sequence is set by the standard; plain remainders keep it
    // free of library-specific distributions.
    std::mt19937 rng(42);
    static const char *const words[] = {"CLIENTE", "FORNECEDOR", "PEDIDO",     "NOTA",
                                        "FISCAL",  "DUPLICATA",  "VENCIMENTO", "SALDO",
                                        "TOTAL",   "PARCELA",    "DESCONTO",   "JUROS"};
    std::string line;
    std::size_t written = 0;
    for (unsigned n = 0; written < bytes; ++n) {
        const std::size_t width = 80 + rng() % 53;
        line.clear();
        if (n % 66 == 0)
            line += '\f';
        char field[64];
        std::snprintf(field, sizeof field, "%06u  ", unsigned(rng() % 1000000));
        line += field;
        // A word and its amount take up to 25 characters, so a line can overshoot: at width 80, 63
        // characters still pass the test and may grow to 88. The resize below then cuts to 80, or
        // pads a shorter line.
        while (line.size() + 16 < width) {
            line += words[rng() % 12];
            std::snprintf(field, sizeof field, " %10u,%02u ", unsigned(rng() % 100000),
                          unsigned(rng() % 100));
            line += field;
        }
        line.resize(width, ' ');
        line += "\r\n";
        if (std::fwrite(line.data(), 1, line.size(), f) != line.size()) {
            std::perror(path.c_str());
            std::exit(1);
        }
        written += line.size();
    }
    if (std::fclose(f) != 0) {
        std::perror(path.c_str());
        std::exit(1);
    }
    return written;
}

bool sameBytes(const std::string &a, const std::string &b) {
    FILE *fa = std::fopen(a.c_str(), "rb");
    FILE *fb = std::fopen(b.c_str(), "rb");
    bool same = fa && fb;
    std::vector<char> ba(1 << 16), bb(1 << 16);
    while (same) {
        const std::size_t na = std::fread(ba.data(), 1, ba.size(), fa);
        const std::size_t nb = std::fread(bb.data(), 1, bb.size(), fb);
        // Lengths are compared first, so memcmp sees only bytes that both reads delivered.
        same = na == nb && std::memcmp(ba.data(), bb.data(), na) == 0;
        if (na == 0)
            break;
    }
    if (fa)
        std::fclose(fa);
    if (fb)
        std::fclose(fb);
    return same;
}
