// The command line: the option set read from COMMAND-LINE-SPECIFICATION, the
// options and free parameters given, and the help, version and debug output.
#pragma once

#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "app/application.h"
#include "util/text_lines.h"

namespace quorvel {

// One option of the specification.
class TArgumentSpec {
 public:
  std::string ShortName;  // at most one character; empty when none
  std::string LongName;
  std::string Description;
  bool TakesValue = false;
  bool ValueRequired = true;

  // The name followed by ":" (required value), "::" (optional value) or
  // nothing; ShortOption is empty without a one-letter name.
  std::string ShortOption() const;
  std::string LongOption() const;

  // The option's line in the help: " -i, --input      Path to input HTML file".
  std::string UsageLine() const;
};

// A list of strings that keeps insertion order, compares without regard to
// letter case and silently skips a string it already holds.
class THashedStringList {
 public:
  void Add(const std::string& item);
  bool Contains(const std::string& item) const;
  // The value of the entry "name=value" whose name equals `name` (any case).
  bool FindValue(const std::string& name, std::string& value) const;
  const std::vector<std::string>& Items() const { return items_; }
  std::size_t Count() const { return items_.size(); }
  void Clear();

 private:
  std::vector<std::string> items_;
  std::vector<std::string> folded_;  // the items in lower case, sorted
};

class TCommandLineParse {
 public:
  explicit TCommandLineParse(TApplication& application, std::ostream& out = std::cout);

  // Reads the specification, records and validates the arguments, reports
  // errors, and prints help, version or the debug listing when asked.
  void Parse();

  bool HasOption(const std::string& name) const;
  // Sets `value` to the option's recorded value ("" when none); returns HasOption.
  bool GetOptionValue(const std::string& name, std::string& value) const;

  // Prints the title, the resource `resource_name` and, for "HELP-TEXT", the
  // usage and option list; then asks the application to terminate.
  void ShowText(const std::string& resource_name);
  // Prints the listing of the specification, the options, the parameters and
  // the validation errors.
  void ShowDebugInfo();

  std::string ShortOptions;
  TextLines LongOptions;
  std::vector<std::unique_ptr<TArgumentSpec>> Specs;
  THashedStringList Options;
  THashedStringList Params;
  bool AddHelpOption = true;
  bool AddVersionOption = true;
  bool AddDebugOption = true;
  bool ContinueOnError = true;
  TextLines TextBuffer;

 private:
  TApplication& application_;
  std::ostream& out_;
};

}  // namespace quorvel
