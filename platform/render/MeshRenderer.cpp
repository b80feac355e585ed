#include "platform/render/MeshRenderer.h"

namespace cd {
CD_REGISTER(MeshRenderer);
}  // namespace cd
