/*
 * Handles what listeners throw during a raise: a component's error goes to its world's log, and
 * several others are merged into one exception for the raiser.
 */
#include "core/Event.h"

#include <stdexcept>
#include <string>

#include "core/Component.h"
#include "core/World.h"

namespace event_detail {
bool ReportListenerError(const Object* listener, std::exception_ptr error) {
  // A null listener, as plain callables have, also fails this cast and yields false.
  const auto* component = dynamic_cast<const Component*>(listener);
  if (!component) return false;
  component->GetWorld().ReportException(component, "an event listener threw", error);
  return true;
}

std::exception_ptr JoinErrors(const std::vector<std::exception_ptr>& errors) {
  std::string joined = std::to_string(errors.size()) + " event listeners threw";
  for (const auto& e : errors) {
    try {
      // An exception_ptr cannot be inspected directly; its message is readable only once rethrown.
      std::rethrow_exception(e);
    } catch (const std::exception& ex) {
      joined += std::string("; ") + ex.what();
    } catch (...) {
      joined += "; unknown exception";
    }
  }
  return std::make_exception_ptr(std::runtime_error(joined));
}
}  // namespace event_detail
