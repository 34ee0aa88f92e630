#pragma once
#include <initializer_list>
#include <string>

#include <nlohmann/json.hpp>

#include "core/data/FieldCodec.h"

/// Reads the members of one JSON object inside a field codec (a structured value such as an
/// animation clip): refuses members it was not told about and puts the member's name in front
/// of the error's JSON pointer. Lives only while a codec runs.
class ObjectReader {
 public:
  /// Fails (see `Ok`) when `j` is not an object or has a member outside `allowed`.
  ObjectReader(const nlohmann::json& j, const FieldContext& ctx, FieldError& err,
               std::initializer_list<const char*> allowed);

  /// False once anything failed; `err` then says what and where.
  bool Ok() const { return ok_; }
  bool Has(const char* key) const { return ok_ && j_.contains(key); }
  /// Decodes member `key` into `out` when present; fails when its value does not fit.
  template <class F>
  ObjectReader& Optional(const char* key, F& out) {
    if (!Has(key)) return *this;
    if (!FieldCodec<F>::Decode(j_[key], out, ctx_, err_)) Fail(key);
    return *this;
  }
  /// Same, but a missing member fails too.
  template <class F>
  ObjectReader& Required(const char* key, F& out) {
    if (ok_ && !j_.contains(key)) return Fail(key, "missing");
    return Optional(key, out);
  }
  /// Fails at member `key` (or at the object itself when `key` is null) with `message`.
  ObjectReader& Fail(const char* key, std::string message);
  /// The raw member (null JSON when absent), for members read by hand.
  const nlohmann::json& operator[](const char* key) const;

 private:
  void Fail(const char* key);  // prefix the error path of a nested failure

  const nlohmann::json& j_;
  const FieldContext& ctx_;
  FieldError& err_;
  bool ok_ = true;
};
