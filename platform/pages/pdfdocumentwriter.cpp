#include "pdfdocumentwriter.h"

#include "platform/pages/facefile.h"
#include "platform/pages/fontsubset.h"
#include "platform/pages/textrun.h"
#include "platform/pages/truetypefont.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/inouterror.h"
#include "platform/rtl/retryoneintr.h"

#include <QFileDevice>
#include <QIODevice>

#include <unistd.h>
#include <zlib.h>

#include <array>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <iterator>
#include <mutex>
#include <new>
#include <string>
#include <vector>

namespace quorin::pages {

namespace {

// The content streams are compressed at zlib's fastest level: on a report of
// 10 MB (1,866 pages) it takes 0.45 s of CPU for a 4.6 MB file, where the
// default level takes 0.75 s for 3.6 MB.
constexpr int kContentLevel = Z_BEST_SPEED;
constexpr std::size_t kFlushAt = 1 << 16;

// Objects 1-3 are written last; each page then takes two numbers, its
// content stream and the page itself.
constexpr int kCatalog = 1, kPages = 2, kResources = 3, kFirstPage = 4;

std::string deflate(std::string_view data, int level) {
    uLongf size = compressBound(uLong(data.size()));
    std::string out(size, '\0');
    if (compress2(reinterpret_cast<Bytef *>(out.data()), &size,
                  reinterpret_cast<const Bytef *>(data.data()), uLong(data.size()), level) != Z_OK)
        throw std::bad_alloc();
    out.resize(size);
    return out;
}

// A number as PDF writes it: fixed point, at most `digits` decimals.
void number(std::string &out, double value, int digits = 3) {
    char buffer[32];
    const auto result =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, digits);
    char *end = result.ptr;
    if (digits > 0) {
        while (end[-1] == '0')
            --end;
        if (end[-1] == '.')
            --end;
    }
    if (end - buffer == 2 && buffer[0] == '-' && buffer[1] == '0')
        out += '0';
    else
        out.append(buffer, end);
}

void hex4(std::string &out, unsigned value) {
    static const char digits[] = "0123456789ABCDEF";
    out += digits[(value >> 12) & 15];
    out += digits[(value >> 8) & 15];
    out += digits[(value >> 4) & 15];
    out += digits[value & 15];
}

// Hands bytes to the device. A file's descriptor is written here, so that a
// failure carries the errno of the write that failed (Qt's own write keeps
// only its text); the device's position follows. Another device reports a
// failure as EIO with its own text.
void put(QIODevice &out, std::string_view bytes) {
    auto *file = qobject_cast<QFileDevice *>(&out);
    const int fd = file ? file->handle() : -1;
    if (fd < 0) {
        if (out.write(bytes.data(), qint64(bytes.size())) != qint64(bytes.size())) {
            EInOutError e = EInOutError::fromErrno(EIO);
            e.because(out.errorString().toStdString());
            throw e;
        }
        return;
    }
    if (!file->flush()) { // what Qt holds goes first
        EInOutError e = EInOutError::fromErrno(EIO);
        e.because(file->errorString().toStdString());
        throw e;
    }
    while (!bytes.empty()) {
        const ssize_t n = retryOnEintr([&] { return ::write(fd, bytes.data(), bytes.size()); });
        if (n < 0)
            throw EInOutError::fromErrno(errno);
        bytes.remove_prefix(std::size_t(n));
    }
    if (!file->isSequential()) {
        const off_t at = ::lseek(fd, 0, SEEK_CUR);
        if (at < 0)
            throw EInOutError::fromErrno(errno);
        file->seek(at);
    }
}

// A face as the process loaded it (facefile.h), with its glyphs.
struct Face {
    const FaceFile *file = nullptr;
    // The glyph of each UTF-16 character (-1: not looked up yet).
    std::vector<std::int32_t> glyphs;

