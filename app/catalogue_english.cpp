// LumikE: the English build.
#include "app/build_catalogue.h"

namespace lumik {

const Catalogue& buildCatalogue() { return englishCatalogue(); }

}  // namespace lumik
