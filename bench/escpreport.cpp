// Writes a report as the suite writes it for a dot-matrix printer, in code
// page 850, for the page rendering bench:
//
//   escpreport MB PATH
//
// Pages of 66 lines: ESC @ and an expanded title (ESC W), a box-drawing
// frame (╔═╗ ║ ╚═╝) around 61 condensed record lines (SI ... DC2) with
// accented names (Conceição, Praça da Sé, ação), every tenth line a bold
// subtotal (ESC E ... ESC F), then a form feed. About 5 kB a page: 10 MB
// are about 2,000 pages. Stops at the first page that reaches MB * 10^6
// bytes; the same bytes for the same size on every run.
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

const std::string kEsc = "\x1b";
const std::string kCrLf = "\r\n";

std::string repeat(const std::string &s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i)
        out += s;
    return out;
}

std::string page(long number, long &record) {
    std::string p = kEsc + "@" + kEsc + "W\x01" + "RELAT\xe0RIO DE ENTREGAS" + kEsc + "W" +
                    std::string(1, '\0') + "  p\xa0gina " + std::to_string(number) + kCrLf;
    p += "\x0f\xc9" + repeat("\xcd", 78) + "\xbb\x12" + kCrLf;
    for (int line = 0; line < 61; ++line, ++record) {
        char buffer[160];
        if (line % 10 == 9) {
            std::snprintf(buffer, sizeof buffer, "Subtotal S\xc6o Jos\x82 / a\x87\xc6o %14ld,%02ld",
                          record * 37, record % 100);
        } else {
            std::snprintf(buffer, sizeof buffer,
                          " %06ld Jo\xc6o da Concei\x87\xc6o Ltda. Pra\x87"
                          "a da S\x82 %5ld %9ld,%02ld",
                          record, record % 997, record * 13, record % 100);
        }
        std::string text = buffer;
        text.resize(78, ' ');
        if (line % 10 == 9)
            text = kEsc + "E" + text + kEsc + "F";
        text = "\xba" + text;
        p += "\x0f" + text + "\xba\x12" + kCrLf;
    }
    p += "\x0f\xc8" + repeat("\xcd", 78) + "\xbc\x12" + kCrLf + "\f";
    return p;
}

} // namespace

int main(int argc, char **argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: escpreport MB PATH\n");
        return 2;
    }
    const double bytes = std::atof(argv[1]) * 1e6;
    FILE *out = std::fopen(argv[2], "wb");
    if (!out) {
        std::perror(argv[2]);
        return 1;
    }
    double written = 0;
    long record = 1;
    for (long number = 1; written < bytes; ++number) {
        const std::string p = page(number, record);
        if (std::fwrite(p.data(), 1, p.size(), out) != p.size()) {
            std::perror(argv[2]);
            return 1;
        }
        written += double(p.size());
    }
    if (std::fclose(out) != 0) {
        std::perror(argv[2]);
        return 1;
    }
    return 0;
}