    std::uint16_t glyph(char16_t c) {
        std::int32_t &g = glyphs[c];
        if (g < 0)
            g = file->font().glyphIndex(c);
        return std::uint16_t(g);
    }
};

Face &face(std::size_t index) {
    static std::array<Face, 4> faces;
    static std::array<std::once_flag, 4> once;
    const FaceFile &file = FaceFile::of(index);
    std::call_once(once[index], [&] {
        faces[index].file = &file;
        faces[index].glyphs.assign(65536, -1);
    });
    return faces[index];
}

// The advance of every glyph in thousandths of the em, as the font's
// widths give it: readers take a whole number only.
int pdfWidth(const TrueTypeFont &font) {
    return int(std::lround(font.advance() * 1000.0 / font.unitsPerEm()));
}

// The tag that names a subset of a face (six capitals and "+" before the
// face's name): from the glyphs it holds, so that two different subsets of
// one face in two documents never share a name.
std::string subsetTag(const std::vector<std::uint16_t> &glyphs) {
    std::uint64_t hash = 1469598103934665603ull;
    for (const std::uint16_t glyph : glyphs)
        hash = (hash ^ glyph) * 1099511628211ull;
    std::string tag;
    for (int i = 0; i < 6; ++i, hash /= 26)
        tag += char('A' + hash % 26);
    return tag + '+';
}

} // namespace

struct PdfDocumentWriter::Private : RunBuilder {
    // The page in whole points, as the PDF's page sizes are written for
    // printers (A4: 595 x 842).
    Private(QIODevice &device, QSizeF size)
        : out(device), pageSize(std::round(size.width()), std::round(size.height())) {}

    QIODevice &out;
    QSizeF pageSize;
    std::string buffer;                  // written but not yet given to the device
    std::size_t flushed = 0;             // bytes given to the device
    std::vector<std::size_t> offsets{0}; // of each object, by number (0: none)
    int pages = 0;
    // The page being written.
    std::string content;
    QPointF origin;
    double scale = 1;
    // The faces used and, for each, the character of each glyph drawn.
    std::array<bool, 4> used{};
    std::array<std::vector<char16_t>, 4> characters;

    std::size_t position() const { return flushed + buffer.size(); }

    void flush() {
        if (buffer.empty())
            return;
        put(out, buffer);
        flushed += buffer.size();
        buffer.clear();
    }

    void beginObject(int number) {
        if (offsets.size() <= std::size_t(number))
            offsets.resize(std::size_t(number) + 1, 0);
        offsets[std::size_t(number)] = position();
        buffer += std::to_string(number);
        buffer += " 0 obj\n";
    }

    void endObject() {
        buffer += "\nendobj\n";
        if (buffer.size() >= kFlushAt)
            flush();
    }

    void object(int number, std::string_view body) {
        beginObject(number);
        buffer += body;
        endObject();
    }

    // A stream object of data already compressed; `extra` goes into its
    // dictionary.
    void stream(int number, std::string_view compressed, std::string_view extra = {}) {
        beginObject(number);
        buffer += "<< /Length " + std::to_string(compressed.size()) + " /Filter /FlateDecode";
        buffer += extra;
        buffer += " >>\nstream\n";
        if (compressed.size() >= kFlushAt) {
            flush();
            put(out, compressed);
            flushed += compressed.size();
        } else {
            buffer += compressed;
        }
        buffer += "\nendstream";
        endObject();
    }

    void drawRun(const TextRun &run) override;
    void drawDots(const PlacedDots &dots) override;
    void writeFont(std::size_t index, int first);
};

void PdfDocumentWriter::Private::drawRun(const TextRun &run) {
    const std::size_t index = faceIndex(run.bold, run.italic);
    Face &f = face(index);
    if (!used[index]) {
        used[index] = true;
        characters[index].assign(65536, 0);
    }
    const TrueTypeFont &font = f.file->font();
    const double points = glyphPoints(run);
    const double em = points * scale;
    const double cell = run.width * kPointsPerUnit;
    // The glyph's advance (as the font's widths give it) at its size,
    // stretched to the cell.
    const double hscale = 100.0 * cell * 1000.0 / (points * double(pdfWidth(font)));
    const double x = origin.x() + scale * double(run.x) * kPointsPerUnit;
    const double baseline =
        pageSize.height() - origin.y() - scale * (run.y * kPointsPerUnit + baselineOf(run));
    content += "BT /F";
    content += char('0' + index);
    content += ' ';
    number(content, em, 5);
    content += " Tf ";
    number(content, hscale);
    content += " Tz ";
    number(content, x);
    content += ' ';
    number(content, baseline);
    content += " Td <";
    std::vector<char16_t> &map = characters[index];
    for (const char16_t c : run.text) {
        const std::uint16_t glyph = f.glyph(c);
        if (map[glyph] == 0)
            map[glyph] = c;
        hex4(content, glyph);
    }
    content += "> Tj ET\n";
    if (run.underline) {
        // The font's underline under every cell of the run.
        const double unit = em / font.unitsPerEm();
        const double thickness = font.underlineThickness() * unit;
        const double top = baseline + font.underlinePosition() * unit;
        number(content, x);
        content += ' ';
        number(content, top - thickness);
        content += ' ';
        number(content, scale * cell * double(run.text.size()));
        content += ' ';
        number(content, thickness);
        content += " re f\n";
    }
}

