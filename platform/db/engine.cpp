#include "platform/db/engine.h"

#include "platform/db/sqliteengine.h"

#include <time.h>

namespace quorin::db {

namespace {
// The one user-interface thread runs the data layer; a test's second thread
// keeps its own budget.
thread_local std::int64_t t_deadline = 0;
} // namespace

Engine &engine() {
    static SqliteEngine real;
    return ScopedOverride<Engine>::inUse(real);
}

Budget::Budget() {
    if (t_deadline == 0) {
        t_deadline = nowMs() + seconds * 1000;
        m_outermost = true;
    }
}

Budget::~Budget() {
    if (m_outermost)
        t_deadline = 0;
}

std::int64_t Budget::deadline() {
    return t_deadline;
}

std::int64_t Budget::nowMs() {
    timespec ts{};
    ::clock_gettime(CLOCK_MONOTONIC, &ts);
    return std::int64_t{ts.tv_sec} * 1000 + ts.tv_nsec / 1000000;
}

} // namespace quorin::db
