// The build's message catalogue: each language build links the one source file that defines it.
#pragma once

#include "text/catalogue.h"

namespace lumik {

const Catalogue& buildCatalogue();

}  // namespace lumik
