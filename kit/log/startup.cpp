/*
 * Runs each logging module's start-up in turn: levels, metadata, events, span kinds and typed key,
 * context, then the logger.
 */
#include "kit/log/startup.hpp"

#include "kit/log/log_ctx.hpp"
#include "kit/log/log_event.hpp"
#include "kit/log/log_level.hpp"
#include "kit/log/log_meta.hpp"
#include "kit/log/logger.hpp"
#include "kit/log/trace_async.hpp"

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
