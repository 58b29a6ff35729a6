#include "platform/db/engine.h"

#include "platform/db/sqliteengine.h"

namespace quorin::db {

namespace {

Engine *g_replacement = nullptr;

} // namespace

Engine &engine() {
    if (g_replacement)
        return *g_replacement;
    static SqliteEngine real;
    return real;
}

Engine *setEngine(Engine *replacement) {
    Engine *previous = g_replacement;
    g_replacement = replacement;
    return previous;
}

} // namespace quorin::db
