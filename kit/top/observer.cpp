#include "kit/top/observer.hpp"

namespace orvanekit::Observer {

// Observers are templates; nothing is set up at start-up.

}  // namespace orvanekit::Observer
