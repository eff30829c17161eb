#pragma once
// Theme key -> whether scene objects show, with the same matching rule as
// every other theme map.
#include "game/themes/ThemeQueryMap.h"

namespace Halvik::Ostra {

class ThemeRendererMap : public ThemeQueryMap<bool> {};

}  // namespace Halvik::Ostra
