#include "platform/render/Environment.h"

namespace cd {
CD_REGISTER(Environment);
}  // namespace cd
