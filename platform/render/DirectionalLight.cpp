#include "platform/render/DirectionalLight.h"

namespace cd {
CD_REGISTER(DirectionalLight);
}  // namespace cd
