#include "confimpressao.h"

namespace quorin {

constinit TConfImpressao ConfImpressao{};

} // namespace quorin
