#include "confgeral.h"

namespace quorin {

constinit TConfGeral ConfGeral{};

} // namespace quorin
