#include "kit/top/startup.hpp"

#include <atomic>
#include <mutex>

#include "kit/common/process.hpp"
#include "kit/top/basic_bv.hpp"
#include "kit/top/duration_s.hpp"
#include "kit/top/timestamp_s.hpp"
#include "kit/top/util.hpp"
#include "kit/error/error.hpp"
#include "kit/typereg/ty_expr.hpp"
#include "kit/typereg/typereg.hpp"

namespace orvanekit {

namespace {

std::once_flag once;
std::atomic<bool> done{false};

void run(int argc, char** argv) {
  // The common library: the process name from the invocation path.
  common::Global_process_data::init(argc > 0 && argv != nullptr ? argv[0] : nullptr);

  // Byte slices and buffers, varints and braxel have no start-up work.

  // Type expressions, then the registry of type declarations.
  typereg::Ty_expr::init();
  typereg::init();

  // Error kinds, data, records and constructors (they register their types).
  error::Error::init();

  // The kit's utility modules, in this order: Util_braxel, Util, Timestamp_s,
  // Observer, Ansi_clean, Apool, Basic_bv, Bit_field, Duration_s, Hashcons and
  // the top module.  Modules with start-up work are called here as they are
  // added; Util_braxel, Observer, Ansi_clean, Apool, Bit_field and Hashcons
  // have none.
  Util::init();
  Timestamp_s::init();
  Basic_bv::init();
  Duration_s::init();

  // The logging modules start after the API core, from the API's start-up
  // (orvanekit::log::init, which reads LOG_MARGIN, LOG_MAX_INDENT and
  // LOG_TIME and switches colour rendering on).
}

}  // namespace

void startup(int argc, char** argv) {
  std::call_once(once, [&] { run(argc, argv); });
  done.store(true);
}

bool started() noexcept { return done.load(); }

}  // namespace orvanekit
