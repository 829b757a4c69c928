#include "kit/src/braxel/util_braxel.hpp"
