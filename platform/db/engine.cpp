#include "platform/db/engine.h"

#include "platform/db/sqliteengine.h"

namespace quorin::db {

Engine &engine() {
    static SqliteEngine real;
    return ScopedOverride<Engine>::inUse(real);
}

} // namespace quorin::db