void PdfDocumentWriter::Private::drawDots(const PlacedDots &dots) {
    bool any = false;
    forEachDotRectangle(dots, [&](std::int64_t x, int y, std::int64_t width, int height) {
        number(content, origin.x() + scale * double(x) * kPointsPerUnit);
        content += ' ';
        number(content, pageSize.height() - origin.y() - scale * (y + height) * kPointsPerUnit);
        content += ' ';
        number(content, scale * double(width) * kPointsPerUnit);
        content += ' ';
        number(content, scale * height * kPointsPerUnit);
        content += " re\n";
        any = true;
    });
    if (any)
        content += "f\n";
}

// Writes face `index` as objects first (Type0) to first + 4, its file cut
// down to the glyphs drawn.
void PdfDocumentWriter::Private::writeFont(std::size_t index, int first) {
    Face &f = face(index);
    const TrueTypeFont &font = f.file->font();
    const double unit = 1000.0 / font.unitsPerEm();
    // The character of each glyph drawn.
    std::vector<std::pair<unsigned, char16_t>> pairs;
    const std::vector<char16_t> &map = characters[index];
    for (unsigned glyph = 1; glyph < map.size(); ++glyph)
        if (map[glyph] != 0)
            pairs.emplace_back(glyph, map[glyph]);
    std::vector<std::uint16_t> glyphs;
    std::u32string drawn;
    for (const auto &[glyph, c] : pairs) {
        glyphs.push_back(std::uint16_t(glyph));
        drawn += char32_t(c);
    }
    const std::string file = subsetFont(f.file->bytes(), glyphs, drawn, f.file->path());
    const std::string name = subsetTag(glyphs) + f.file->postScriptName();

    std::string body = "<< /Type /Font /Subtype /Type0 /BaseFont /" + name +
                       " /Encoding /Identity-H /DescendantFonts [" + std::to_string(first + 1) +
                       " 0 R] /ToUnicode " + std::to_string(first + 4) + " 0 R >>";
    object(first, body);
    body = "<< /Type /Font /Subtype /CIDFontType2 /BaseFont /" + name +
           " /CIDSystemInfo << /Registry (Adobe) /Ordering (Identity) /Supplement 0 >>"
           " /FontDescriptor " +
           std::to_string(first + 2) + " 0 R /CIDToGIDMap /Identity /DW ";
    body += std::to_string(pdfWidth(font)) + " >>";
    object(first + 1, body);
    // Fixed pitch (1) and non-symbolic (32), italic (64), bold (1 << 18).
    int flags = 1 | 32;
    if (index & 1)
        flags |= 64;
    if (index & 2)
        flags |= 1 << 18;
    body = "<< /Type /FontDescriptor /FontName /" + name + " /Flags " + std::to_string(flags) +
           " /FontBBox [";
    for (const int v : {font.xMin(), font.yMin(), font.xMax(), font.yMax()}) {
        number(body, v * unit, 0);
        body += ' ';
    }
    body += "] /ItalicAngle ";
    number(body, font.italicAngle(), 1);
    body += " /Ascent ";
    number(body, font.ascent() * unit, 0);
    body += " /Descent ";
    number(body, font.descent() * unit, 0);
    body += " /CapHeight ";
    number(body, font.capHeight() * unit, 0);
    body += (index & 2) ? " /StemV 120" : " /StemV 80";
    body += " /FontFile2 " + std::to_string(first + 3) + " 0 R >>";
    object(first + 2, body);
    stream(first + 3, deflate(file, Z_DEFAULT_COMPRESSION),
           " /Length1 " + std::to_string(file.size()));

    // The ToUnicode map: the character of each glyph drawn, 100 a block.
    std::string cmap = "/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n"
                       "/CIDSystemInfo << /Registry (Adobe) /Ordering (UCS) /Supplement 0 >> def\n"
                       "/CMapName /Adobe-Identity-UCS def\n/CMapType 2 def\n"
                       "1 begincodespacerange\n<0000> <FFFF>\nendcodespacerange\n";
    for (std::size_t i = 0; i < pairs.size(); i += 100) {
        const std::size_t n = std::min<std::size_t>(100, pairs.size() - i);
        cmap += std::to_string(n) + " beginbfchar\n";
        for (std::size_t k = i; k < i + n; ++k) {
            cmap += '<';
            hex4(cmap, pairs[k].first);
            cmap += "> <";
            hex4(cmap, pairs[k].second);
            cmap += ">\n";
        }
        cmap += "endbfchar\n";
    }
    cmap += "endcmap\nCMapName currentdict /CMap defineresource pop\nend\nend\n";
    stream(first + 4, deflate(cmap, Z_DEFAULT_COMPRESSION));
}

