// Start-up of the logging library, run after the API core: the codec cells
// of levels, metadata, events and span kinds, the typed keys, and the
// logger's configuration from LOG_MARGIN, LOG_MAX_INDENT and LOG_TIME, which
// also switches colour rendering on for the whole process.  No thread is
// started and no logger is installed.
#pragma once

namespace orvanekit::log {

// Idempotent.
void init();

}  // namespace orvanekit::log
