#include "directorylisting.h"

#include "directoryreader.h"
#include "dosattrib.h"
#include "os.h"
#include "platform/rtl/ansitext.h"
#include "platform/rtl/inouterror.h"
#include "wildcard.h"
#include "windowsname.h"

#include <QCollator>
#include <QCollatorSortKey>
#include <QLocale>
#include <QString>

#include <algorithm>
#include <cerrno>

namespace quorin::fs {

namespace {

// The collation: the locale's, or the root collation when the locale has
// none of its own. (English has no tailoring: its collation is the root's.)
QLocale collationLocale() {
    const QLocale locale;
    if (locale.language() == QLocale::C || locale.language() == QLocale::AnyLanguage)
        return QLocale(QLocale::English, QLocale::UnitedStates);
    return locale;
}

QString decoded(std::string_view name) {
    const std::string text = ansiToUtf8(name);
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

// A name's place in the listing order: its word-sort key (the collation of
// the name without hyphens and apostrophes), then the collation of the whole
// name, then the bytes.
struct NameKey {
    QCollatorSortKey word;
    QCollatorSortKey full;
};

// The characters a word sort passes over (directorylisting.h).
bool ignoredByWordSort(QChar c) {
    return c == u'-' || c == u'\'';
}

// The listing order: the word sort, the collation, then the bytes. The
// collator (the locale's collation data) is set up with the first key asked
// for: a directory with a single candidate never needs one.
class NameOrder {
public:
    NameKey key(std::string_view name) const {
        const QCollator &order = collator();
        QString text = decoded(name);
        QCollatorSortKey full = order.sortKey(text);
        if (!std::any_of(text.cbegin(), text.cend(), ignoredByWordSort))
            return {full, full};
        text.removeIf(ignoredByWordSort);
        return {order.sortKey(text), std::move(full)};
    }
    static int compare(std::string_view a, const NameKey &ka, std::string_view b,
                       const NameKey &kb) {
        int r = ka.word.compare(kb.word);
        if (r == 0)
            r = ka.full.compare(kb.full);
        if (r != 0)
            return r < 0 ? -1 : 1;
        const int bytes = a.compare(b);
        return bytes < 0 ? -1 : (bytes > 0 ? 1 : 0);
    }

private:
    const QCollator &collator() const {
        if (!m_collator) {
            m_collator.emplace(collationLocale());
            m_collator->setCaseSensitivity(Qt::CaseInsensitive);
            m_collator->setNumericMode(false);
            m_collator->setIgnorePunctuation(false);
        }
        return *m_collator;
    }

    mutable std::optional<QCollator> m_collator;
};

std::string joined(const std::string &dir, std::string_view name) {
    const std::string_view folder = dir.empty() ? std::string_view(".") : std::string_view(dir);
    const bool slash = folder.back() == '/';
    std::string path;
    path.reserve(folder.size() + 1 + name.size());
    path.append(folder);
    if (!slash)
        path.push_back('/');
    path.append(name);
    return path;
}

// What the entry itself tells: no folder, a name Windows can spell, matching
// the mask.
bool mayBeListed(const struct dirent &e, std::string_view mask) {
    return e.d_type != DT_DIR && isValidWindowsName(e.d_name) && matchesMask(e.d_name, mask);
}

// A plain file for the listing: a regular file (links followed) that is
// neither hidden nor system. `type` is the entry's d_type.
bool isListedFile(const std::string &dir, std::string_view name, unsigned char type) {
    const std::string path = joined(dir, name);
    if (type != DT_REG) {
        if (type != DT_LNK && type != DT_UNKNOWN)
            return false;
        struct stat st {};
        if (os().stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
            return false;
    }
    return !isHiddenOrSystem(path);
}

// A name that may be listed; its sort key is made once it has to be compared
// with another's.
struct Candidate {
    std::string name;
    std::optional<NameKey> key;
    unsigned char type;
};

// Best first. Both candidates have their keys.
bool better(const Candidate &a, const Candidate &b) {
    return NameOrder::compare(a.name, *a.key, b.name, *b.key) > 0;
}

constexpr std::size_t KeptCandidates = 16;

// The old way, for when every kept candidate failed its checks: one more pass
// over the directory, checking each name that beats the best so far.
std::optional<std::string> lastFileChecked(const std::string &linuxDir, std::string_view mask,
                                           const NameOrder &order) {
    std::optional<Candidate> best;
    DirectoryReader dir(linuxDir);
    while (const struct dirent *e = dir.next()) {
        if (!mayBeListed(*e, mask))
            continue;
        Candidate c{e->d_name, order.key(e->d_name), e->d_type};
        if (best && !better(c, *best))
            continue;
        if (isListedFile(linuxDir, c.name, c.type))
            best = std::move(c);
    }
    return best ? std::optional<std::string>(std::move(best->name)) : std::nullopt;
}

} // namespace

int compareNames(std::string_view a, std::string_view b) {
    const NameOrder order;
    return NameOrder::compare(a, order.key(a), b, order.key(b));
}

std::vector<std::string> listFiles(const std::string &linuxDir, std::string_view mask) {
    const NameOrder order;
    std::vector<Candidate> items;
    DirectoryReader dir(linuxDir);
    while (const struct dirent *e = dir.next()) {
        if (mayBeListed(*e, mask) && isListedFile(linuxDir, e->d_name, e->d_type))
            items.push_back({e->d_name, order.key(e->d_name), e->d_type});
    }
    std::sort(items.begin(), items.end(),
              [](const Candidate &x, const Candidate &y) { return better(y, x); });
    std::vector<std::string> names;
    names.reserve(items.size());
    for (Candidate &item : items)
        names.push_back(std::move(item.name));
    return names;
}

std::optional<std::string> lastFile(const std::string &linuxDir, std::string_view mask) {
    const NameOrder order;
    // The best names seen, as a heap whose top is the worst of them.
    std::vector<Candidate> kept;
    kept.reserve(KeptCandidates + 1);
    const auto worstOnTop = [](const Candidate &x, const Candidate &y) { return better(x, y); };
    {
        DirectoryReader dir(linuxDir);
        while (const struct dirent *e = dir.next()) {
            if (!mayBeListed(*e, mask))
                continue;
            Candidate c{e->d_name, std::nullopt, e->d_type};
            if (!kept.empty()) { // names to compare: all of them have their keys
                if (!kept.front().key)
                    kept.front().key = order.key(kept.front().name);
                c.key = order.key(c.name);
            }
            if (kept.size() == KeptCandidates) {
                if (!better(c, kept.front()))
                    continue;
                std::pop_heap(kept.begin(), kept.end(), worstOnTop);
                kept.back() = std::move(c);
            } else {
                kept.push_back(std::move(c));
            }
            std::push_heap(kept.begin(), kept.end(), worstOnTop);
        }
    }
    std::sort_heap(kept.begin(), kept.end(), worstOnTop); // best first
    for (const Candidate &c : kept) {
        if (isListedFile(linuxDir, c.name, c.type))
            return c.name;
    }
    if (kept.size() < KeptCandidates)
        return std::nullopt; // every name was looked at
    return lastFileChecked(linuxDir, mask, order);
}

} // namespace quorin::fs
