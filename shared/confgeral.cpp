#include "confgeral.h"

namespace quorin {

TConfGeral ConfGeral{};

} // namespace quorin
