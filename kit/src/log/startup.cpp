/*
 * Runs the start-up of each logging module in the order listed: levels, metadata, events, async
 * tracing, context, then the logger.
 */
#include "kit/src/log/startup.hpp"

#include "kit/src/log/log_ctx.hpp"
#include "kit/src/log/log_event.hpp"
#include "kit/src/log/log_level.hpp"
#include "kit/src/log/log_meta.hpp"
#include "kit/src/log/logger.hpp"
#include "kit/src/log/trace_async.hpp"

namespace orvanekit::log {

void init() {
  Log_level::init();
  Log_meta::init();
  Log_event::init();
  Trace_async::init();
  Log_ctx::init();
  Logger::init();
}

}  // namespace orvanekit::log
