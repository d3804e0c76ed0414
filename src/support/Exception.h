#pragma once
// The base error of the system: every failure the support library and the
// quest model raise carries its whole message text, in the system code page.
#include <stdexcept>
#include <string>

class Exception : public std::runtime_error {
public:
  explicit Exception(const std::string& message) : std::runtime_error(message) {}
  std::string Message() const { return what(); }
};

// A short or failed read of a quest file: names the file and the byte offset.
class EInOutError : public Exception {
public:
  using Exception::Exception;
};
