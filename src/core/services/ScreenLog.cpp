#include "core/services/ScreenLog.h"

void ScreenLog::Log(std::string key, std::string value, std::string category, Color color) {
  records_.push_back(Record{std::move(key), std::move(value), std::move(category), color});
}
