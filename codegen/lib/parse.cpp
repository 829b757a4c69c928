// The facade only re-exports; this unit checks that its header stands alone.
#include "codegen/lib/parse.hpp"
