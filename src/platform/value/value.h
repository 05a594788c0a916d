// Value: one xBase value of any kind (character, numeric, date, logical,
// memo, array, undefined). Character and memo texts are byte strings in
// code page 437 and are never converted. Numbers keep the display width and
// decimals that STR() and the numeric pictures need; dates are day numbers.
// Arrays are 1-based and shared by reference, as xBase arrays are.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace qd {

enum class Kind : std::uint8_t { Undef, Char, Num, Date, Logic, Memo, Array };

class Value;
using ArrayData = std::vector<Value>;
using ArrayRef = std::shared_ptr<ArrayData>;

class Value {
 public:
  Value() noexcept = default;  // undefined (NIL)

  static Value chr(std::string s) {
    Value v;
    v.kind_ = Kind::Char;
    v.s_ = std::move(s);
    return v;
  }
  static Value memo(std::string s) {
    Value v;
    v.kind_ = Kind::Memo;
    v.s_ = std::move(s);
    return v;
  }
  // A number with an explicit integer-part width and decimals (see STR()).
  static Value num(double d, int width, int dec) noexcept {
    Value v;
    v.kind_ = Kind::Num;
    v.n_ = d;
    v.width_ = static_cast<std::int16_t>(width);
    v.dec_ = static_cast<std::int16_t>(dec);
    return v;
  }
  // A plain integer as a literal would give it: width 10, no decimals.
  static Value integer(long long i) noexcept { return num(static_cast<double>(i), 10, 0); }
  // Day number (Julian day); 0 is the empty date.
  static Value date(std::int32_t julianDay) noexcept {
    Value v;
    v.kind_ = Kind::Date;
    v.day_ = julianDay;
    return v;
  }
  static Value logic(bool b) noexcept {
    Value v;
    v.kind_ = Kind::Logic;
    v.b_ = b;
    return v;
  }
  // A new array of n undefined elements.
  static Value array(std::size_t n) {
    Value v;
    v.kind_ = Kind::Array;
    v.arr_ = std::make_shared<ArrayData>(n);
    return v;
  }
  static Value array(ArrayRef a) {
    Value v;
    v.kind_ = Kind::Array;
    v.arr_ = std::move(a);
    return v;
  }

  Kind kind() const noexcept { return kind_; }
  bool isUndef() const noexcept { return kind_ == Kind::Undef; }
  bool isChar() const noexcept { return kind_ == Kind::Char; }
  bool isMemo() const noexcept { return kind_ == Kind::Memo; }
  bool isText() const noexcept { return kind_ == Kind::Char || kind_ == Kind::Memo; }
  bool isNum() const noexcept { return kind_ == Kind::Num; }
  bool isDate() const noexcept { return kind_ == Kind::Date; }
  bool isLogic() const noexcept { return kind_ == Kind::Logic; }
  bool isArray() const noexcept { return kind_ == Kind::Array; }

  // Type letter as TYPE() reports it: C N D L M A U.
  char typeLetter() const noexcept;

  // Accessors: the caller checks the kind first (wrong kind gives a neutral value).
  const std::string& str() const noexcept { return s_; }
  std::string& str() noexcept { return s_; }
  double num() const noexcept { return n_; }
  int width() const noexcept { return width_; }
  int dec() const noexcept { return dec_; }
  std::int32_t day() const noexcept { return day_; }
  bool logic() const noexcept { return b_; }
  const ArrayRef& arr() const noexcept { return arr_; }
  // 1-based element access; nullptr when out of range or not an array.
  Value* at(std::size_t i1) noexcept;
  const Value* at(std::size_t i1) const noexcept;
  std::size_t size() const noexcept { return arr_ ? arr_->size() : 0; }

 private:
  Kind kind_ = Kind::Undef;
  bool b_ = false;
  std::int16_t width_ = 0;
  std::int16_t dec_ = 0;
  std::int32_t day_ = 0;
  double n_ = 0.0;
  std::string s_;
  ArrayRef arr_;
};

}  // namespace qd
