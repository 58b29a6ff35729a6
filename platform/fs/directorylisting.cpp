#include "directorylisting.h"

#include "dosattrib.h"
#include "os.h"
#include "platform/rtl/inouterror.h"
#include "wildcard.h"

#include <QCollator>
#include <QLocale>
#include <QString>

#include <algorithm>
#include <cerrno>

namespace quorin::fs {

namespace {

// The listing order: the locale's case-blind collation, digits as
// characters, then the bytes.
class NameOrder {
public:
    NameOrder() : m_collator(QLocale()) {
        m_collator.setCaseSensitivity(Qt::CaseInsensitive);
        m_collator.setNumericMode(false);
        m_collator.setIgnorePunctuation(false);
    }
    int compare(std::string_view a, const QString &qa, std::string_view b,
                const QString &qb) const {
        const int r = m_collator.compare(qa, qb);
        if (r != 0)
            return r < 0 ? -1 : 1;
        const int bytes = a.compare(b);
        return bytes < 0 ? -1 : (bytes > 0 ? 1 : 0);
    }

private:
    QCollator m_collator;
};

QString decoded(std::string_view name) {
    return QString::fromUtf8(name.data(), qsizetype(name.size()));
}

class DirReader {
public:
    explicit DirReader(const std::string &path) : m_dir(os().opendir(path.c_str())) {
        if (!m_dir)
            throw EInOutError::fromErrno(errno);
    }
    ~DirReader() { os().closedir(m_dir); }
    DirReader(const DirReader &) = delete;
    DirReader &operator=(const DirReader &) = delete;

    // The next entry other than "." and "..", or nullptr at the end.
    const struct dirent *next() {
        for (;;) {
            errno = 0;
            const struct dirent *e = os().readdir(m_dir);
            if (!e) {
                if (errno != 0)
                    throw EInOutError::fromErrno(errno);
                return nullptr;
            }
            const char *n = e->d_name;
            if (n[0] == '.' && (n[1] == 0 || (n[1] == '.' && n[2] == 0)))
                continue;
            return e;
        }
    }

private:
    DIR *m_dir;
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

// A plain file for the listing: a regular file (links followed) that is
// neither hidden nor system.
bool isListedFile(const std::string &dir, const struct dirent &e) {
    const std::string path = joined(dir, e.d_name);
    if (e.d_type != DT_REG) {
        if (e.d_type != DT_LNK && e.d_type != DT_UNKNOWN)
            return false;
        struct stat st {};
        if (os().stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
            return false;
    }
    return !isHiddenOrSystem(path);
}

bool maybeFile(const struct dirent &e) {
    return e.d_type != DT_DIR;
}

} // namespace

int compareNames(std::string_view a, std::string_view b) {
    return NameOrder().compare(a, decoded(a), b, decoded(b));
}

std::vector<std::string> listFiles(const std::string &linuxDir, std::string_view mask) {
    struct Item {
        std::string name;
        QString key;
    };
    std::vector<Item> items;
    DirReader dir(linuxDir);
    while (const struct dirent *e = dir.next()) {
        if (maybeFile(*e) && matchesMask(e->d_name, mask) && isListedFile(linuxDir, *e)) {
            std::string name = e->d_name;
            QString key = decoded(name);
            items.push_back({std::move(name), std::move(key)});
        }
    }
    const NameOrder order;
    std::sort(items.begin(), items.end(), [&](const Item &x, const Item &y) {
        return order.compare(x.name, x.key, y.name, y.key) < 0;
    });
    std::vector<std::string> names;
    names.reserve(items.size());
    for (Item &item : items)
        names.push_back(std::move(item.name));
    return names;
}

std::optional<std::string> lastFile(const std::string &linuxDir, std::string_view mask) {
    const NameOrder order;
    std::optional<std::string> best;
    QString bestKey;
    DirReader dir(linuxDir);
    while (const struct dirent *e = dir.next()) {
        if (!maybeFile(*e))
            continue;
        const std::string_view name(e->d_name);
        if (!matchesMask(name, mask))
            continue;
        QString key = decoded(name);
        if (best && order.compare(name, key, *best, bestKey) <= 0)
            continue;
        // Only a name that beats the best so far costs a stat or an xattr read.
        if (!isListedFile(linuxDir, *e))
            continue;
        best = std::string(name);
        bestKey = std::move(key);
    }
    return best;
}

} // namespace quorin::fs
