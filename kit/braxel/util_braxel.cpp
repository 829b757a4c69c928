#include "kit/braxel/util_braxel.hpp"
