/*
 * Keeps log lines in memory and echoes warnings and errors on stderr. The three level calls go
 * through Add, which turns the context into a name at once, echoes, then stores and trims. Count
 * and Contains scan the kept entries, so trimmed ones no longer show up.
 */
#include "core/services/DebugLog.h"

#include <algorithm>
#include <cstdio>

#include "core/Component.h"
#include "core/SceneNode.h"

// Null and objects of other kinds give an empty name, which the echo leaves out.
std::string DebugLog::ContextName(const Object* context) {
  if (!context) return {};
  if (const auto* c = dynamic_cast<const Component*>(context)) return c->Node().Name();
  if (const auto* n = dynamic_cast<const SceneNode*>(context)) return n->Name();
  return {};
}

void DebugLog::Info(std::string message, const Object* context) {
  Add(LogLevel::Info, std::move(message), context);
}

void DebugLog::Warning(std::string message, const Object* context) {
  Add(LogLevel::Warning, std::move(message), context);
}

void DebugLog::Error(std::string message, const Object* context) {
  Add(LogLevel::Error, std::move(message), context);
}

void DebugLog::Add(LogLevel level, std::string message, const Object* context) {
  Entry e{level, std::move(message), ContextName(context)};
  if (echo_ && level != LogLevel::Info) {
    // One line per entry, even when the message itself spans lines.
    std::string line = level == LogLevel::Warning ? "warning: " : "error: ";
    line += e.message;
    if (!e.context.empty()) line += " (" + e.context + ")";
    // Flattens before the final newline is appended, so that one survives; the stored message
    // keeps its own line breaks.
    std::replace(line.begin(), line.end(), '\n', ' ');
    line += '\n';
    std::fputs(line.c_str(), stderr);
  }
  // The echo reads e, so the move comes after it. The push that reaches 2000 entries triggers the
  // erase, leaving the newest 1000.
  entries_.push_back(std::move(e));
  // A bounded ring of recent lines, dropped in blocks so that logging stays O(1) on average.
  if (entries_.size() >= 2 * kKeptEntries)
    entries_.erase(entries_.begin(), entries_.end() - static_cast<std::ptrdiff_t>(kKeptEntries));
}

std::size_t DebugLog::Count(LogLevel level) const {
  return static_cast<std::size_t>(
      std::count_if(entries_.begin(), entries_.end(), [level](const Entry& e) { return e.level == level; }));
}

bool DebugLog::Contains(const std::string& text) const {
  return std::any_of(entries_.begin(), entries_.end(),
                     [&](const Entry& e) { return e.message.find(text) != std::string::npos; });
}
