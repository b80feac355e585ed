#include "fuzz/FuzzKinds.h"

CD_REGISTER(FuzzTarget);
CD_REGISTER(FuzzEverything);
CD_REGISTER_ASSET(FuzzAsset);