PdfDocumentWriter::PdfDocumentWriter(QIODevice &out, QSizeF pageSize)
    : d(std::make_unique<Private>(out, pageSize)) {
    d->buffer = "%PDF-1.4\n%\xe2\xe3\xcf\xd3\n";
}

PdfDocumentWriter::~PdfDocumentWriter() = default;

CharacterSink &PdfDocumentWriter::beginPage(QPointF origin, double scale) {
    d->origin = origin;
    d->scale = scale;
    d->content.clear();
    return *d;
}

void PdfDocumentWriter::endPage() {
    d->finish();
    const int contents = kFirstPage + 2 * d->pages;
    d->stream(contents, deflate(d->content, kContentLevel));
    d->object(contents + 1,
              "<< /Type /Page /Parent 2 0 R /Contents " + std::to_string(contents) + " 0 R >>");
    ++d->pages;
}

void PdfDocumentWriter::finish() {
    int next = kFirstPage + 2 * d->pages;
    std::string fonts;
    for (std::size_t index = 0; index < 4; ++index) {
        if (!d->used[index])
            continue;
        d->writeFont(index, next);
        fonts += " /F" + std::to_string(index) + ' ' + std::to_string(next) + " 0 R";
        next += 5;
    }
    d->object(kResources, "<< /Font <<" + fonts + " >> /ProcSet [/PDF /Text] >>");
    std::string kids;
    kids.reserve(std::size_t(d->pages) * 8);
    for (int i = 0; i < d->pages; ++i)
        kids += std::to_string(kFirstPage + 2 * i + 1) + " 0 R ";
    std::string pages = "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(d->pages) +
                        " /MediaBox [0 0 ";
    number(pages, d->pageSize.width());
    pages += ' ';
    number(pages, d->pageSize.height());
    pages += "] /Resources 3 0 R >>";
    d->object(kPages, pages);
    d->object(kCatalog, "<< /Type /Catalog /Pages 2 0 R >>");
    const int info = next;
    d->object(info, "<< /Creator (Quorin) /Producer (Quorin) >>");

    const std::size_t xref = d->position();
    d->buffer += "xref\n0 " + std::to_string(d->offsets.size()) + "\n0000000000 65535 f \n";
    char entry[32];
    for (std::size_t n = 1; n < d->offsets.size(); ++n) {
        std::snprintf(entry, sizeof entry, "%010zu 00000 n \n", d->offsets[n]);
        d->buffer += entry;
    }
    d->buffer += "trailer\n<< /Size " + std::to_string(d->offsets.size()) + " /Root 1 0 R /Info " +
                 std::to_string(info) + " 0 R >>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
    d->flush();
}

} // namespace quorin::pages
