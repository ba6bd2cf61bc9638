// LumikJ: the Japanese build.
#include "app/build_catalogue.h"

namespace lumik {

const Catalogue& buildCatalogue() { return japaneseCatalogue(); }

}  // namespace lumik
